// The pause panel opens above every other panel: in every scene of the shipped content that has
// one, with every other panel of every canvas shown and open at once (the result, loading and
// message panels, the mission's own overlays), its Resume button takes the click.
#include <gtest/gtest.h>

#include "engine/ui/UiSystem.h"
#include "game/FlowWorld.h"
#include "game/flow/Menu.h"
#include "game/racing/RaceWorld.h"
#include "platform/core/Runtime.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

using namespace platform;
using racing_support::RaceWorld;

TEST(PauseOnTop, ResumeTakesTheClickOverEveryOtherPanelOfEveryScene) {
    RaceWorld w;
    int scenes = 0;
    for (const auto& entry : w.world().content().scenes()) {
        Prefs::deleteAll();
        w.open(entry.name, {{"Track", 2}, {"mode", 2}, {"level", 3}, {"RaceController", 2}});
        GameObject* canvas = Runtime::current()->find("Canvas");
        Transform* pause = canvas ? canvas->transform().find("Pause") : nullptr;
        if (!pause || !pause->find("Resume")) continue;
        ++scenes;
        // Every panel of every canvas shown, every menu open, the pause panel among them.
        for (Canvas* c : engine::uiSystem(w.world())->canvases())
            for (Transform* panel : c->transform().children()) panel->gameObject().setActive(true);
        for (Component* m : Runtime::current()->findObjectsOfType(
                 [](Component* c) { return dynamic_cast<game::Menu*>(c) != nullptr; }))
            static_cast<game::Menu*>(m)->setIsOpen(true);
        w.seconds(0.5f);
        auto* resume = pause->find("Resume")->gameObject().getComponent<Button>();
        ASSERT_NE(resume, nullptr) << entry.name;
        EXPECT_EQ(engine::uiSystem(w.world())->clickRefusal(*resume), std::nullopt) << entry.name;
    }
    EXPECT_GE(scenes, 16) << "the race scene and the fifteen missions";
}
