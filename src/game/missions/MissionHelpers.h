#pragma once
// Helpers the mission scripts share: who touched a zone or a car, the own visible mesh and
// capsule collider switched off, a gauge's fill, a label's text, the map markers on the player and
// the pursued car found by its tag. A missing object or component stops the calling step.
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace game {

class UpdateMapPoints;

// Whether the other side of a contact carries `tag`: the collider that touched, its object, or
// the object of the body it belongs to (a vehicle is tagged on its root, which the seat tags when
// the player sits in it, while its colliders may sit on children).
bool touchedBy(const platform::Collision& collision, std::string_view tag);
// The same for a collider entering or staying in a zone.
bool isOrBelongsTo(const platform::Collider& other, std::string_view tag);

// The visible mesh (Renderer) and the capsule collider on `owner`'s own object switched off.
void hideOwnMesh(const platform::Component& owner);
void disableOwnCapsule(const platform::Component& owner);

// The fill amount of the image on `object`; the text of the label on `object`.
void setFill(const platform::Ref<platform::GameObject>& object, float amount);
void setLabel(const platform::Ref<platform::GameObject>& object, const std::string& text);

// The map markers on the object tagged "Player".
UpdateMapPoints& mapPointsOnPlayer();

// The pursued car: the object tagged "OpponentCar", resolved to the car that carries its driving
// component when the tag was found on one of the car's colliders. Empty when there is none.
platform::Ref<platform::GameObject> findOpponentCar();

}  // namespace game
