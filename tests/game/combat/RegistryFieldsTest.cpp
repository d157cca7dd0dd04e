// What scene files, scenarios and `streetline list` see of the calls, cameras, enemies, shooters
// and health classes: fields with their types in declaration order, operations and statics.
#include <gtest/gtest.h>

#include "game/MissionWorld.h"
#include "platform/core/Registry.h"

using namespace platform;

namespace {

// "name: type" for each field, then "op name", then "static name: type".
std::vector<std::string> listed(const char* type) {
    // Collects the lines in a fixed order of fields, operations and statics, so one vector
    // comparison covers both the content and its order.
    std::vector<std::string> out;
    const TypeInfo* t = Registry::instance().find(type);
    // An unknown class gives an empty list, the same result as a registered class with nothing to
    // list, such as DestroyBullet. The caller therefore has to check separately that the class
    // exists.
    if (!t) return out;
    // The type is printed under its registered name, so a field that changes from a scene
    // reference to a template shows up as a difference: "player: Ref<GameObject>" against "bullet:
    // Template".
    for (const FieldInfo& f : t->fields) out.push_back(f.name + ": " + f.type->name);
    // Operations are listed by name alone. An argument, as DecreasingHealthBy takes, does not
    // appear, and a change to it would pass unnoticed here.
    for (const OpInfo& op : t->ops) out.push_back("op " + op.name);
    // Statics are kept in one list for the whole registry, not with their class, so they are
    // picked out by owner. For EnemyAI this adds "static attackNow: bool" after its one operation.
    for (const StaticInfo& s : Registry::instance().statics())
        if (s.owner == type) out.push_back("static " + s.name + ": " + s.type->name);
    return out;
}

TEST(RegistryFieldsTest, EveryClassListsItsFieldsOperationsAndStatics) {
    // Has to come before the first lookup, or the classes below would not be found.
    mission_support::MissionWorld w;  // registers the game's classes
    // One class and the complete listing expected for it.
    struct Case {
        const char* type;
        std::vector<std::string> listing;
    };
    // The comparison is exact: adding, removing, renaming, retyping or reordering a field,
    // operation or static of these classes fails the test until its entry is changed to match.
    // Scene files refer to fields by these names, so a rename here also means that scenes using
    // the old name have to change. The odd spellings, such as the capital in AnimatedCamera for
    // one class and the small letter for another, are part of the names.
    const std::vector<Case> cases = {
        {"CallingPhone",
         {"phoneCall: Ref<GameObject>", "phoneCall2: Ref<GameObject>", "previousEnemyPoint: Ref<GameObject>",
          "nextEnemyPoint: Ref<GameObject>", "AudioClipTiming: int32", "AudioClipTiming2: int32",
          "phoneCalls: vector<Ref<AudioClip>>", "mobilePhone: Ref<GameObject>", "player: Ref<GameObject>",
          "op StartCalling", "op StartCallingAgain", "op PhoneCalls1", "op DeclinePhone", "op CallingPhone2",
          "op PhoneCall2", "op DeclinePhone2", "op StartCallingAgain2"}},
        {"PhoneSetAnimator",
         {"anim: Ref<Animator>", "callAgainOption: Ref<GameObject>", "op DeclineCall", "op RingingCall",
          "op StopRinging", "op CompleteCall"}},
        {"DiscussionAnimation",
         {"canvas1: Ref<GameObject>", "canvas2: Ref<GameObject>", "mainCamera: Ref<GameObject>",
          "animatedCamera: Ref<GameObject>", "talkingTime: float", "talkingTime2: float", "oneTime: bool",
          "playerTalking: Ref<AudioClip>", "manTalking: Ref<AudioClip>", "manBag: Ref<GameObject>",
          "playerBag: Ref<GameObject>", "player: Ref<GameObject>", "previousPoint: Ref<GameObject>",
          "nextPoint: Ref<GameObject>", "lastPointActive: Ref<GameObject>", "op ManTalking",
          "op RestoreThings"}},
        {"AnimatedCamera", {"op GoBackToOriginalCamera"}},
        {"CarCameraAnimation",
         {"player: Ref<GameObject>", "blowEffect: Template", "allAudioSources: vector<Ref<AudioSource>>",
          "op GoBackToOriginalCamera"}},
        {"LastKillTarget",
         {"mainCamera: Ref<GameObject>", "canvas1: Ref<GameObject>", "canvas2: Ref<GameObject>",
          "op DeactivateMainCamera", "op ActivateMainCamera"}},
        {"CameraMovement", {"touchScreen: TouchDrag"}},
        {"EnemyAI",
         {"anim: Ref<Animator>", "player: Ref<GameObject>", "gameObjectRagd: Template", "healthBar: float",
          "damage: float", "dist: float", "op DecreasingHealth", "static attackNow: bool"}},
        {"pistolFirePolice",
         {"anim: Ref<Animator>", "bulletPoint: Ref<GameObject>", "bullet: Template",
          "playerHealth: Ref<GameObject>", "player: Ref<GameObject>", "firingBool: bool",
          "pistolFire: Ref<AudioClip>", "bloodPrefab: Template", "distance: float", "stopFire: bool",
          "op EnemyFire", "op Firing", "op AgainFire", "static startFiring: bool"}},
        {"InstantiateEnemies",
         {"points: vector<Ref<Transform>>", "enemies: vector<Template>", "randomNumberPoints: int32",
          "counterEnemies: int32", "randomEnemies: int32", "enemyInstantiation: int32",
          "levelClear: Ref<GameObject>", "op InstantiateEnemy"}},
        {"EnemiesActive",
         {"enemies: vector<Template>", "insPoints: vector<Ref<GameObject>>", "oneTime: bool"}},
        {"DestroyBullet", {}},
        {"Level14Manager",
         {"mainCamera: Ref<GameObject>", "AnimatedCamera: Ref<GameObject>", "canvas1: Ref<GameObject>",
          "distancePoint: Ref<GameObject>", "startShooting: bool", "distance: float",
          "player: Ref<GameObject>", "healthBar: Ref<GameObject>", "explosion: Template", "oneTime: bool",
          "op Restore", "static startCounting: bool"}},
        {"PlayerHealthbar",
         {"Health: float", "DecreaseHealth: float", "player: Ref<GameObject>", "playerRagd: Template",
          "oneTime: bool", "op DecreasingHealth", "op DecreasingHealthBy"}},
        {"HealthBarDisplay", {"healthBar: Ref<RectTransform>", "op HealthBarShow"}},
        {"DestroyRagdolls", {"op DestroyRagd"}},
    };
    for (const Case& c : cases) {
        // Stops the test at a class that is not registered. Without this, a missing DestroyBullet
        // would compare equal to its empty listing and pass.
        ASSERT_NE(Registry::instance().find(c.type), nullptr) << c.type;
        // A mismatch is reported under the class name and the loop goes on, so one run shows the
        // differences of the remaining classes as well.
        EXPECT_EQ(listed(c.type), c.listing) << c.type;
    }
}

}  // namespace
