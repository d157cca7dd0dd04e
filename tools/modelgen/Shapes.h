#pragma once
// Low-poly solids appended to a primitive: boxes, cylinders, spheres and wedges, placed by a centre
// and a rotation, with flat normals and texture coordinates; `joint` binds every vertex to one
// joint of the skin (weight 1), -1 for a mesh without a skin.
#include "Glb.h"

namespace modelgen {

struct Place {
    Vector3 centre;
    Quaternion rotation = Quaternion::identity();
};

// A box of full extents `size`. `uvScale` repeats the picture across the faces: u and v per metre
// when positive, once a face when 0.
void addBox(Primitive& p, Place at, Vector3 size, int joint = -1, float uvScale = 0.0f);
// A cylinder along the local axis `axis` (0 x, 1 y, 2 z).
void addCylinder(Primitive& p, Place at, float radius, float length, int axis, int segments, int joint = -1);
void addSphere(Primitive& p, Place at, Vector3 radii, int rings, int segments, int joint = -1);
// A box whose top face is `topScale` (x, z) of the bottom: a tapered roof, a windscreen.
void addFrustum(Primitive& p, Place at, Vector3 size, float topScaleX, float topScaleZ, float topShiftZ,
                int joint = -1);

}  // namespace modelgen
