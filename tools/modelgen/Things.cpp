// Guns (grip at the origin, barrel along +z, a Muzzle node at its end), buildings (centred on
// their middle like the blocks they replace, a window picture repeated per floor, doors on the
// front +z face) and the missions' props.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "Builders.h"
#include "Shapes.h"

namespace modelgen {

namespace {

// Called while the model has no nodes, so the node gets index 0; buildGun relies on that when it
// sets the muzzle's parent.
int rootWith(Model& m, const std::string& name, Mesh mesh) {
    Node n;
    n.name = name;
    n.mesh = m.addMesh(std::move(mesh));
    return m.addNode(n);
}

}  // namespace

// Positions and lengths along z are mostly fractions of the gun's length, while cross-sections are
// fixed, so a longer gun doesn't get thicker. A style that isn't pistol, launcher or smg is built
// as a rifle.
Model buildGun(const yaml::Node& e) {
    Model m;
    const std::string style = text(e, "style", "pistol");
    const float len = number(e, "length", 0.25f);
    const int metal = mat(m, "Metal", colour(e, "metal", {0.12f, 0.12f, 0.13f, 1}), 0.35f, 0.9f);
    const int wood = mat(m, "Stock", colour(e, "stock", {0.4f, 0.25f, 0.12f, 1}), 0.7f);
    Mesh g;
    g.name = "Gun";
    if (style == "pistol") {
        addBox(g.with(metal), {{0, 0.03f, len * 0.35f}}, {0.035f, 0.045f, len});                     // slide
        addBox(g.with(wood), {{0, -0.04f, 0}, Quaternion::euler(15, 0, 0)}, {0.03f, 0.11f, 0.05f});  // grip
        addCylinder(g.with(metal), {{0, 0.035f, len * 0.86f}}, 0.009f, 0.02f, 2, 6);
    } else if (style == "launcher") {
        addCylinder(g.with(mat(m, "Tube", colour(e, "tube", {0.25f, 0.3f, 0.2f, 1}), 0.8f)),
                    {{0, 0.05f, len * 0.3f}}, 0.05f, len, 2, 10);
        // Turning by 90 about x lays the frustum's height along the barrel with the narrow end
        // forward, so 0.22 is its length here.
        addFrustum(g.with(metal), {{0, 0.05f, len * 0.8f}, Quaternion::euler(90, 0, 0)},
                   {0.12f, 0.22f, 0.12f}, 0.3f, 0.3f, 0);
        addBox(g.with(wood), {{0, -0.04f, 0}}, {0.03f, 0.1f, 0.05f});
        addBox(g.with(wood), {{0, -0.04f, 0.25f}}, {0.03f, 0.1f, 0.05f});
    } else {  // rifle, submachine gun
        const bool smg = style == "smg";
        addBox(g.with(metal), {{0, 0.03f, len * 0.15f}}, {0.045f, 0.07f, len * 0.45f});    // receiver
        addCylinder(g.with(metal), {{0, 0.04f, len * 0.55f}}, 0.012f, len * 0.45f, 2, 6);  // barrel
        addBox(g.with(wood), {{0, -0.05f, 0}, Quaternion::euler(15, 0, 0)}, {0.035f, 0.1f, 0.045f});  // grip
        addBox(g.with(wood), {{0, 0.0f, -len * 0.22f}}, {0.04f, 0.08f, len * (smg ? 0.2f : 0.32f)});  // stock
        // The smg's magazine hangs straight down; the rifle's is turned by -20 about x, which
        // brings its lower end forward.
        if (smg)
            addBox(g.with(metal), {{0, -0.07f, len * 0.2f}}, {0.03f, 0.12f, 0.04f});  // straight magazine
        else
            addBox(g.with(metal), {{0, -0.08f, len * 0.22f}, Quaternion::euler(-20, 0, 0)},
                   {0.03f, 0.15f, 0.05f});
        addBox(g.with(wood), {{0, 0.02f, len * 0.42f}}, {0.05f, 0.05f, len * 0.22f});  // handguard
    }
    rootWith(m, "Gun", std::move(g));
    Node muzzle;
    muzzle.name = "Muzzle";
    muzzle.parent = 0;
    // Given relative to the gun's node, which has no offset. For a rifle the barrel is centred at
    // 0.55 of the length and is 0.45 long, so it ends at 0.775, just short of the 0.78 used here.
    muzzle.translation = {0, style == "pistol" ? 0.035f : 0.04f,
                          style == "pistol" ? len * 0.86f : len * 0.78f};
    m.addNode(muzzle);
    return m;
}

namespace {

// A wall with one window: the picture repeated once a floor and bay.
std::vector<uint8_t> windowPicture(std::array<float, 4> wall, std::array<float, 4> glass,
                                   std::array<float, 4> frame) {
    const int n = 32;
    std::vector<uint8_t> px(n * n * 4);
    auto put = [&](int x, int y, std::array<float, 4> c, float shade) {
        // The clamp is needed because shade can exceed 1: the lowest glass row has 1.175, and a
        // bright colour would go past what a byte holds.
        for (int k = 0; k < 3; ++k)
            px[(y * n + x) * 4 + k] = uint8_t(std::clamp(c[k] * shade, 0.0f, 1.0f) * 255);
        px[(y * n + x) * 4 + 3] = 255;
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool inFrame = x >= 7 && x < 25 && y >= 6 && y < 26;
            const bool inGlass = x >= 9 && x < 23 && y >= 8 && y < 24;
            const float grain = 0.94f + 0.06f * float((x * 7 + y * 13) % 5) / 4;
            // Glass is tested first, since its pixels also pass the frame test. It brightens
            // downwards from 0.8, and column 16 gets 0.6 of that gain, which draws a faint line
            // down the pane.
            if (inGlass)
                put(x, y, glass, 0.8f + 0.4f * float(y - 8) / 16 * (x == 16 ? 0.6f : 1.0f));
            else if (inFrame)
                put(x, y, frame, 1);
            else
                put(x, y, wall, grain);
        }
    return encodePng(n, n, px);
}

// A box face by face with texture coordinates in floors and bays, so the picture repeats.
void facade(Primitive& p, Vector3 size, float bay, float floor) {
    const float x = size.x / 2, y = size.y / 2, z = size.z / 2;
    auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, float uw, float vh) {
        const Vector3 n = Vector3::cross(b - a, d - a).normalized();
        const uint32_t base = static_cast<uint32_t>(p.positions.size());
        // The first two corners are the lower ones and get the large v, so v = 0 lies at the top
        // edge and the picture stands upright.
        for (auto [v, u, w] : {std::tuple{a, 0.f, vh}, {b, uw, vh}, {c, uw, 0.f}, {d, 0.f, 0.f}}) {
            p.positions.push_back(v);
            p.normals.push_back(n);
            p.uvs.push_back({u, w});
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) p.indices.push_back(base + i);
    };
    // Rounding to whole repeats keeps windows from being cut at the corners. With the defaults of
    // buildBuilding, 10 / 3.5 becomes 3 bays, 14 / 3.5 is 4 and 12 / 3 is 4 floors. Just the four
    // sides are made; the roof slab closes the top.
    const float fx = std::round(size.x / bay), fz = std::round(size.z / bay), fy = std::round(size.y / floor);
    quad({-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}, fx, fy);
    quad({x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, fx, fy);
    quad({x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}, fz, fy);
    quad({-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, fz, fy);
}

}  // namespace

Model buildBuilding(const yaml::Node& e) {
    Model m;
    const Vector3 size{number(e, "width", 10), number(e, "height", 12), number(e, "depth", 14)};
    const auto wall = colour(e, "wall", {0.55f, 0.5f, 0.45f, 1});
    Image img;
    img.name = "windows";
    img.png = windowPicture(wall, colour(e, "glass", {0.35f, 0.45f, 0.55f, 1}),
                            colour(e, "frame", {0.85f, 0.85f, 0.8f, 1}));
    m.images.push_back(img);
    Material walls;
    walls.name = "Facade";
    // Index of the picture pushed just above. The wall's colour is painted into that picture, so
    // it isn't set on the material.
    walls.image = 0;
    walls.roughness = 0.9f;
    const int facadeMat = m.addMaterial(walls);
    const int roof = mat(m, "Roof", colour(e, "roof", {0.3f, 0.3f, 0.32f, 1}), 0.95f);
    const int door = mat(m, "Door", colour(e, "door", {0.35f, 0.2f, 0.1f, 1}), 0.6f);
    const int step = mat(m, "Step", {0.5f, 0.5f, 0.5f, 1}, 0.95f);
    Mesh mesh;
    mesh.name = "Building";
    facade(mesh.with(facadeMat), size, number(e, "bay", 3.5f), number(e, "floor", 3.0f));
    // The slab's underside rests on the walls' top edge, and it overhangs by 0.15 on each side. It
    // adds 0.3 above the given height.
    addBox(mesh.with(roof), {{0, size.y / 2 + 0.15f, 0}}, {size.x + 0.3f, 0.3f, size.z + 0.3f});
    const int doors = static_cast<int>(number(e, "doors", 1));
    for (int d = 0; d < doors; ++d) {
        // Spreads the doors evenly about the middle, 3 apart: one stands at 0, two at -1.5 and
        // 1.5, three at -3, 0 and 3.
        const float x = (d - (doors - 1) / 2.0f) * 3.0f;
        // Heights count from -size.y / 2, the building's foot: a door 2.2 tall centred 1.1 above
        // it stands on the ground. Its back face touches the wall.
        addBox(mesh.with(door), {{x, -size.y / 2 + 1.1f, size.z / 2 + 0.05f}}, {1.2f, 2.2f, 0.1f});
        addBox(mesh.with(step), {{x, -size.y / 2 + 0.08f, size.z / 2 + 0.4f}}, {1.8f, 0.16f, 0.7f});
    }
    rootWith(m, "Building", std::move(mesh));
    return m;
}

// Each style adds its own materials and boxes to one mesh, and an unknown style becomes a crate.
// Shapes stand on y = 0, except the phone and the beacon, which are built around the origin; the
// origin setting can recentre them at the end.
Model buildProp(const yaml::Node& e) {
    Model m;
    const std::string style = text(e, "style", "barrel");
    const auto c = colour(e, "colour", {0.5f, 0.5f, 0.5f, 1});
    Mesh mesh;
    mesh.name = "Prop";
    if (style == "barrel") {
        const int paint = mat(m, "Paint", c, 0.6f, 0.5f);
        const int band = mat(m, "Band", {0.2f, 0.2f, 0.2f, 1}, 0.5f, 0.7f);
        const float h = number(e, "height", 0.9f), r = number(e, "radius", 0.3f);
        addCylinder(mesh.with(paint), {{0, h / 2, 0}}, r, h, 1, 12);
        // The bands sit at 20 and 80 percent of the height and are 3 percent wider than the
        // barrel, so they show outside its side.
        for (float y : {0.2f, 0.8f}) addCylinder(mesh.with(band), {{0, h * y, 0}}, r * 1.03f, 0.04f, 1, 12);
    } else if (style == "case") {  // a cash case: box, handle, clasps
        const int leather = mat(m, "Case", c, 0.5f);
        const int metal = mat(m, "Clasp", {0.8f, 0.75f, 0.5f, 1}, 0.3f, 0.9f);
        addBox(mesh.with(leather), {{0, 0.18f, 0}}, {0.5f, 0.36f, 0.12f});
        addBox(mesh.with(leather), {{0, 0.39f, 0}}, {0.14f, 0.03f, 0.03f});
        for (int s : {-1, 1}) addBox(mesh.with(metal), {{s * 0.15f, 0.33f, 0.065f}}, {0.04f, 0.03f, 0.01f});
    } else if (style == "phone") {
        const int body = mat(m, "Phone", c, 0.4f, 0.3f);
        const int screen = mat(m, "Screen", {0.1f, 0.2f, 0.3f, 1}, 0.1f, 0, {0.15f, 0.3f, 0.45f});
        addBox(mesh.with(body), {{}}, {0.065f, 0.13f, 0.012f});
        // The phone's front is at z = 0.006 and the screen reaches 0.0075, so it stands slightly
        // proud and doesn't flicker against the body.
        addBox(mesh.with(screen), {{0, 0.005f, 0.0065f}}, {0.056f, 0.105f, 0.002f});
    } else if (style == "cash") {  // a pick-up: bundles of notes
        const int notes = mat(m, "Notes", c, 0.8f);
        const int strap = mat(m, "Strap", {0.9f, 0.85f, 0.6f, 1}, 0.7f);
        // Three bundles side by side, the middle one raised by 0.1 and each turned 10 degrees more
        // than the last. The strap repeats the bundle's placement and is slightly larger, so the
        // two must be changed together.
        for (int k = 0; k < 3; ++k) {
            addBox(mesh.with(notes),
                   {{(k - 1) * 0.16f, 0.05f + (k == 1 ? 0.1f : 0.0f), 0}, Quaternion::euler(0, 10.0f * k, 0)},
                   {0.15f, 0.1f, 0.32f});
            addBox(mesh.with(strap),
                   {{(k - 1) * 0.16f, 0.05f + (k == 1 ? 0.1f : 0.0f), 0}, Quaternion::euler(0, 10.0f * k, 0)},
                   {0.155f, 0.105f, 0.05f});
        }
    } else if (style == "ammo") {  // a pick-up: an open box of rounds
        const int box = mat(m, "Crate", c, 0.7f);
        const int brass = mat(m, "Brass", {0.8f, 0.6f, 0.2f, 1}, 0.3f, 0.9f);
        const float w = number(e, "width", 0.6f), h = number(e, "height", 0.4f), d = number(e, "depth", 0.4f);
        addBox(mesh.with(box), {{0, h / 2 - 0.02f, 0}}, {w, h - 0.04f, d});
        // Rounds are spread by the box's width. With h = 0.4 the box ends at 0.36 and the rounds
        // run from 0.30 to 0.40, so their upper 0.04 shows.
        for (int k = 0; k < 5; ++k)
            addCylinder(mesh.with(brass), {{(k - 2) * w * 0.18f, h - 0.05f, 0}}, 0.02f, 0.1f, 1, 6);
    } else if (style == "health") {
        const int box = mat(m, "Kit", {0.95f, 0.95f, 0.95f, 1}, 0.5f);
        const int cross = mat(m, "Cross", c, 0.5f);
        addBox(mesh.with(box), {{0, 0.12f, 0}}, {0.35f, 0.24f, 0.2f});
        addBox(mesh.with(cross), {{0, 0.12f, 0.101f}}, {0.16f, 0.05f, 0.005f});
        addBox(mesh.with(cross), {{0, 0.12f, 0.101f}}, {0.05f, 0.16f, 0.005f});
    } else if (style == "beacon") {  // a tall glowing column over a target
        const float h = number(e, "height", 20), r = number(e, "radius", 0.3f);
        const int glow = mat(m, "Beacon", c, 0.3f, 0, {c[0], c[1], c[2]});
        addCylinder(mesh.with(glow), {{0, 0, 0}}, r, h, 1, 10);
        // A wide, flat disc at the column's foot: the column is centred on the origin, so its
        // lower end is at -h / 2.
        addCylinder(mesh.with(glow), {{0, -h / 2 + 0.05f, 0}}, r * 2.2f, 0.1f, 1, 12);
    } else {  // a crate
        const int wood = mat(m, "Wood", c, 0.8f);
        const float s = number(e, "size", 0.8f);
        addBox(mesh.with(wood), {{0, s / 2, 0}}, {s, s, s});
        // Runs for k = -1 and 1, putting one plank on the back and one on the front, each with its
        // inner face on the crate's side.
        for (int k = -1; k <= 1; k += 2)
            addBox(mesh.with(wood), {{0, s / 2, k * (s / 2 + 0.01f)}}, {s * 1.02f, s * 0.15f, 0.02f});
    }
    // Has to follow the last shape, whose vertices it measures, and precede rootWith, which takes
    // the mesh. A crate of 0.8 goes from 0..0.8 to -0.4..0.4; x and z stay as built.
    if (text(e, "origin", "ground") == "middle") {
        // Centred on its middle (a box the scene places by its centre).
        float lo = INFINITY, hi = -INFINITY;
        for (const Primitive& p : mesh.primitives)
            for (const Vector3& v : p.positions) lo = std::min(lo, v.y), hi = std::max(hi, v.y);
        for (Primitive& p : mesh.primitives)
            for (Vector3& v : p.positions) v.y -= (lo + hi) / 2;
    }
    rootWith(m, "Prop", std::move(mesh));
    return m;
}

}  // namespace modelgen
