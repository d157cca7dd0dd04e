/*
 * Stateless lookups and switches shared by the mission components. The tag tests look past the
 * touching collider to the body that owns it, and the setters reach a required component on the
 * given object.
 */
#include "game/missions/MissionHelpers.h"

#include "game/missions/VehicleMissions.h"
#include "kits/vehicles/VehicleBody.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

using namespace platform;

bool touchedBy(const Collision& collision, std::string_view tag) {
    // The collider and the object may each be absent from a contact, so both are tested before
    // use; with neither the answer is false.
    return (collision.collider && isOrBelongsTo(*collision.collider, tag)) ||
           (collision.gameObject && collision.gameObject->compareTag(tag));
}

bool isOrBelongsTo(const Collider& other, std::string_view tag) {
    if (other.compareTag(tag)) return true;
    // A collider without a body has only its own tag to go by.
    const Rigidbody* body = other.attachedRigidbody();
    return body && body->compareTag(tag);
}

void hideOwnMesh(const Component& owner) {
    owner.requireComponent<Renderer>().setEnabled(false);
}

void disableOwnCapsule(const Component& owner) {
    owner.requireComponent<CapsuleCollider>().setEnabled(false);
}

void setFill(const Ref<GameObject>& object, float amount) {
    object->requireComponent<Image>().setFillAmount(amount);
}

void setLabel(const Ref<GameObject>& object, const std::string& text) {
    object->requireComponent<Text>().text = text;
}

UpdateMapPoints& mapPointsOnPlayer() {
    Ref<GameObject> player = findWithTag("Player");
    return player->requireComponent<UpdateMapPoints>();
}

Ref<GameObject> findOpponentCar() {
    GameObject* tagged = findWithTag("OpponentCar");
    // Tested before carOf, which is given a reference; the caller has to check the returned Ref.
    if (!tagged) return {};
    return Ref<GameObject>(&kits::carOf(*tagged));
}

}  // namespace game
