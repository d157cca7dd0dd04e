#pragma once
// PickPistol: a pistol lying in a mission scene. The player who touches it gets two pistol
// magazines and, if not owned yet, the pistol itself; the pickup message (tagged "EscapeText")
// shows, the map points move on where the mission's rules say so (`pistolMovesMap`), and the
// pickup is gone. It is taken once: a second
// contact before the removal (at the end of the frame) gives nothing more.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

class PickPistol : public platform::Behaviour {
  public:
    static constexpr int32_t kMagazines = 2;

    platform::Ref<platform::GameObject> text;

    static void reflect(platform::Reflect<PickPistol>& r);

    void start() override;
    void onCollisionEnter(const platform::Collision& collision) override;
    void onTriggerEnter(platform::Collider& other) override;

    // The pickup by `by` (nothing unless it is tagged "Player").
    void pick(platform::GameObject& by);

  private:
    bool taken_ = false;
};

}  // namespace game
