/*
 * Ties the names bone, object and links to their members, so reflection can reach both levels.
 */
#include "platform/anim/BoneLinks.h"

#include "platform/core/GameObject.h"

namespace platform {

void BoneLinks::Link::reflect(Reflect<Link>& r) {
    r.field("bone", &Link::bone).field("object", &Link::object);
}

void BoneLinks::reflect(Reflect<BoneLinks>& r) {
    r.field("links", &BoneLinks::links);
}

}  // namespace platform
