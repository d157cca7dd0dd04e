#pragma once
// The loading displays: a progress bar (the UI image on the display's own object) and a
// percentage label following one background scene load. The four differ only in the load they
// follow:
//   LoadingPercentage   MenuManger::async2        (a mission start in the mission menu)
//   LoadingPercentage1  TaptoContinue::async1     (the tap-to-continue screen)
//   LoadingPercentage2  gamplaymanager::async1    (Replay, Next, Main menu in a mission)
//   LoadingPercentage3  Wstore->async_Weapn       (leaving the weapon store; with the store, in
//                                                  shops/TouchWeaponStore.h)
// A display whose load was never started keeps its designer fill and "0%".
#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Text.h"

namespace game {

// What every display shows for a load at `progress`: floor(progress x 100) and "%".
std::string loadingPercentText(float progress);

class LoadingDisplay : public platform::Behaviour {
  public:
    platform::Ref<platform::Text> _MyText;

    static void reflect(platform::Reflect<LoadingDisplay>& r);

    void start() override;
    void update() override;

  protected:
    // The followed load, or nullptr while none was started.
    virtual const platform::AsyncOperation* followed() const = 0;
};

class LoadingPercentage : public LoadingDisplay {
  public:
    static void reflect(platform::Reflect<LoadingPercentage>& r);

  protected:
    const platform::AsyncOperation* followed() const override;
};

class LoadingPercentage1 : public LoadingDisplay {
  public:
    static void reflect(platform::Reflect<LoadingPercentage1>& r);

  protected:
    const platform::AsyncOperation* followed() const override;
};

class LoadingPercentage2 : public LoadingDisplay {
  public:
    static void reflect(platform::Reflect<LoadingPercentage2>& r);

  protected:
    const platform::AsyncOperation* followed() const override;
};

}  // namespace game
