/*
 * Moves ragdoll parts to where the bones of a posed skeleton stand in the world. It takes a local
 * pose from animatedPose or restPose, carries position, rotation and scale down the node tree from
 * feet, then writes the results to the linked objects. The whole tree is placed before any object
 * moves, so the writes cannot disturb the placement.
 */
#include "platform/anim/RagdollPose.h"

#include <vector>

#include "platform/anim/Pose.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace platform {

bool poseRagdoll(const BoneLinks& links, const Model& model, const Transform& feet,
                 const Animator* animator) {
    std::vector<NodePose> pose;
    // animatedPose is tried only with an animator; restPose covers a missing one too.
    if (!animator || !animatedPose(*animator, model, pose)) restPose(model, pose);
    // World place and turn of every node, parents first (scales are the skeleton's own and stay
    // out of the parts' poses).
    struct Placed {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    std::vector<Placed> world(model.nodes.size());
    std::vector<int> stack(model.roots.rbegin(), model.roots.rend());
    const Vector3 feetScale = feet.lossyScale();
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const ModelNode& n = model.nodes[static_cast<size_t>(i)];
        const NodePose& p = pose[static_cast<size_t>(i)];
        // Root nodes take feet as their parent, which brings the chain into world space.
        const Placed parent = n.parent >= 0 ? world[static_cast<size_t>(n.parent)]
                                            : Placed{feet.position(), feet.rotation(), feetScale};
        // Offsets stretch by the scale gathered above: 2 under a scale of 0.5 becomes 1.
        const Vector3 offset{p.translation.x * parent.scale.x, p.translation.y * parent.scale.y,
                             p.translation.z * parent.scale.z};
        world[static_cast<size_t>(i)] = {
            parent.position + parent.rotation * offset,
            (parent.rotation * p.rotation).normalized(),
            {parent.scale.x * p.scale.x, parent.scale.y * p.scale.y, parent.scale.z * p.scale.z}};
        for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) stack.push_back(*c);
    }
    // The links in hierarchy order: the root's own link first, then the rest as listed.
    const GameObject& self = links.gameObject();
    bool any = false;
    for (int pass = 0; pass < 2; ++pass)
        for (const BoneLinks::Link& link : links.links) {
            GameObject* o = link.object.get();
            // Pass 0 takes only links to the carrying object, pass 1 all others.
            if (!o || (o == &self) != (pass == 0)) continue;
            const int node = model.findNode(link.bone);
            if (node < 0) continue;
            // Position and rotation are set; the part's scale stays its own.
            o->transform().setPosition(world[static_cast<size_t>(node)].position);
            o->transform().setRotation(world[static_cast<size_t>(node)].rotation);
            any = true;
        }
    return any;
}

}  // namespace platform
