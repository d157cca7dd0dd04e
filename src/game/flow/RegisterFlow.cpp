/*
 * Connects the game flow to the platform in one call: it hands the store the check for saved keys,
 * then gives the registry each flow component under its name. The check has to be in place before
 * a save is read, or rows would come in unfiltered. checkStoredKey answers with an empty string
 * for a row that fits and with a reason for one that does not.
 */
#include "game/flow/RegisterFlow.h"

#include "game/flow/Escape_RecieveMsg.h"
#include "game/flow/GameManager.h"
#include "game/flow/HomeController.h"
#include "game/flow/LevelSelection.h"
#include "game/flow/LoadingPercentage.h"
#include "game/flow/LossReason.h"
#include "game/flow/MainHomecontroller.h"
#include "game/flow/Menu.h"
#include "game/flow/MenuManger.h"
#include "game/flow/MissionObjectiveText.h"
#include "game/flow/ProgressKeys.h"
#include "game/flow/SetLevelName.h"
#include "game/flow/SetMissionObjective.h"
#include "game/flow/SplashScene.h"
#include "game/flow/TaptoContinue.h"
#include "game/flow/YieldToPanels.h"
#include "game/flow/gamplaymanager.h"
#include "game/flow/next.h"

namespace game {
void registerFlow(platform::Registry& registry) {
    // A save read at start keeps only the rows its keys can hold.
    platform::setSaveRules(checkStoredKey);
    // Each row pairs a name with a class, and the class must be complete here, so a new component
    // needs its header included above as well as a row. The two are tied only by this line:
    // renaming a class leaves the registered name as it was.
    registry.component<Menu>("Menu");
    registry.component<Escape_RecieveMsg>("Escape_RecieveMsg");
    registry.component<gamplaymanager>("gamplaymanager");
    registry.component<GameManager>("GameManager");
    registry.component<LossReason>("LossReason");
    registry.component<YieldToPanels>("YieldToPanels");
    registry.component<MenuManger>("MenuManger");
    registry.component<LevelSelection>("LevelSelection");
    registry.component<SetLevelName>("SetLevelName");
    registry.component<SetMissionObjective>("SetMissionObjective");
    registry.component<MissionObjectiveText>("MissionObjectiveText");
    registry.component<HomeController>("HomeController");
    registry.component<next>("next");
    registry.component<MainHomecontroller>("MainHomecontroller");
    registry.component<SplashScene>("SplashScene");
    registry.component<TaptoContinue>("TaptoContinue");
    registry.component<LoadingPercentage>("LoadingPercentage");
    registry.component<LoadingPercentage1>("LoadingPercentage1");
    registry.component<LoadingPercentage2>("LoadingPercentage2");
}
}  // namespace game
