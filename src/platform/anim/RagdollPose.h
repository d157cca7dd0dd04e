#pragma once
// Laying a ragdoll's parts out as a skeleton stands: each part a BoneLinks link names is put at
// its bone's place and turn in the world, the bones placed on `feet` (the object the skeleton's
// model is drawn on: a person at the moment of death). The pose is the animator's current one
// when one is given and plays clips of the model, else the model's rest pose.
#include "platform/anim/BoneLinks.h"
#include "platform/render/Model.h"

namespace platform {

class Animator;
class Transform;

// False (nothing moved) when no link names a bone of the model. The object carrying `links`
// (the ragdoll's root) is placed first, so its children are placed after it has moved.
bool poseRagdoll(const BoneLinks& links, const Model& model, const Transform& feet, const Animator* animator);

}  // namespace platform
