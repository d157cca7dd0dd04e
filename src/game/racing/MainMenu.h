#pragma once
// MainMenu: the racing game's menu. The garage (browse, buy and pick one of five vehicles), the
// level list, the track list, the mode page, settings, the menu music, the quit confirmation and
// the loading panel before the race scene. Everything the race needs is handed over in the store:
// "level", "Track", "mode", "truck" and the race controller chosen ("RaceController").
#include <cstdint>
#include <vector>

#include "game/racing/RaceCommon.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

class MainMenu : public platform::Behaviour {
  public:
    // The loading bar's delay before the race scene loads, and the notices' display time.
    static constexpr float kLoadDelay = 4.0f;
    static constexpr float kNoticeTime = 2.0f;
    static constexpr int32_t kVehicles = 5;

    platform::Ref<platform::GameObject> LoadingPanel;
    platform::Ref<platform::GameObject> SettingPanel;
    platform::Ref<platform::GameObject> mainfooter;
    platform::Ref<platform::GameObject> selection;
    platform::Ref<platform::GameObject> selectiongarage;
    platform::Ref<platform::GameObject> fillimage;
    platform::Ref<platform::GameObject> lowcash;
    platform::Ref<platform::GameObject> purchasebtn;
    platform::Ref<platform::GameObject> buyfirst;
    platform::Ref<platform::GameObject> LevelSelection;
    platform::Ref<platform::GameObject> TrackSelection;
    platform::Ref<platform::GameObject> ModeSelectionPanel;
    platform::Ref<platform::GameObject> QuitPanel;
    platform::Ref<platform::GameObject> musicOn;
    platform::Ref<platform::GameObject> musicOff;
    platform::Ref<platform::GameObject> musiccube;
    platform::Ref<platform::GameObject> buttonsound;
    platform::Ref<platform::Button> StartDrive;
    std::vector<platform::Ref<platform::GameObject>> Truck;
    std::vector<platform::Ref<platform::GameObject>> Truckinfo;
    std::vector<platform::Ref<platform::GameObject>> lockoff;
    std::vector<platform::Ref<platform::GameObject>> jobinfo;
    platform::Ref<platform::Text> cash;
    platform::Ref<platform::Text> cash2;
    platform::Ref<platform::Text> cash3;
    platform::Ref<platform::Text> cash4;
    platform::Ref<platform::Text> cash5;
    int32_t counter = 0;
    bool testMode = true;
    bool isQuit = false;
    bool noescape = false;
    bool startload = false;

    static void reflect(platform::Reflect<MainMenu>& r);

    void awake() override;
    void start() override;
    void update() override;

    void ModeSelectionOnOff(bool val);
    void TrackSelectionOnOff(bool val);
    void Setting(bool val);
    void TruckSelectionOnOff(bool val);
    void levelselection(int32_t val);
    void Signglelap(bool val);
    void ChampioshipLoading(int32_t val);
    void FreeRun(int32_t val);
    void BasicProTrack(int32_t val);
    void StartRace();
    void Play();
    void right();
    void left();
    void CarSelection(bool val);
    void BuyCar();
    void offpanels();
    void soundOnButtonMethod();
    void soundOffButtonMethod();
    void Yes();
    void No();
    void backtomainhome();
    void rateus();
    void MoreGames();
    void Share();
    void getcash();

  private:
    // Shows the loading panel and loads the race scene 4 seconds later under the chosen controller.
    void startLoading(racing::RaceKind race);
    void showBrowsed();
    bool playing_ = false;  // the race scene load was asked for
};

}  // namespace game
