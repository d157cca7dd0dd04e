// People: one skeleton of 18 nodes shared by every person and outfit piece, a body of low-poly
// boxes bound rigidly to it (each part to one joint), and the clips keyframed from poses below.
#include <cmath>
#include <functional>
#include <map>

#include "Builders.h"
#include "Shapes.h"

namespace modelgen {

// A name's position here is its node index, so this list, the Bone enum and kParent must keep the
// same order and length.
const char* const kSkeleton[18] = {"Root",       "Hips",       "Spine",      "Chest",      "Neck",
                                   "Head",       "UpperArm.L", "LowerArm.L", "Hand.L",     "UpperArm.R",
                                   "LowerArm.R", "Hand.R",     "UpperLeg.L", "LowerLeg.L", "Foot.L",
                                   "UpperLeg.R", "LowerLeg.R", "Foot.R"};

namespace {

// These values index Frame::joint and kParent and serve as skin joints. Each right limb follows
// its left one by three entries, so the loops below add o = 0 or 3: UArmL + 3 is UArmR. An entry
// added inside a limb breaks that step.
enum Bone {
    Root,
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    UArmL,
    LArmL,
    HandL,
    UArmR,
    LArmR,
    HandR,
    ULegL,
    LLegL,
    FootL,
    ULegR,
    LLegR,
    FootR
};
constexpr int kParent[18] = {-1,    Root,  Hips,  Spine, Chest, Neck,  Chest, UArmL, LArmL,
                             Chest, UArmR, LArmR, Hips,  ULegL, LLegL, Hips,  ULegR, LLegR};

// Proportions: `h` scales heights (1: 1.8 m), `w` widths. The person's right is +x, forward +z.
struct Frame {
    float h = 1, w = 1;
    Vector3 joint[18];
    // Positions are in model space; addSkeleton derives the ones relative to the parent. Side s =
    // -1 is the left, stored at offset 0, and s = 1 the right, at offset 3. A height of 0.9 gives
    // h = 0.5 and hips at 0.475.
    Frame(float height, float width) : h(height / 1.8f), w(width) {
        joint[Root] = {0, 0, 0};
        joint[Hips] = {0, 0.95f * h, 0};
        joint[Spine] = {0, 1.05f * h, 0};
        joint[Chest] = {0, 1.22f * h, 0};
        joint[Neck] = {0, 1.50f * h, 0};
        joint[Head] = {0, 1.56f * h, 0};
        for (int s : {-1, 1}) {
            const int o = s < 0 ? 0 : 3;
            joint[UArmL + o] = {s * 0.23f * w, 1.45f * h, 0};
            joint[LArmL + o] = {s * 0.25f * w, 1.17f * h, 0};
            joint[HandL + o] = {s * 0.26f * w, 0.92f * h, 0};
            joint[ULegL + o] = {s * 0.1f * w, 0.92f * h, 0};
            joint[LLegL + o] = {s * 0.1f * w, 0.5f * h, 0};
            joint[FootL + o] = {s * 0.1f * w, 0.08f * h, 0};
        }
    }
    // The middle between two joints and the distance between them.
    Vector3 mid(int a, int b) const { return (joint[a] + joint[b]) * 0.5f; }
    float span(int a, int b) const { return Vector3::distance(joint[a], joint[b]); }
};

struct Look {
    std::array<float, 4> skin, hair, shirt, pants, shoes, jacket, hat, tie;
    std::string hairStyle, shirtStyle, pantsStyle, shoeStyle, hatStyle;
    // Kept apart from the colours, because lookOf fills in a default colour even when the piece is
    // absent.
    bool hasJacket = false, hasTie = false, glasses = false;
};

// The target shared by the add functions: materials go into the model, shapes into the mesh. It
// holds references, so all three objects must outlive it, and the mesh may be moved away only
// after the last piece.
struct Body {
    Model& model;
    Mesh& mesh;
    const Frame& f;
    int material(const std::string& name, std::array<float, 4> c, float roughness = 0.85f,
                 float metallic = 0.0f) {
        Material m;
        m.name = name;
        m.color = c;
        m.roughness = roughness;
        m.metallic = metallic;
        return model.addMaterial(m);
    }
    // Centre and size are in model space at rest, not relative to the bone; the inverse bind
    // matrices account for that. Scaling by h or w is left to the caller.
    void box(int mat, Vector3 centre, Vector3 size, int bone) {
        addBox(mesh.with(mat), {centre}, size, bone);
    }
};

void addHead(Body& b, const Look& l) {
    const Frame& f = b.f;
    const int skin = b.material("Skin", l.skin);
    b.box(skin, {0, 1.53f * f.h, 0}, {0.11f, 0.09f * f.h, 0.11f}, Neck);
    addSphere(b.mesh.with(skin), {{0, 1.68f * f.h, 0.01f}}, {0.11f, 0.13f * f.h, 0.12f}, 6, 8, Head);
    b.box(skin, {0, 1.665f * f.h, 0.125f}, {0.035f, 0.05f, 0.04f}, Head);  // nose
    const int eyes = b.material("Eyes", {0.05f, 0.05f, 0.06f, 1});
    for (int s : {-1, 1}) b.box(eyes, {s * 0.04f, 1.7f * f.h, 0.11f}, {0.025f, 0.02f, 0.02f}, Head);
    if (l.glasses) {
        // One solid bar from z = 0.11 to 0.13. The eyes end at 0.12, so it covers them instead of
        // framing them.
        const int g = b.material("Glasses", {0.02f, 0.02f, 0.03f, 1}, 0.2f, 0.5f);
        b.box(g, {0, 1.70f * f.h, 0.12f}, {0.19f, 0.04f, 0.02f}, Head);
    }
}

void addHair(Body& b, const std::string& style, std::array<float, 4> c, const char* materialName = "Hair") {
    const Frame& f = b.f;
    // Returning before the material is made keeps an unused one out of the model.
    if (style == "bald" || style == "none") return;
    const int hair = b.material(materialName, c);
    const float top = 1.80f * f.h;
    if (style == "mohawk") {
        b.box(hair, {0, top + 0.02f, -0.01f}, {0.05f, 0.1f, 0.24f}, Head);
        return;
    }
    // Short, long and unknown styles share this shell. At h = 1 it tops the skull (1.825 against
    // 1.81), but its front stops at z = 0.115, behind the face at 0.13.
    addSphere(b.mesh.with(hair), {{0, 1.72f * f.h, -0.01f}}, {0.118f, 0.105f * f.h, 0.125f}, 4, 8, Head);
    if (style == "long") b.box(hair, {0, 1.6f * f.h, -0.1f}, {0.23f, 0.3f * f.h, 0.06f}, Head);
}

void addHat(Body& b, const std::string& style, std::array<float, 4> c) {
    const Frame& f = b.f;
    if (style.empty() || style == "none") return;
    const int hat = b.material("Hat", c);
    if (style == "cap") {  // a peaked cap (the police's)
        addCylinder(b.mesh.with(hat), {{0, 1.8f * f.h, 0}}, 0.125f, 0.07f, 1, 10, Head);
        b.box(hat, {0, 1.775f * f.h, 0.14f}, {0.2f, 0.02f, 0.1f}, Head);
    } else if (style == "fedora") {
        addCylinder(b.mesh.with(hat), {{0, 1.78f * f.h, 0}}, 0.2f, 0.02f, 1, 12, Head);
        addCylinder(b.mesh.with(hat), {{0, 1.84f * f.h, 0}}, 0.12f, 0.11f, 1, 10, Head);
    } else {  // a beanie
        addSphere(b.mesh.with(hat), {{0, 1.76f * f.h, -0.005f}}, {0.125f, 0.09f * f.h, 0.13f}, 4, 8, Head);
    }
}

void addShirt(Body& b, const std::string& style, std::array<float, 4> c, const char* materialName = "Shirt") {
    const Frame& f = b.f;
    const int shirt = b.material(materialName, c, style == "leather" ? 0.45f : 0.9f);
    // The torso boxes overlap to cover the waist when the spine bends: at h = 1 this one reaches
    // down to 1.19 and the next one up to 1.20.
    b.box(shirt, {0, 1.335f * f.h, 0}, {0.42f * f.w, 0.29f * f.h, 0.23f}, Chest);
    b.box(shirt, {0, 1.1f * f.h, 0}, {0.36f * f.w, 0.2f * f.h, 0.2f}, Spine);
    for (int o : {0, 3}) {
        // The extra 0.04 carries the sleeve 2 cm past both shoulder and elbow, which covers the
        // joint when the rigid parts turn.
        b.box(shirt, f.mid(UArmL + o, LArmL + o), {0.11f, f.span(UArmL + o, LArmL + o) + 0.04f, 0.11f},
              UArmL + o);
        // Must agree with the test in addArmsSkin, so that a person's forearm gets either a sleeve
        // or bare skin.
        if (style != "tee")  // long sleeves
            b.box(shirt, f.mid(LArmL + o, HandL + o), {0.1f, f.span(LArmL + o, HandL + o), 0.1f}, LArmL + o);
    }
    if (style == "hoodie")
        addSphere(b.mesh.with(shirt), {{0, 1.55f * f.h, -0.12f}}, {0.14f, 0.08f, 0.06f}, 3, 8, Chest);
    if (style == "leather")
        for (int s : {-1, 1})
            b.box(shirt, {s * 0.08f, 1.42f * f.h, 0.12f}, {0.12f, 0.12f, 0.02f}, Chest);  // lapels
}

void addArmsSkin(Body& b, const Look& l) {
    const Frame& f = b.f;
    const int skin = b.material("Skin", l.skin);
    for (int o : {0, 3}) {
        if (l.shirtStyle == "tee")
            b.box(skin, f.mid(LArmL + o, HandL + o), {0.085f, f.span(LArmL + o, HandL + o), 0.085f},
                  LArmL + o);
        // The box is 0.14 tall and centred 0.07 below the wrist, so its top meets the joint it
        // turns about.
        b.box(skin, f.joint[HandL + o] + Vector3{0, -0.07f, 0.01f}, {0.07f, 0.14f, 0.09f}, HandL + o);
    }
}

void addPants(Body& b, const std::string& style, std::array<float, 4> c, const char* materialName = "Jeans") {
    const Frame& f = b.f;
    const int pants = b.material(materialName, c);
    b.box(pants, {0, 0.96f * f.h, 0}, {0.35f * f.w, 0.14f * f.h, 0.21f}, Hips);
    for (int o : {0, 3}) {
        b.box(pants, f.mid(ULegL + o, LLegL + o), {0.15f, f.span(ULegL + o, LLegL + o) + 0.04f, 0.16f},
              ULegL + o);
        b.box(pants, f.mid(LLegL + o, FootL + o), {0.125f, f.span(LLegL + o, FootL + o), 0.135f}, LLegL + o);
        // On the outer side of each thigh: o = 0 is the left leg and gives -x. The thigh's half
        // width is 0.075 and the pocket reaches 0.095, so 2 cm show.
        if (style == "camo")  // cargo pockets
            b.box(pants, f.mid(ULegL + o, LLegL + o) + Vector3{(o ? 1.f : -1.f) * 0.08f, 0, 0},
                  {0.03f, 0.12f, 0.1f}, ULegL + o);
    }
}

void addShoes(Body& b, const std::string& style, std::array<float, 4> c, const char* materialName = "Shoe") {
    const Frame& f = b.f;
    const int shoe =
        b.material(materialName, c, style == "gold" ? 0.25f : 0.7f, style == "gold" ? 0.9f : 0.0f);
    for (int o : {0, 3}) {
        const Vector3 at = f.joint[FootL + o];
        // The height is deliberately free of h: a centre of 0.045 and a size of 0.09 put the sole
        // at y = 0 however tall the person is. The shift in z makes the toes reach further than
        // the heel.
        b.box(shoe, {at.x, 0.045f, at.z + 0.05f}, {0.115f, 0.09f, 0.27f}, FootL + o);
        if (style == "boots") b.box(shoe, {at.x, 0.14f, at.z}, {0.13f, 0.12f, 0.15f}, FootL + o);
    }
}

void addJacket(Body& b, std::array<float, 4> c, bool tie, std::array<float, 4> tieColour) {
    const Frame& f = b.f;
    const int jacket = b.material("Jacket", c, 0.7f);
    // Jacket boxes are larger than the shirt boxes beneath, so the surfaces don't coincide and
    // flicker: the chest front lies at 0.1175 against the shirt's 0.115.
    b.box(jacket, {0, 1.33f * f.h, -0.005f}, {0.45f * f.w, 0.31f * f.h, 0.245f}, Chest);
    b.box(jacket, {0, 1.06f * f.h, -0.005f}, {0.39f * f.w, 0.28f * f.h, 0.225f}, Spine);
    for (int o : {0, 3}) {
        b.box(jacket, f.mid(UArmL + o, LArmL + o), {0.12f, f.span(UArmL + o, LArmL + o) + 0.05f, 0.12f},
              UArmL + o);
        b.box(jacket, f.mid(LArmL + o, HandL + o), {0.11f, f.span(LArmL + o, HandL + o), 0.11f}, LArmL + o);
    }
    if (tie) {
        const int t = b.material("Tie", tieColour);
        b.box(t, {0, 1.34f * f.h, 0.125f}, {0.05f, 0.26f * f.h, 0.01f}, Chest);
    }
}

// The skeleton's nodes (0 to 17) and its skin.
void addSkeleton(Model& m, const Frame& f) {
    // Needs a model without nodes or skins: the loop index doubles as node index and skin joint,
    // and the mesh nodes refer to skin 0.
    Skin skin;
    for (int i = 0; i < 18; ++i) {
        Node n;
        n.name = kSkeleton[i];
        n.parent = kParent[i];
        // Relative to the parent: at h = 1 the neck at 1.50 under the chest at 1.22 gets 0.28.
        n.translation = f.joint[i] - (kParent[i] >= 0 ? f.joint[kParent[i]] : Vector3{});
        m.addNode(n);
        skin.joints.push_back(i);
        // Column-major, so elements 12 to 14 are the translation. The rest pose has no rotations,
        // hence the inverse bind is just the negated joint position.
        std::array<float, 16> ibm = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        ibm[12] = -f.joint[i].x;
        ibm[13] = -f.joint[i].y;
        ibm[14] = -f.joint[i].z;
        skin.inverseBind.push_back(ibm);
    }
    m.skins.push_back(skin);
}

// A pose: joint rotations (degrees about x, y, z) and the hips' lift.
struct Pose {
    // A joint missing here gets no key. A pose function should name the same joints at each phase,
    // as addClips drops incomplete channels.
    std::map<int, Vector3> turn;
    // Positive values lower the hips, measured for h = 1; addClips scales the drop by h and
    // subtracts it from the rest height.
    float hipsDrop = 0;
};

using PoseAt = std::function<Pose(float phase)>;  // phase 0..1 over the clip

// One sine cycle per clip, with the shift also in cycles: wave(0.25) is 1. Phases 0 and 1 give the
// same value, so motions built on it can repeat.
float wave(float phase, float shift = 0) {
    return std::sin(2 * 3.14159265f * (phase + shift));
}

// Blends the angles joint by joint. A joint named in one pose alone is blended with zero: from
// Pose{} to sitPose() at t = 0.25, a thigh's -85 becomes -21.25.
Pose lerp(const Pose& a, const Pose& b, float t) {
    Pose out;
    for (auto& [k, v] : a.turn) out.turn[k] = v * (1 - t);
    for (auto& [k, v] : b.turn) out.turn[k] = out.turn[k] + v * t;
    out.hipsDrop = a.hipsDrop * (1 - t) + b.hipsDrop * t;
    return out;
}

// Negative x swings a hanging limb forward, so -85 holds the right arm almost level. The fire clip
// subtracts its kick from that angle, so it depends on the entry set here.
Pose aimPose() {
    Pose p;
    p.turn[UArmR] = {-85, 0, 0};
    p.turn[UArmL] = {-75, 0, 25};
    p.turn[LArmL] = {-10, 0, 20};
    p.turn[Chest] = {0, -10, 0};
    return p;
}

// A child's turn adds to its parent's: thighs at -85 and shins at +80 leave the shins 5 degrees
// from upright.
Pose sitPose() {
    Pose p;
    for (int o : {0, 3}) {
        p.turn[ULegL + o] = {-85, 0, 0};
        p.turn[LLegL + o] = {80, 0, 0};
        p.turn[UArmL + o] = {-55, 0, 0};
        p.turn[LArmL + o] = {-30, 0, 0};
    }
    p.hipsDrop = 0.0f;
    return p;
}

struct ClipDef {
    const char* name;
    float length;
    bool moves;  // carries the body forward (walk, run)
    PoseAt pose;
};

// The names are also the keys by which addClips finds the YAML settings and decides on looping, so
// renaming a clip affects both.
std::vector<ClipDef> clipDefs() {
    return {
        {"idle", 2.0f, false,
         [](float t) {
             Pose p;
             p.turn[Chest] = {1.5f * wave(t), 0, 0};
             p.turn[Head] = {0, 4 * wave(t, 0.25f), 0};
             p.turn[UArmL] = {0, 0, -4 - 1.5f * wave(t)};
             p.turn[UArmR] = {0, 0, 4 + 1.5f * wave(t)};
             return p;
         }},
        {"walk", 1.0f, true,
         [](float t) {
             Pose p;
             // At phase 0.25 s is 1: the left leg is 28 degrees forward and the right one 28 back,
             // while each arm swings against the leg on its side.
             const float s = wave(t);
             p.turn[ULegL] = {-28 * s, 0, 0};
             p.turn[ULegR] = {28 * s, 0, 0};
             // max() keeps the knee from bending forwards. The left knee bends from phase 0.2 to
             // 0.7, furthest at 0.45; the right one bends in the other half.
             p.turn[LLegL] = {std::max(0.0f, 35 * wave(t, -0.2f)), 0, 0};
             p.turn[LLegR] = {std::max(0.0f, -35 * wave(t, -0.2f)), 0, 0};
             p.turn[UArmL] = {22 * s, 0, -4};
             p.turn[UArmR] = {-22 * s, 0, 4};
             p.turn[LArmL] = {-15, 0, 0};
             p.turn[LArmR] = {-15, 0, 0};
             p.turn[Spine] = {3, 5 * s, 0};
             p.hipsDrop = 0.025f * std::fabs(s);
             return p;
         }},
        {"run", 0.6f, true,
         [](float t) {
             Pose p;
             const float s = wave(t);
             p.turn[ULegL] = {-50 * s, 0, 0};
             p.turn[ULegR] = {50 * s, 0, 0};
             p.turn[LLegL] = {20 + std::max(0.0f, 70 * wave(t, -0.15f)), 0, 0};
             p.turn[LLegR] = {20 + std::max(0.0f, -70 * wave(t, -0.15f)), 0, 0};
             p.turn[UArmL] = {45 * s, 0, -8};
             p.turn[UArmR] = {-45 * s, 0, 8};
             p.turn[LArmL] = {-75, 0, 0};
             p.turn[LArmR] = {-75, 0, 0};
             p.turn[Spine] = {12, 8 * s, 0};
             p.hipsDrop = 0.05f * std::fabs(s);
             return p;
         }},
        {"crouch", 1.0f, false,
         [](float t) {
             Pose p;
             for (int o : {0, 3}) {
                 // Thigh, shin and foot add up to -75 + 105 - 30 = 0, which keeps the foot flat.
                 // The bent leg is about 0.37 shorter at h = 1, and the drop of 0.38 takes that
                 // up, so change the angles and the drop together.
                 p.turn[ULegL + o] = {-75, 0, 0};
                 p.turn[LLegL + o] = {105, 0, 0};
                 p.turn[FootL + o] = {-30, 0, 0};
             }
             p.turn[Spine] = {20 + wave(t), 0, 0};
             p.hipsDrop = 0.38f;
             return p;
         }},
        {"aim", 1.0f, false,
         [](float t) {
             Pose p = aimPose();
             p.turn[Chest].x = 0.8f * wave(t);
             return p;
         }},
        {"fire", 0.3f, false,
         [](float t) {
             Pose p = aimPose();
             // Rises from 0 to 1 at mid-clip and falls back, so the shot starts and ends in
             // aimPose: the arm goes from -85 to -97 and returns.
             const float kick = std::sin(3.14159265f * t);
             p.turn[UArmR].x -= 12 * kick;
             p.turn[LArmR] = {-10 * kick, 0, 0};
             p.turn[Chest].x = -3 * kick;
             return p;
         }},
        {"reload", 1.2f, false,
         [](float t) {
             Pose p;
             const float k = std::sin(3.14159265f * t);
             p.turn[UArmR] = {-45, 0, 0};
             p.turn[LArmR] = {-40, 0, 0};
             p.turn[UArmL] = {-35 - 25 * k, 0, 30 * k};
             p.turn[LArmL] = {-60 * k, 0, 0};
             p.turn[Head] = {15 * k, 0, 0};
             return p;
         }},
        {"jump", 0.8f, false,
         [](float t) {
             Pose p;
             const float tuck = std::sin(3.14159265f * t);
             for (int o : {0, 3}) {
                 p.turn[ULegL + o] = {-45 * tuck, 0, 0};
                 p.turn[LLegL + o] = {70 * tuck, 0, 0};
                 p.turn[UArmL + o] = {-60 * tuck, 0, (o ? 20.f : -20.f) * tuck};
             }
             return p;
         }},
        {"fall", 1.0f, false,
         [](float t) {
             Pose p;
             const float s = wave(t);
             p.turn[UArmL] = {10 * s, 0, -110};
             p.turn[UArmR] = {-10 * s, 0, 110};
             p.turn[ULegL] = {-25 * s, 0, 0};
             p.turn[ULegR] = {25 * s, 0, 0};
             p.turn[LLegL] = {30, 0, 0};
             p.turn[LLegR] = {30, 0, 0};
             return p;
         }},
        {"die", 1.2f, false,
         [](float t) {
             Pose p;
             // The fall is complete at phase 0.8, and the last pose is held from there. The next
             // line eases it in and out: k = 0.5 gives e = 0.5 and a tilt of 44 degrees.
             const float k = std::min(1.0f, t * 1.25f);
             const float e = k * k * (3 - 2 * k);
             p.turn[Hips] = {-88 * e, 0, 0};
             p.turn[Head] = {-20 * e, 0, 0};
             p.turn[UArmL] = {0, 0, -70 * e};
             p.turn[UArmR] = {0, 0, 70 * e};
             p.turn[LLegL] = {20 * e, 0, 0};
             p.turn[ULegR] = {-15 * e, 0, 0};
             p.hipsDrop = 0.8f * e;
             return p;
         }},
        {"talk", 2.0f, false,
         [](float t) {
             Pose p;
             p.turn[UArmR] = {-30 + 12 * wave(t), 0, 8};
             p.turn[LArmR] = {-55 + 15 * wave(t, 0.3f), 0, 0};
             p.turn[UArmL] = {-15 + 8 * wave(t, 0.5f), 0, -6};
             p.turn[LArmL] = {-35, 0, 0};
             // A whole multiple of the phase keeps the loop closed, with two nods for each turn of
             // the head.
             p.turn[Head] = {4 * wave(2 * t), 6 * wave(t), 0};
             return p;
         }},
        {"phone", 2.0f, false,
         [](float t) {
             Pose p;
             p.turn[UArmR] = {-20, 0, 35};
             p.turn[LArmR] = {-150, 0, -20};
             p.turn[Head] = {0, 0, 8 + 3 * wave(t)};
             p.turn[UArmL] = {0, 0, -5};
             return p;
         }},
        {"sit_drive", 1.0f, false,
         [](float t) {
             Pose p = sitPose();
             p.turn[UArmL].z = 3 * wave(t);
             p.turn[UArmR].z = 3 * wave(t);
             return p;
         }},
        {"get_in", 1.0f, false, [](float t) { return lerp(Pose{}, sitPose(), t); }},
        {"get_out", 1.0f, false, [](float t) { return lerp(sitPose(), Pose{}, t); }},
    };
}

// Samples each pose function at 13 even phases and turns the results into one rotation channel per
// joint, one translation channel for the hips and, for walk and run, one for the root. The YAML
// may override a clip's length, and the distance of those two.
void addClips(Model& m, const Frame& f, const yaml::Node& clips) {
    for (const ClipDef& def : clipDefs()) {
        const yaml::Node c = clips.isMapping() ? clips.get(def.name) : yaml::Node();
        const float length = number(c, "length", def.length);
        const float distance = def.moves ? number(c, "distance", 0.0f) : 0.0f;
        // The clips excluded here keep their true last pose: die must end lying down and get_in
        // seated, where a copy of the first key would snap the body back.
        const bool loops = std::string(def.name) != "die" && std::string(def.name) != "jump" &&
                           std::string(def.name) != "get_in" && std::string(def.name) != "get_out";
        const int keys = 13;
        Clip clip;
        clip.name = def.name;
        std::map<int, Channel> rot;
        Channel hips, root;
        hips.node = Hips;
        hips.path = root.path = Channel::Path::Translation;
        root.node = Root;
        for (int k = 0; k < keys; ++k) {
            const float phase = float(k) / (keys - 1);
            // A looping clip's last key repeats its first, so it wraps without a jump.
            const Pose p = def.pose(loops && k == keys - 1 ? 0.0f : phase);
            const float time = phase * length;
            for (auto& [bone, e] : p.turn) {
                Channel& ch = rot[bone];
                ch.node = bone;
                ch.times.push_back(time);
                const Quaternion q = Quaternion::euler(e.x, e.y, e.z);
                ch.values.insert(ch.values.end(), {q.x, q.y, q.z, q.w});
            }
            hips.times.push_back(time);
            // A translation key replaces the node's rest translation, so it holds the whole
            // position and not just the drop. The model-space joint can serve because the parent,
            // Root, sits at the origin.
            const Vector3 at = f.joint[Hips] - Vector3{0, p.hipsDrop * f.h, 0};
            hips.values.insert(hips.values.end(), {at.x, at.y, at.z});
            root.times.push_back(time);
            // Travel follows the phase even where the pose wraps: with a distance of 1.5, key 6
            // holds 0.75 and key 12 the full 1.5.
            root.values.insert(root.values.end(), {0, 0, distance * phase});
        }
        for (auto& [bone, ch] : rot)
            if (ch.times.size() == size_t(keys)) clip.channels.push_back(ch);
        clip.channels.push_back(hips);
        if (def.moves) clip.channels.push_back(root);
        m.clips.push_back(std::move(clip));
    }
}

Look lookOf(const yaml::Node& e) {
    Look l;
    l.skin = colour(e, "skin", {0.85f, 0.65f, 0.5f, 1});
    l.hair = colour(e, "hair", {0.15f, 0.1f, 0.05f, 1});
    l.shirt = colour(e, "shirt", {0.8f, 0.8f, 0.8f, 1});
    l.pants = colour(e, "pants", {0.2f, 0.25f, 0.45f, 1});
    l.shoes = colour(e, "shoes", {0.1f, 0.1f, 0.1f, 1});
    l.hairStyle = text(e, "hairStyle", "short");
    l.shirtStyle = text(e, "shirtStyle", "tee");
    l.pantsStyle = text(e, "pantsStyle", "blue");
    l.shoeStyle = text(e, "shoeStyle", "sneakers");
    l.hatStyle = text(e, "hat", "none");
    l.hat = colour(e, "hatColour", {0.1f, 0.1f, 0.15f, 1});
    // The key's presence puts the jacket on, and its value is the colour; the tie works the same
    // way.
    l.hasJacket = e.has("jacket");
    l.jacket = colour(e, "jacket", {0.1f, 0.1f, 0.1f, 1});
    l.hasTie = e.has("tie");
    l.tie = colour(e, "tie", {0.6f, 0.1f, 0.1f, 1});
    l.glasses = text(e, "glasses", "no") == "yes";
    return l;
}

}  // namespace

// Order matters: the skeleton must take nodes 0 to 17 and skin 0 before the body's node is added,
// and the mesh is moved into the model once all pieces are in it.
Model buildPerson(const yaml::Node& e, const yaml::Node& clips) {
    Model m;
    const Frame f(number(e, "height", 1.8f), number(e, "build", 1.0f));
    addSkeleton(m, f);
    Mesh mesh;
    mesh.name = "Body";
    Body b{m, mesh, f};
    const Look l = lookOf(e);
    addHead(b, l);
    // Under a hat the hair becomes the short shell, whatever the style, so a mohawk doesn't pierce
    // the hat.
    addHair(b, l.hatStyle == "none" ? l.hairStyle : "short", l.hair);
    addHat(b, l.hatStyle, l.hat);
    addShirt(b, l.shirtStyle, l.shirt);
    addArmsSkin(b, l);
    addPants(b, l.pantsStyle, l.pants);
    addShoes(b, l.shoeStyle, l.shoes);
    // The tie is drawn by addJacket, so hasTie has no effect on a person without a jacket.
    if (l.hasJacket) addJacket(b, l.jacket, l.hasTie, l.tie);
    Node body;
    body.name = "Body";
    body.mesh = m.addMesh(std::move(mesh));
    body.skin = 0;
    m.addNode(body);
    addClips(m, f, clips);
    return m;
}

// The outfit pieces of the character screen, one node each (named as the piece), on the skeleton.
Model buildOutfits(const yaml::Node& e, const yaml::Node& clips) {
    Model m;
    const Frame f(number(e, "height", 1.8f), number(e, "build", 1.0f));
    addSkeleton(m, f);
    // Each piece has its own mesh and node but shares skin 0, so the same clips move it. It fits a
    // person of equal height and build, since both take their sizes from Frame.
    for (yaml::Node piece : e.get("pieces")) {
        const std::string name(piece.get("name").scalar());
        const std::string kind = text(piece, "kind", "shirt");
        const std::string style = text(piece, "style", "");
        const auto c = colour(piece, "colour", {0.5f, 0.5f, 0.5f, 1});
        Mesh mesh;
        mesh.name = name;
        Body b{m, mesh, f};
        // The same base names as the defaults buildPerson uses; the piece's name is then appended,
        // as in Shirt.name. An unknown kind counts as shoes, here and in the chain below.
        const char* mat = kind == "hair"    ? "Hair"
                          : kind == "shirt" ? "Shirt"
                          : kind == "pants" ? "Jeans"
                                            : "Shoe";
        const std::string matName = std::string(mat) + "." + name;
        if (kind == "hair")
            addHair(b, style, c, matName.c_str());
        else if (kind == "shirt")
            addShirt(b, style, c, matName.c_str());
        else if (kind == "pants")
            addPants(b, style, c, matName.c_str());
        else
            addShoes(b, style, c, matName.c_str());
        Node n;
        n.name = name;
        n.mesh = m.addMesh(std::move(mesh));
        n.skin = 0;
        m.addNode(n);
    }
    addClips(m, f, clips);
    return m;
}

}  // namespace modelgen
