#pragma once
// The names the kits look for on the game's components. The kits never include game code: they
// find a vehicle's seat, the follow camera and an action spot through the type registry, by field
// and operation name, and the game reaches the on-foot character by message name. Every such
// name is here, with the kind the kit reads it as, so a rename on either side shows up in one
// place; tests/integration/KitContractsTest.cpp holds the game's registered types to them.
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/core/Registry.h"

namespace kits::contract {

struct Field {
    std::string_view name;
    platform::Kind kind;
};

// An operation and the kinds of its arguments, in order (Opaque: it takes any value).
struct Operation {
    std::string_view name;
    size_t arity;
    std::array<platform::Kind, 2> params;
};

// A vehicle's seat (VehicleSeat): the first component with one of the enter operations, taking
// the driver (a ref to an object), and these fields.
namespace seat {
inline constexpr std::string_view kCarEnter = "DriverEnter";
inline constexpr std::string_view kBikeEnter = "DriverSend";
inline constexpr std::string_view kSitPoint = "sitPoint";
inline constexpr std::string_view kHandleTrigger = "handleTrigger";
inline constexpr std::string_view kDriver = "driver";
inline constexpr std::string_view kDriving = "driving";
inline constexpr std::string_view kCameraViewSetting = "cameraViewSetting";
inline constexpr std::array<Field, 5> kFields = {{{kSitPoint, platform::Kind::Ref},
                                                  {kHandleTrigger, platform::Kind::Ref},
                                                  {kDriver, platform::Kind::Ref},
                                                  {kDriving, platform::Kind::Bool},
                                                  {kCameraViewSetting, platform::Kind::Record}}};
}  // namespace seat

// The record in the seat's cameraViewSetting: the chase camera's settings.
namespace cameraView {
inline constexpr std::string_view kViews = "cameraViews";
inline constexpr std::string_view kDistance = "distance";
inline constexpr std::string_view kHeight = "height";
inline constexpr std::string_view kAngle = "Angle";
inline constexpr std::array<Field, 4> kFields = {{{kViews, platform::Kind::Vector},
                                                  {kDistance, platform::Kind::Float},
                                                  {kHeight, platform::Kind::Float},
                                                  {kAngle, platform::Kind::Float}}};
}  // namespace cameraView

// The follow camera the on-foot controller drives every frame (the first component of the camera
// object with each operation).
namespace followCamera {
inline constexpr std::string_view kChangeState = "ChangeState";
inline constexpr std::string_view kRotateCamera = "RotateCamera";
inline constexpr std::string_view kZoom = "Zoom";
inline constexpr std::array<Operation, 3> kOperations = {
    {{kChangeState, 2, {platform::Kind::String, platform::Kind::Bool}},
     {kRotateCamera, 2, {platform::Kind::Float, platform::Kind::Float}},
     {kZoom, 1, {platform::Kind::Float, platform::Kind::Float}}}};
}  // namespace followCamera

// An action spot the on-foot controller walks into (the first component of the spot with all three).
namespace actionSpot {
inline constexpr std::string_view kAutoAction = "autoAction";
inline constexpr std::string_view kMessage = "message";
inline constexpr std::string_view kTarget = "target";
inline constexpr std::array<Field, 3> kFields = {{{kAutoAction, platform::Kind::Bool},
                                                  {kMessage, platform::Kind::String},
                                                  {kTarget, platform::Kind::Ref}}};
}  // namespace actionSpot

// The messages the game sends the on-foot character (and, for the footsteps, its footstep player).
namespace character {
inline constexpr std::string_view kTakeDamage = "TakeDamage";
inline constexpr std::string_view kActivateRagdoll = "ActivateRagdoll";
inline constexpr std::string_view kRagdollCollision = "OnRagdollCollisionEnter";
inline constexpr std::string_view kStepOnTerrain = "StepOnTerrain";
inline constexpr std::string_view kStepOnMesh = "StepOnMesh";
inline constexpr std::array<Operation, 5> kMessages = {
    {{kTakeDamage, 1, {platform::Kind::Int, platform::Kind::Int}},
     {kActivateRagdoll, 0, {}},
     {kRagdollCollision, 1, {platform::Kind::Opaque, platform::Kind::Opaque}},  // any value: the contact
     {kStepOnTerrain, 0, {}},
     {kStepOnMesh, 1, {platform::Kind::String, platform::Kind::String}}}};
}  // namespace character

}  // namespace kits::contract
