/*
 * Joints hold only settings here. Switching one on or off tells the JointService found at that
 * moment, which does the actual constraining, and registration makes the type and its fields known
 * by name.
 */
#include "platform/physics/Joint.h"

#include "platform/physics/Rigidbody.h"

namespace platform {

void Joint::reflect(Reflect<Joint>& r) {
    r.field("connectedBody", &Joint::connectedBody)
        .field("kind", &Joint::kind)
        .field("anchor", &Joint::anchor)
        .field("axis", &Joint::axis)
        .field("swingLimit", &Joint::swingLimit)
        .field("twistLimit", &Joint::twistLimit)
        .field("lowLimit", &Joint::lowLimit)
        .field("highLimit", &Joint::highLimit);
}

void Joint::onEnable() {
    // Without a service the call is dropped and not kept for later, here and in the two functions
    // below.
    if (auto* s = findService<JointService>()) s->jointEnabled(*this);
}

void Joint::onDisable() {
    if (auto* s = findService<JointService>()) s->jointDisabled(*this);
}

void ignoreCollisions(Rigidbody& a, Rigidbody& b) {
    if (auto* s = findService<JointService>()) s->ignoreCollisions(a, b);
}

void registerJoints(Registry& registry) {
    registry.enumeration<JointKind>("JointKind",
                                    {{"ConeTwist", JointKind::ConeTwist}, {"Hinge", JointKind::Hinge}});
    registry.component<Joint>("Joint");
}

}  // namespace platform
