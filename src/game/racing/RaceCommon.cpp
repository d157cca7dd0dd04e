/*
 * Holds the steps shared by the menu and the race controllers. The menu records its controller
 * with chooseRace and chosenRace reads it back, falling back on "mode" when the stored number is
 * no known kind. The other functions keep no state of their own: they act on the objects passed
 * in, the store, or the global time scale and listener.
 */
#include "game/racing/RaceCommon.h"

#include "game/flow/ProgressKeys.h"
#include "kits/vehicles/VehicleController.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/KeyValueStore.h"

namespace game::racing {

using namespace platform;

RaceKind chosenRace() {
    switch (keys::RaceController.get()) {
        case static_cast<int32_t>(RaceKind::Level):
            return RaceKind::Level;
        case static_cast<int32_t>(RaceKind::Track):
            return RaceKind::Track;
        default: {
            const int32_t mode = keys::mode.get();
            // MainMenu's FreeRun stores mode 3, so that mode alone still leads to a track race.
            return mode == 2 || mode == 3 ? RaceKind::Track : RaceKind::Level;
        }
    }
}

void chooseRace(RaceKind kind) {
    keys::RaceController.set(static_cast<int32_t>(kind));
}

void unlockNextLevel() {
    keys::Level(saturatingAdd(keys::level.get(), 1)).set(1);
}

void showCountdown(Text& label, const std::string& text) {
    // Other texts keep the current colour, so a "3" shown after "Go!!!" would stay green.
    if (text == "1")
        label.color = Color(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f);
    else if (text == "Go!!!")
        label.color = Color(0.0f, 1.0f, 0.0f, 1.0f);
    label.text = text;
}

void holdVehicle(GameObject& vehicle, bool hold) {
    if (auto* body = vehicle.getComponent<Rigidbody>()) {
        body->isKinematic = hold;
        if (hold) {
            body->setVelocity(Vector3::zero());
            body->setAngularVelocity(Vector3::zero());
        }
    }
    if (auto* drive = vehicle.getComponent<kits::VehicleController>()) drive->setEnabled(!hold);
}

void pauseRace(GameObject& pausePanel, GameObject& controls, bool paused) {
    pausePanel.setActive(paused);
    controls.setActive(!paused);
    Time::setTimeScale(paused ? 0.0f : 1.0f);
    AudioListener::setVolume(paused ? 0.0f : 1.0f);
}

void leaveRace(const std::string& scene) {
    SceneManager::loadScene(scene);
    AudioListener::setPause(true);
}

std::string twoDigits(int64_t n) {
    std::string s = std::to_string(n);
    // Only 0 to 9 are padded: 7 gives "07", while -5 stays "-5".
    return n >= 0 && n < 10 ? "0" + s : s;
}

}  // namespace game::racing
