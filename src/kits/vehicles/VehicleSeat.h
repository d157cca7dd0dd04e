#pragma once
// VehicleSeat: the kit's view of a vehicle's seat component, reached through the type registry
// only (the seat components belong to the game, which the kit does not include). The names are
// those of kits/Contracts.h.
//
// A seat is the first component on the vehicle's object or below it (depth first, in child
// order) whose type has a one-argument operation "DriverEnter" (cars) or "DriverSend" (motorbikes).
// When `preferBike` is set, "DriverSend" is looked for first. From the same component the kit
// reads, by field name and only when the field exists with a usable type:
//   sitPoint          (a ref to an object or a component): where the driver sits
//   handleTrigger     (same):                             where a leaving driver is put
//   cameraViewSetting (a record with cameraViews, distance, height, Angle): the chase camera
//   driving           (bool): cleared when the driver is thrown out
//   driver            (same):                             who sits there now (a car's own driver)
#include <optional>
#include <vector>

#include "kits/Contracts.h"
#include "platform/core/Registry.h"

namespace kits {

struct CameraView {
    std::vector<platform::GameObject*> views;
    float distance = 5.0f;
    float height = 1.0f;
    float angle = 20.0f;
};

class VehicleSeat {
  public:
    VehicleSeat() = default;
    // The seat of `vehicle`, or an empty seat when it has none.
    static VehicleSeat find(platform::GameObject& vehicle, bool preferBike = false);

    explicit operator bool() const { return component_ != nullptr; }
    platform::Component* component() const { return component_; }

    platform::GameObject* sitPoint() const { return objectField(contract::seat::kSitPoint); }
    platform::GameObject* handleTrigger() const { return objectField(contract::seat::kHandleTrigger); }
    platform::GameObject* driver() const { return objectField(contract::seat::kDriver); }
    // The camera settings, or nullopt when the seat has no such record.
    std::optional<CameraView> cameraView() const;
    // Calls the enter operation with `driver` (nullptr: no driver). The operation may take a ref
    // (Ref<GameObject>, by value or const reference: the driver; a ref to a component type: the
    // driver's Transform or first component of that type) or a plain GameObject*. A failing call
    // (or an operation taking anything else) is logged in one line and returns false.
    bool callEnter(platform::GameObject* driver) const;
    // Writes the seat's `driving` flag; false when the seat has no such bool field.
    bool setDriving(bool driving) const;
    std::optional<bool> driving() const;

  private:
    platform::GameObject* objectField(std::string_view name) const;
    platform::Component* component_ = nullptr;
    const platform::OpInfo* enter_ = nullptr;
};

// The object a ref field value points at: the object itself, or the owner of a component.
platform::GameObject* objectOf(platform::Object* o);

}  // namespace kits
