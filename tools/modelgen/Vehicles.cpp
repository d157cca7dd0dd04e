// Vehicles: a Body node holding the shell and the light nodes, and a node per wheel centred on its
// axle (outside Body, so turning a wheel's object spins only the wheel). Forward is +z, the
// vehicle's left is -x, the ground is y = 0.
#include "Builders.h"
#include "Shapes.h"

namespace modelgen {

namespace {

// A light: a child node of Body holding a small lamp of the light's material.
void light(Model& m, int body, const char* name, int material, Vector3 at, Vector3 size) {
    // The box is built around its own origin and moved by the node's translation, so the lamp's
    // pivot is its centre. The mesh goes in before the node because the node stores the index that
    // addMesh returns.
    Mesh lamp;
    lamp.name = name;
    addBox(lamp.with(material), {{}}, size);
    Node n;
    n.name = name;
    n.parent = body;
    n.translation = at;
    n.mesh = m.addMesh(std::move(lamp));
    m.addNode(n);
}

// Builds one mesh, centred on the axle, that every wheel node of the vehicle shares by index. Each
// layer is a little wider than the one beneath, so its faces stand clear: for a width of 0.24 the
// tyre is 0.24, the hub 0.2496 and the spokes 0.2544.
int wheelMesh(Model& m, float radius, float width) {
    const int tyre = mat(m, "Tyre", {0.06f, 0.06f, 0.06f, 1}, 0.95f);
    const int hub = mat(m, "Hub", {0.7f, 0.7f, 0.72f, 1}, 0.35f, 0.8f);
    Mesh w;
    w.name = "Wheel";
    addCylinder(w.with(tyre), {{}}, radius, width, 0, 12);
    // The hub's diameter is 2 * 0.55 = 1.1 times the radius, the same as the spokes' length below,
    // so the bars end at the hub's rim. Each bar passes through the centre, so three of them at 0,
    // 60 and 120 degrees give six arms.
    addCylinder(w.with(hub), {{}}, radius * 0.55f, width * 1.04f, 0, 8);
    // Dark spokes across the bright hub make the turning visible.
    for (int k = 0; k < 3; ++k)
        addBox(w.with(tyre), {{}, Quaternion::euler(60.0f * k, 0, 0)},
               {width * 1.06f, radius * 1.1f, radius * 0.12f});
    return m.addMesh(std::move(w));
}

// No parent is set, so the position is in the vehicle's own space; callers pass y equal to the
// wheel's radius, which rests the tyre on the ground.
void wheel(Model& m, const char* name, int mesh, Vector3 at) {
    Node n;
    n.name = name;
    n.translation = at;
    n.mesh = mesh;
    m.addNode(n);
}

}  // namespace

// Turns one entry of the list into a complete model. Sizes missing from the entry take the
// defaults here, and an unrecognised style raises no error: it gets the plain car proportions, as
// "coupe" does.
Model buildVehicle(const yaml::Node& e) {
    Model m;
    const std::string style = text(e, "style", "coupe");
    const float L = number(e, "length", 4.2f), W = number(e, "width", 1.8f), H = number(e, "height", 1.4f);
    const float r = number(e, "wheelRadius", 0.34f), ww = number(e, "wheelWidth", 0.24f);
    const auto paintColour = colour(e, "paint", {0.8f, 0.15f, 0.12f, 1});
    const int paint = mat(m, "Paint", paintColour, 0.35f, 0.6f);
    const int glass = mat(m, "Glass", {0.12f, 0.16f, 0.2f, 1}, 0.1f, 0.3f);
    const int trim = mat(m, "Trim", {0.08f, 0.08f, 0.09f, 1}, 0.6f);
    const int head = mat(m, "HeadLight", {1, 0.97f, 0.85f, 1}, 0.2f, 0, {1, 0.95f, 0.8f});
    const int brake = mat(m, "BrakeLight", {0.8f, 0.05f, 0.05f, 1}, 0.3f, 0, {0.9f, 0.05f, 0.03f});

    // The shell gathers its boxes over the whole function, but the lights need Body's index as
    // their parent. So the node is added now without a mesh, and its mesh index is filled in once
    // the shell is finished.
    Mesh shell;
    shell.name = "Body";
    Node body;
    body.name = "Body";
    const int bodyNode = m.addNode(body);
    float lightY = 0, frontZ = L / 2, rearZ = -L / 2, lightX = W / 2 - 0.25f;
    Vector3 lightSize{0.3f, 0.1f, 0.04f};

    if (style == "motorbike") {
        // Sets the axles in by one radius so that the tyres end exactly at the given length: a
        // length of 2.1 and radius of 0.34 give axles at z = 0.71 and -0.71. The frame, L - 2 * r
        // long, then runs from axle to axle.
        const float axle = L / 2 - r;
        addBox(shell.with(trim), {{0, r + 0.05f, 0}}, {0.14f, 0.12f, L - 2 * r});  // frame
        addBox(shell.with(paint), {{0, r + 0.32f, 0.15f}}, {0.3f, 0.22f, 0.55f});  // tank
        addBox(shell.with(trim), {{0, r + 0.28f, -0.35f}}, {0.28f, 0.1f, 0.6f});   // seat
        addBox(shell.with(trim), {{0, r + 0.1f, 0.0f}}, {0.32f, 0.3f, 0.4f});      // engine
        // The forks' length is the height from axle to top, H - r, centred midway between the two
        // and then tilted.
        addBox(shell.with(trim), {{0, (r + H) / 2, axle - 0.05f}, Quaternion::euler(-20, 0, 0)},
               {0.08f, H - r, 0.06f});                                                    // forks
        addBox(shell.with(trim), {{0, H - 0.05f, axle - 0.2f}}, {0.7f, 0.04f, 0.04f});    // bars
        addBox(shell.with(paint), {{0, r + 0.15f, -axle + 0.1f}}, {0.16f, 0.08f, 0.5f});  // mudguard
        const int wm = wheelMesh(m, r, ww);
        m.addMesh(std::move(shell));
        // Must directly follow the shell's addMesh: the last mesh is the shell only until light()
        // adds its own.
        m.nodes[bodyNode].mesh = static_cast<int>(m.meshes.size()) - 1;
        lightY = H - 0.25f;
        // The pair sits close to the centre line: lamps 0.09 wide at x = -0.05 and 0.05 leave a
        // gap of 0.01. The four light names match those on the cars.
        light(m, bodyNode, "HeadLight.L", head, {-0.05f, lightY, axle + 0.05f}, {0.09f, 0.1f, 0.05f});
        light(m, bodyNode, "HeadLight.R", head, {0.05f, lightY, axle + 0.05f}, {0.09f, 0.1f, 0.05f});
        light(m, bodyNode, "BrakeLight.L", brake, {-0.05f, r + 0.35f, -L / 2 + 0.05f}, {0.08f, 0.05f, 0.04f});
        light(m, bodyNode, "BrakeLight.R", brake, {0.05f, r + 0.35f, -L / 2 + 0.05f}, {0.08f, 0.05f, 0.04f});
        wheel(m, "Wheel.F", wm, {0, r, axle});
        wheel(m, "Wheel.R", wm, {0, r, -axle});
        // Bikes leave here, so the stripe, roof and wheelBase keys have no effect on them.
        return m;
    }

    // Lower shell, then the cabin: its length and place along the car say what the car is.
    const float sill = r * 0.55f;
    // The belt is the height where the painted lower body ends and the cabin starts. With the
    // default height of 1.4 and radius of 0.34, a coupe's paint runs from 0.187 up to 0.812.
    const float beltFrac = style == "van" ? 0.5f : style == "sports" ? 0.55f : 0.58f;
    const float belt = H * beltFrac;
    addBox(shell.with(paint), {{0, (sill + belt) / 2, 0}}, {W, belt - sill, L});
    // topX and topZ are the size of the cabin's top as a fraction of its base. The defaults hold
    // unless a style below replaces them. For a length of 4.2 the cabin is 2.1 long and centred at
    // z = -0.21, so it spans -1.26 to 0.84, leaving more bonnet than boot.
    float cabinLen = L * 0.5f, cabinShift = -L * 0.05f, topX = 0.85f, topZ = 0.7f;
    if (style == "van") cabinLen = L * 0.8f, cabinShift = -L * 0.08f, topX = 0.95f, topZ = 0.95f;
    if (style == "sports") cabinLen = L * 0.42f, cabinShift = -L * 0.04f, topZ = 0.55f;
    if (style == "pickup") cabinLen = L * 0.32f, cabinShift = L * 0.08f, topZ = 0.85f;
    if (style == "buggy") cabinLen = L * 0.4f, cabinShift = 0, topZ = 0.9f;
    if (style == "muscle") cabinLen = L * 0.42f, cabinShift = -L * 0.08f, topZ = 0.7f;
    const float cabinH = H - belt;
    if (style == "buggy") {
        // An open frame: a roll cage of bars.
        for (int sx : {-1, 1})
            for (int sz : {-1, 1})
                addBox(shell.with(trim),
                       {{sx * (W / 2 - 0.1f), belt + cabinH / 2, cabinShift + sz * cabinLen / 2}},
                       {0.06f, cabinH, 0.06f});
        addBox(shell.with(trim), {{0, H - 0.03f, cabinShift}}, {W - 0.1f, 0.06f, cabinLen});
    } else {
        // The roof panel below uses the same base size times topX and topZ, so its edges match the
        // top of the glass; change both together.
        addFrustum(shell.with(glass), {{0, belt + cabinH / 2, cabinShift}}, {W * 0.92f, cabinH, cabinLen},
                   topX, topZ, 0.0f);
        // The roof in paint over the glass.
        addBox(shell.with(paint), {{0, H - 0.03f, cabinShift}}, {W * 0.92f * topX, 0.06f, cabinLen * topZ});
    }
    // The walls run from z = -0.495 L to -0.045 L. The cabin's back is at -0.08 L, so they overlap
    // it slightly and leave no gap.
    if (style == "pickup")  // the open bed's walls
        for (int sx : {-1, 1})
            addBox(shell.with(paint), {{sx * (W / 2 - 0.04f), belt + 0.15f, -L * 0.27f}},
                   {0.08f, 0.3f, L * 0.45f});
    if (style == "sports" || style == "muscle")  // a spoiler
        addBox(shell.with(trim), {{0, belt + 0.15f, -L / 2 + 0.15f}}, {W * 0.9f, 0.05f, 0.25f});
    // Bumpers.
    addBox(shell.with(trim), {{0, sill + 0.12f, L / 2 + 0.04f}}, {W * 0.96f, 0.16f, 0.08f});
    // Each bumper is 0.08 deep and centred 0.04 beyond the body, so it touches the end face and
    // adds to the length: a 4.2 car measures 4.36 overall.
    addBox(shell.with(trim), {{0, sill + 0.12f, -L / 2 - 0.04f}}, {W * 0.96f, 0.16f, 0.08f});
    // The stripes are thin boxes resting on the paint and standing 0.01 proud of it; level with
    // the surface they would flicker against it.
    if (e.has("stripe")) {
        const int stripe = mat(m, "Stripe", colour(e, "stripe", {1, 1, 1, 1}), 0.4f);
        addBox(shell.with(stripe), {{0, belt + 0.005f, 0}}, {0.3f, 0.01f, L * 0.98f});
        for (int sx : {-1, 1})
            addBox(shell.with(stripe), {{sx * (W / 2 + 0.005f), belt * 0.75f, 0}}, {0.01f, 0.12f, L * 0.9f});
    }
    // Roof pieces stand on y = H and follow cabinShift, so they stay over the cabin in every
    // style. Other words add nothing.
    if (text(e, "roof", "") == "sign") {  // a taxi's sign
        const int sign = mat(m, "Sign", {1, 0.95f, 0.6f, 1}, 0.3f, 0, {0.6f, 0.55f, 0.3f});
        addBox(shell.with(sign), {{0, H + 0.09f, cabinShift}}, {0.55f, 0.18f, 0.22f});
    } else if (text(e, "roof", "") == "lightbar") {  // a police car's lights
        const int blue = mat(m, "Beacon.Blue", {0.1f, 0.2f, 1, 1}, 0.3f, 0, {0.1f, 0.2f, 1});
        const int red = mat(m, "Beacon.Red", {1, 0.1f, 0.1f, 1}, 0.3f, 0, {1, 0.1f, 0.1f});
        addBox(shell.with(trim), {{0, H + 0.04f, cabinShift}}, {1.1f, 0.08f, 0.25f});
        // The beacons start at H + 0.07, sunk 0.01 into the bar whose top is H + 0.08. Blue is on
        // the vehicle's left, red on its right.
        addBox(shell.with(blue), {{-0.3f, H + 0.12f, cabinShift}}, {0.4f, 0.1f, 0.22f});
        addBox(shell.with(red), {{0.3f, H + 0.12f, cabinShift}}, {0.4f, 0.1f, 0.22f});
    }
    const int wm = wheelMesh(m, r, ww);
    m.addMesh(std::move(shell));
    m.nodes[bodyNode].mesh = static_cast<int>(m.meshes.size()) - 1;
    lightY = belt - 0.15f;
    // A lamp 0.04 deep centred 0.005 outside the end face shows 0.025 and buries the rest, so no
    // gap appears behind it.
    light(m, bodyNode, "HeadLight.L", head, {-lightX, lightY, frontZ + 0.005f}, lightSize);
    light(m, bodyNode, "HeadLight.R", head, {lightX, lightY, frontZ + 0.005f}, lightSize);
    light(m, bodyNode, "BrakeLight.L", brake, {-lightX, lightY, rearZ - 0.005f}, lightSize);
    light(m, bodyNode, "BrakeLight.R", brake, {lightX, lightY, rearZ - 0.005f}, lightSize);
    // wheelBase is the distance between the axles, halved because they sit evenly about z = 0.
    const float axle = number(e, "wheelBase", L * 0.62f) / 2;
    // Puts the tyre's outer face 0.02 outside the body: with W = 1.8 and ww = 0.24 the centre is
    // at 0.8 and the face at 0.92. The lower shell is a plain box with no arches cut, so wheels
    // set further in would vanish into it.
    const float track = W / 2 - ww / 2 + 0.02f;
    wheel(m, "Wheel.FL", wm, {-track, r, axle});
    wheel(m, "Wheel.FR", wm, {track, r, axle});
    wheel(m, "Wheel.RL", wm, {-track, r, -axle});
    wheel(m, "Wheel.RR", wm, {track, r, -axle});
    return m;
}

}  // namespace modelgen
