#include "game/flow/MenuManger.h"

#include "game/flow/LevelSelection.h"
#include "game/flow/OutsideLinks.h"
#include "game/flow/ProgressKeys.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/device/Application.h"

namespace game {

using namespace platform;

void MenuManger::reflect(Reflect<MenuManger>& r) {
    r.field("Menus", &MenuManger::Menus)
        .field("Loading", &MenuManger::Loading)
        .field("TextureForPost", &MenuManger::TextureForPost)
        .field("CurrentMenu", &MenuManger::CurrentMenu)
        .field("PreviousMenu", &MenuManger::PreviousMenu)
        .field("Store", &MenuManger::Store)
        .field("SoundImage", &MenuManger::SoundImage)
        .field("MusicImg", &MenuManger::MusicImg)
        .field("RemoveAdsButton", &MenuManger::RemoveAdsButton)
        .op("ShowMenu", &MenuManger::ShowMenu)
        .op("Showothermenu", &MenuManger::Showothermenu)
        .op("othermenuopen", &MenuManger::othermenuopen)
        .op("OtherMenu", &MenuManger::OtherMenu)
        .op("LoadMenubyIndex", &MenuManger::LoadMenubyIndex)
        .op("StartMission", &MenuManger::StartMission)
        .op("LoadLevel", &MenuManger::LoadLevel)
        .op("WeaponStore", &MenuManger::WeaponStore)
        .op("Load_Level1", &MenuManger::Load_Level1)
        .op("Sound", &MenuManger::Sound)
        .op("Music", &MenuManger::Music)
        .op("Remove_Ads", &MenuManger::Remove_Ads)
        .op("ClearSaveOk", &MenuManger::ClearSaveOk)
        .op("Quit", &MenuManger::Quit)
        .op("MoreApps", &MenuManger::MoreApps)
        .op("Twitter", &MenuManger::Twitter)
        .op("Facebook", &MenuManger::Facebook)
        .op("HelpButton", &MenuManger::HelpButton)
        .op("BackToHome", &MenuManger::BackToHome)
        .statics("async2", &MenuManger::async2, nullptr);
}

void MenuManger::start() {
    if (keys::RemoveAds.get() == 1) RemoveAdsButton->setActive(false);
    Time::setTimeScale(1.0f);
    ShowMenu(CurrentMenu);
}

namespace {
// The setting icons: full white while the setting is on (0), dimmed to alpha 0.4 while off (1).
void showSetting(Image& icon, bool on) {
    icon.color = Color(1.0f, 1.0f, 1.0f, on ? 1.0f : 0.4f);
}
}  // namespace

void MenuManger::update() {
    const int32_t vol = keys::vol.get();
    if (vol == 0 || vol == 1) {
        showSetting(*SoundImage, vol == 0);
        AudioListener::setVolume(vol == 0 ? 1.0f : 0.0f);
    }
    const int32_t music = keys::Music.get();
    if (music == 0 || music == 1) showSetting(*MusicImg, music == 0);
}

void MenuManger::ShowMenu(Ref<Menu> menu) {
    showMenu(CurrentMenu, menu);
}

void MenuManger::Showothermenu(Ref<Menu> menu) {
    showOtherMenu(CurrentMenu, menu);
}

void MenuManger::othermenuopen(Ref<Menu> menu) {
    menu->setIsOpen(true);
}

void MenuManger::OtherMenu(Ref<Menu> othermenu) {
    closeIfAlive(othermenu);
}

void MenuManger::LoadMenubyIndex(int32_t index) {
    for (size_t i = 0; i < Menus.size(); ++i) Menus[i]->setIsOpen(static_cast<int64_t>(i) == index);
}

void MenuManger::StartMission() {
    invoke(&MenuManger::LoadLevel, 0.0f);
}

void MenuManger::LoadLevel() {
    Loading->setIsOpen(true);
    // With the mission list on screen, the mission is read as the list reads it (one outside the
    // list is the first, which the list then shows), so Start plays what the menu shows. Without
    // it, a mission whose scene number does not exist is refused and the menu stays usable.
    const auto* list = findObjectOfType<LevelSelection>();
    const int64_t mission = list ? list->listedMission() : keys::MissionSelected.get();
    // The mission scene's readers (its challenge counters) then see the mission that plays.
    if (list && mission != keys::MissionSelected.get())
        keys::MissionSelected.set(static_cast<int32_t>(mission));
    const int64_t scene = mission + kMissionSceneOffset;
    if (mission < 0 || scene >= SceneManager::sceneCount()) {
        log("StartMission: mission " + std::to_string(mission) + " has no scene (scene number " +
            std::to_string(scene) + "); not started");
        Loading->setIsOpen(false);
        return;
    }
    async2 = SceneManager::loadSceneAsync(static_cast<int>(scene));
}

void MenuManger::WeaponStore() {
    SceneManager::loadScene("WeaponStore");
}

void MenuManger::Load_Level1() {
    // There is no routine of that name: the call only logs that it found nothing.
    invoke("level1load", 3.0f);
}

void MenuManger::Sound() {
    toggleSetting(keys::vol);
}

void MenuManger::Music() {
    toggleSetting(keys::Music);
}

void MenuManger::Remove_Ads() {
    if (keys::Cash.get() > kRemoveAdsPrice) {
        keys::Cash.add(-kRemoveAdsPrice);
        keys::RemoveAds.set(1);
        return;
    }
    Store->setIsOpen(true);
}

void MenuManger::ClearSaveOk() {
    Prefs::deleteAll();
}

void MenuManger::Quit() {
    Application::quit();
}

void MenuManger::MoreApps() {
    Application::openURL(links::kMoreApps);
}

void MenuManger::Twitter() {
    Application::openURL(links::kTwitter);
}

void MenuManger::Facebook() {
    Application::openURL(links::kFacebook);
}

void MenuManger::HelpButton() {}

void MenuManger::BackToHome() {
    SceneManager::loadScene("Home");
}

}  // namespace game
