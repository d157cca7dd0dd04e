#include "kits/people/RagdollPose.h"

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/BoneLinks.h"
#include "platform/anim/RagdollPose.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"

namespace kits {

using namespace platform;

namespace {

// How fast (radians a second) a body starts to fold forward over its hips when it goes down: a
// person balanced on straight legs would otherwise stand on as a ragdoll.
constexpr float kGiveWay = 1.5f;

// Every Rigidbody at or below `o`.
void bodiesBelow(GameObject& o, std::vector<Rigidbody*>& out) {
    for (Rigidbody* rb : o.getComponents<Rigidbody>()) out.push_back(rb);
    for (Transform* c : o.transform().children()) bodiesBelow(c->gameObject(), out);
}

// The first renderer at or below `o` drawing a whole model (not one of its nodes).
Renderer* modelRenderer(const GameObject& o) {
    for (Renderer* r : o.getComponents<Renderer>())
        if (r->model && r->node.empty()) return r;
    for (Transform* c : o.transform().children())
        if (Renderer* r = modelRenderer(c->gameObject())) return r;
    return nullptr;
}

}  // namespace

bool poseRagdollLike(GameObject& copy, const GameObject& person) {
    // It goes down moving as the person moved, folding back over its hips.
    const Rigidbody* carried = person.getComponent<Rigidbody>();
    const Vector3 velocity = carried && !carried->isKinematic ? carried->velocity() : Vector3::zero();
    std::vector<Rigidbody*> bodies;
    bodiesBelow(copy, bodies);
    for (Rigidbody* rb : bodies) {
        if (rb->isKinematic) continue;
        rb->setVelocity(velocity);
        if (&rb->gameObject() == &copy) rb->setAngularVelocity(person.transform().right() * -kGiveWay);
    }
    BoneLinks* links = copy.getComponent<BoneLinks>();
    Renderer* drawn = modelRenderer(person);
    if (!links || !drawn) return false;
    const Model& model = *drawn->model;
    const Animator* animator = person.getComponent<Animator>();
    if (!animator) animator = person.getComponentInParent<Animator>();
    if (!poseRagdoll(*links, model, drawn->transform(), animator)) return false;
    if (Renderer* own = copy.getComponent<Renderer>()) {
        own->model = drawn->model;
        own->node.clear();
    }
    return true;
}

}  // namespace kits
