// The finish zones of the shipped missions: a bay the player must bring the car to takes the car
// alone, so walking into it clears nothing; a zone reached on foot clears at the first step inside.
// Every finish zone of every mission scene is in the table, so a new one has to be placed on one
// side or the other.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/Content.h"
#include "game/missions/OutcomeTriggers.h"
#include "platform/core/GameObject.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

struct Zone {
    const char* scene;
    const char* path;
    bool carOnly;
};

const Zone kZones[] = {
    {"Level1", "ParkingBay", true},     {"Level2", "GetawayBay", true},    {"Level3", "PickUp", false},
    {"Level4", "Exit", false},          {"Level6", "NextMapPoint", true},  {"Level7", "NextMapPoint", false},
    {"Level8", "GarageBay", true},      {"Level9", "BossDesk", false},     {"Level10", "Restaurant", true},
    {"Level11", "MeetingPoint", false}, {"Level12", "NextMapPoint", true},
};

void eachObject(GameObject& o, const std::function<void(GameObject&)>& visit) {
    visit(o);
    for (Transform* c : o.transform().children()) eachObject(c->gameObject(), visit);
}

}  // namespace

TEST(FinishZones, ABayForTheCarTakesTheCarAloneAndAZoneOnFootThePlayer) {
    auto content = engine::Content::load(sourcePath("content"));
    for (const Zone& z : kZones) {
        SCOPED_TRACE(std::string(z.scene) + " " + z.path);
        TestWorld w(content);
        ASSERT_FALSE(w->loadSceneNow(z.scene));
        w.frames(2);
        GameObject& zone = w.at(z.path);
        auto* finish = zone.getComponent<game::LevelClear>();
        ASSERT_NE(finish, nullptr);
        zone.setActive(true);
        w.at("Player").transform().setPosition(zone.transform().position() + Vector3{0.0f, 0.9f, 0.0f});
        w.seconds(1.0f);
        EXPECT_EQ(finish->oneTime, z.carOnly) << "walked in on foot";
    }
}

TEST(FinishZones, EveryFinishZoneOfTheMissionsIsInTheTable) {
    auto content = engine::Content::load(sourcePath("content"));
    for (int i = 1; i <= 15; ++i) {
        const std::string scene = "Level" + std::to_string(i);
        SCOPED_TRACE(scene);
        TestWorld w(content);
        ASSERT_FALSE(w->loadSceneNow(scene));
        std::set<std::string> listed, found;
        for (const Zone& z : kZones)
            if (scene == z.scene) listed.insert(z.path);
        for (GameObject* root : w->roots())
            eachObject(*root, [&](GameObject& o) {
                if (o.getComponent<game::LevelClear>()) found.insert(o.path());
            });
        EXPECT_EQ(found, listed);
    }
}
