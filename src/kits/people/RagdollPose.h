#pragma once
// Posing a ragdoll copy from the person it stands in for, at the moment it is spawned: the copy's
// parts (its BoneLinks) take the places of the person's bones as the person's animator shows
// them now, over the object the person's model is drawn on, and the copy's own renderer draws the
// person's model (the same skin, the same skeleton). A person without a drawn model, or a copy
// without bone links, leaves the copy as its template lays it out where it was spawned. Either
// way the copy's bodies start with the person's velocity and its root folding back over the
// hips, so that a body that stood upright goes down.
namespace platform {
class GameObject;
}

namespace kits {

// True when the copy was posed.
bool poseRagdollLike(platform::GameObject& copy, const platform::GameObject& person);

}  // namespace kits
