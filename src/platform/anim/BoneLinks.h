#pragma once
// BoneLinks: on an object with a skinned renderer, bones whose world transforms come from other
// objects instead of the animation (the parts of a jointed ragdoll). Each link names a bone of
// the model's skeleton and the object it follows; a link whose object is gone, or whose bone the
// model lacks, is skipped. linkedPose (Pose.h) turns the links into the drawn node matrices; bones
// below a linked bone that have no link of their own keep their offset from it.
//
// Fields: `links`, a list of {bone: Hips, object: Pelvis}.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

namespace platform {

class GameObject;

class BoneLinks : public Component {
  public:
    struct Link {
        std::string bone;
        Ref<GameObject> object;
        static void reflect(Reflect<Link>& r);
        bool operator==(const Link&) const = default;
    };
    std::vector<Link> links;

    static void reflect(Reflect<BoneLinks>& r);
};

}  // namespace platform
