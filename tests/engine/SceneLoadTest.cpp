// The scene list, scene changes (at once, at the end of the frame, in the background) and scene
// files that are refused whole.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Time.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

struct SlTicker : Behaviour {
    std::string label;
    int count = 0;
    int ticks = 0, resumes = 0, lates = 0;
    std::string loadOnUpdate;
    void update() override {
        if (!loadOnUpdate.empty()) SceneManager::loadScene(std::exchange(loadOnUpdate, ""));
    }
    void lateUpdate() override { ++lates; }
    void Tick() { ++ticks; }
    Routine wait(float s) {
        co_await waitSeconds(s);
        ++resumes;
    }
    static void reflect(Reflect<SlTicker>& r) {
        r.field("label", &SlTicker::label)
            .field("count", &SlTicker::count)
            .op("Tick", &SlTicker::Tick)
            .validate([](const SlTicker& t) -> std::optional<Invalid> {
                if (t.count < 0) return Invalid{"count", "must not be negative"};
                return std::nullopt;
            });
    }
};

struct SlTexture : Asset {};

struct SlSkin : Behaviour {
    Ref<SlTexture> texture;
    Template crate;
    Template shot;
    Ref<GameObject> crateRef;
    static void reflect(Reflect<SlSkin>& r) {
        r.field("texture", &SlSkin::texture)
            .field("crate", &SlSkin::crate)
            .field("shot", &SlSkin::shot)
            .field("crateRef", &SlSkin::crateRef);
    }
};

const std::string kRoot = sourcePath("tests/fixtures/scene_list");

std::shared_ptr<engine::Content> content() {
    auto& r = Registry::instance();
    r.component<SlTicker>("SlTicker");
    r.component<SlSkin>("SlSkin");
    r.asset<SlTexture>("SlTexture", "slTextures");
    return engine::Content::load(kRoot);
}

int linesWith(const TestWorld& w, const std::string& part) {
    int n = 0;
    for (const auto& l : w.log()) n += l.find(part) != std::string::npos;
    return n;
}

}  // namespace

TEST(SceneList, NamesAliasesAndNumbersNameTheSameScenes) {
    TestWorld w(content());
    EXPECT_EQ(SceneManager::sceneCount(), 4);
    struct Case {
        const char* name;
        int index;
    } cases[] = {{"Launch", 0}, {"Menu", 1}, {"menu", 1}, {"MainMenu", 1}, {"Level", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(w->loadSceneNow(c.name));
        EXPECT_EQ(SceneManager::activeSceneIndex(), c.index);
        EXPECT_EQ(SceneManager::activeSceneName(), w->content().scenes()[static_cast<size_t>(c.index)].name);
    }
    // "menu" loaded through the facade is the same scene as "Menu".
    SceneManager::loadScene("menu");
    w.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    SceneManager::loadScene(0);
    w.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Launch");
    ASSERT_TRUE(find("L"));
    EXPECT_EQ(find("L")->getComponent<SlTicker>()->label, "launch");
}

TEST(SceneList, AChangeTakesEffectAtTheEndOfTheFrameAndTheOldSceneGoes) {
    TestWorld w(content());
    ASSERT_FALSE(w->loadSceneNow("Launch"));
    auto* old = find("L")->getComponent<SlTicker>();
    Ref<SlTicker> ref(old);
    old->invokeRepeating(&SlTicker::Tick, 0.01f, 0.01f);
    old->startRoutine(old->wait(0.5f));
    old->loadOnUpdate = "Level";  // asked for in step 5 of the next frame
    w.frames(1);
    EXPECT_EQ(old->lates, 1);  // the rest of that frame still ran in the old scene
    EXPECT_FALSE(ref);
    EXPECT_EQ(SceneManager::activeSceneName(), "Level");
    EXPECT_EQ(SceneManager::activeSceneIndex(), 2);
    EXPECT_EQ(find("L"), nullptr);
    EXPECT_EQ(w->pendingTimedCalls(), 0u);
    w.seconds(1.0f);  // a stale call or routine of the old scene would touch freed memory here

    // Called outside a frame it waits for the end of the next one too.
    SceneManager::loadScene(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Level");
    EXPECT_TRUE(find("Player"));
    w.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_EQ(find("Player"), nullptr);

    // Unknown names and numbers: one clear line each, nothing changes.
    auto* m = find("M");
    ASSERT_TRUE(m);
    const size_t before = w.log().size();
    SceneManager::loadScene("Nowhere");
    SceneManager::loadScene(4);
    SceneManager::loadScene(-1);
    w.frames(2);
    EXPECT_EQ(w.log().size(), before + 3);
    EXPECT_EQ(linesWith(w, "loadScene: no scene \"Nowhere\" in the scene list"), 1);
    EXPECT_EQ(linesWith(w, "loadScene: no scene number 4 in the scene list (4 scenes)"), 1);
    EXPECT_EQ(linesWith(w, "loadScene: no scene number -1 in the scene list (4 scenes)"), 1);
    EXPECT_EQ(find("M"), m);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    auto op = SceneManager::loadSceneAsync("Nowhere");
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    w.frames(2);
    EXPECT_EQ(find("M"), m);
}

TEST(SceneList, LevelUsesSharedAndLocalTemplatesAndAssets) {
    TestWorld w(content());
    ASSERT_FALSE(w->loadSceneNow("Level"));
    auto* skin = find("Player")->getComponent<SlSkin>();
    ASSERT_TRUE(skin->texture);
    EXPECT_EQ(skin->texture->name(), "brick");
    ASSERT_TRUE(skin->crate);
    ASSERT_TRUE(skin->shot);
    EXPECT_EQ(find("Crate"), nullptr);  // templates are never found
    EXPECT_EQ(findWithTag("Shot"), nullptr);
    // An object made from a template: its own name and place, the template's parts, and fields
    // listed in the scene set on the copy's component.
    GameObject* box = find("Box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->tag(), "Crate");
    EXPECT_EQ(box->transform().position(), (Vector3{1, 0, 0}));
    ASSERT_EQ(box->getComponents<SlTicker>().size(), 1u);
    EXPECT_EQ(box->getComponent<SlTicker>()->label, "fromScene");
    ASSERT_TRUE(find("Box/Lid"));
    // Fields the scene does not list come from the template, not from the type's defaults.
    EXPECT_EQ(find("Box/Lid")->getComponent<SlTicker>()->label, "lid");
    GameObject& crate = instantiate(skin->crate, {0, 3, 0}, Quaternion::identity());
    EXPECT_EQ(crate.getComponent<SlTicker>()->label, "crate");
    EXPECT_EQ(crate.tag(), "Crate");
    GameObject& shot = instantiate(skin->shot);
    EXPECT_EQ(shot.getComponent<SlTicker>()->label, "shot");
    EXPECT_EQ(findAllWithTag("Crate").size(), 2u);
    EXPECT_EQ(findWithTag("Shot"), &shot);
}

TEST(SceneList, AFieldAfterASharedTemplateBuiltOnFirstUseIsReadRight) {
    // The shared template is built while its first user's fields are read, and its own fields join
    // the loader's list of fields to read; whatever that list's size, the user's later fields are
    // read right. (The list grows by doubling, so some count of fillers before makes it move.)
    auto c = content();
    for (int fillers = 0; fillers < 70; ++fillers) {
        SCOPED_TRACE(fillers);
        std::string scene = "objects:\n";
        for (int i = 0; i < fillers; ++i)
            scene += "  - {name: F" + std::to_string(i) + ", components: [SlTicker: {label: f}]}\n";
        scene +=
            "  - name: User\n    components: [SlSkin: {crate: Crate, crateRef: User/Child}]\n    children: "
            "[{name: Child}]\n";
        TestWorld w(c);
        ASSERT_EQ(w.tryLoadYaml(scene), std::nullopt);
        auto* skin = find("User")->getComponent<SlSkin>();
        ASSERT_TRUE(skin->crate);
        EXPECT_EQ(skin->crateRef.get(), find("User/Child"));
    }
}

TEST(SceneList, AnIncludedPartJoinsTheSceneAsItsOwnObjects) {
    TestWorld w(content());
    // Not in the scene list: loaded by its file.
    ASSERT_FALSE(w->loadSceneFile(kRoot + "/site.yaml"));
    GameObject* shed = find("Shed");
    GameObject* house = find("House");
    ASSERT_TRUE(shed && house && find("Fence/Post"));
    // Paths go both ways between the part's objects and the scene's.
    EXPECT_EQ(shed->getComponent<SlSkin>()->crateRef.get(), house);
    EXPECT_EQ(house->getComponent<SlSkin>()->crateRef.get(), find("Fence/Post"));
    EXPECT_EQ(find("Fence")->transform().position(), (Vector3{0, 0, 5}));
    EXPECT_FALSE(shed->isTemplate());
}

TEST(SceneList, ABackgroundLoadRisesOverFramesAndSwitchesWhenDone) {
    for (bool byNumber : {false, true}) {
        SCOPED_TRACE(byNumber);
        TestWorld w(content());
        ASSERT_FALSE(w->loadSceneNow("Menu"));
        auto* m = find("M")->getComponent<SlTicker>();
        Ref<SlTicker> ref(m);
        m->invoke("Tick", 0.01f);
        auto op = byNumber ? SceneManager::loadSceneAsync(2) : SceneManager::loadSceneAsync("Level");
        EXPECT_FALSE(op->isDone());
        EXPECT_LT(op->progress(), 1.0f);
        std::vector<float> seen;
        while (!op->isDone()) {
            EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
            EXPECT_TRUE(ref);
            EXPECT_EQ(find("Player"), nullptr);  // nothing of the new scene shows before it is done
            w.frames(1);
            seen.push_back(op->progress());
            if (!op->isDone()) EXPECT_LT(op->progress(), 1.0f);
            ASSERT_LT(seen.size(), 30u);
        }
        EXPECT_FALSE(op->failed());
        ASSERT_GE(seen.size(), 4u);
        for (size_t i = 1; i + 1 < seen.size(); ++i)
            EXPECT_GT(seen[i], seen[i - 1]) << i;  // rises each frame
        EXPECT_GT(seen.front(), 0.0f);
        EXPECT_EQ(seen.back(), 1.0f);
        EXPECT_EQ(SceneManager::activeSceneName(), "Level");
        EXPECT_FALSE(ref);
        EXPECT_TRUE(find("Player"));
        EXPECT_EQ(m == nullptr, false);
        EXPECT_EQ(w->pendingTimedCalls(), 0u);
    }
}

TEST(SceneFiles, AnErrorRefusesTheWholeFileWithItsPlace) {
    TestWorld w(content());
    ASSERT_FALSE(w->loadSceneNow("Menu"));
    auto* m = find("M")->getComponent<SlTicker>();
    m->invokeRepeating(&SlTicker::Tick, 0.1f, 0.1f);
    const size_t live = HandleTable::liveCount();
    const size_t objects = w->objects().size();

    struct Case {
        const char* file;
        const char* where;  // line:column
        const char* what;
    } cases[] = {
        {"unknown_component.yaml", "5:28", "unknown component \"NoSuchThing\""},
        {"unknown_field.yaml", "6:30", "SlTicker has no field \"colour\""},
        {"wrong_type.yaml", "6:31", "SlTicker.count: expected a whole number, got many"},
        {"wrong_shape.yaml", "3:15", "position"},
        {"bad_path.yaml", "7:28", "SlSkin.crateRef: no object at path \"Good/Kid\""},
        {"unknown_template.yaml", "6:25", "SlSkin.crate: unknown template \"Barrel\""},
        {"unknown_asset.yaml", "6:27", "SlSkin.texture: no asset \"marble\" of type SlTexture"},
        {"syntax.yaml", "", ""},
        {"refused_value.yaml", "6:41", "SlTicker.count: must not be negative"},
        {"bad_template_inside.yaml", "6:20", "SlTicker has no field \"nothing\""},
        {"unknown_part.yaml", "3:14", "include: unknown scene part \"Nowhere\""},
        {"include_with_keys.yaml", "3:5", "include: an include entry has no other keys"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = kRoot + "/broken/" + c.file;
        auto err = w->loadSceneFile(path);
        ASSERT_TRUE(err);
        // "file:line:column: what"
        const std::string prefix = path + ":" + c.where;
        EXPECT_EQ(err->rfind(prefix, 0), 0u) << *err;
        EXPECT_NE(err->find(c.what), std::string::npos) << *err;
        if (std::string(c.file) == "syntax.yaml") {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>((*err)[path.size() + 1]))) << *err;
        }
        EXPECT_EQ(err->find('\n'), std::string::npos) << *err;  // one line
        EXPECT_EQ(HandleTable::liveCount(), live);
        EXPECT_EQ(w->objects().size(), objects);
        EXPECT_EQ(find("Good"), nullptr);
        EXPECT_EQ(find("Bad"), nullptr);
        EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    }
    // The old scene kept running all along.
    w.seconds(0.55f);
    EXPECT_EQ(m->ticks, 5);

    // Through the scene list: at the end of the frame, and in the background.
    SceneManager::loadScene("Broken");
    w.frames(1);
    EXPECT_EQ(linesWith(w, "loadScene: \"Broken\" refused: "), 1);
    EXPECT_EQ(linesWith(w, "/scenes/Broken.yaml:6:27: SlSkin.texture: no asset \"marble\""), 1)
        << w.log().back();
    auto op = SceneManager::loadSceneAsync("Broken");
    for (int i = 0; i < 10 && !op->isDone(); ++i) w.frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_NE(op->error().find("no asset \"marble\""), std::string::npos) << op->error();
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_EQ(find("Half"), nullptr);
    EXPECT_EQ(HandleTable::liveCount(), live);
    const int ticks = m->ticks;
    w.seconds(0.3f);
    EXPECT_GE(m->ticks, ticks + 2);
}

TEST(SceneFiles, ContentPathsStayInsideTheContentFolder) {
    content();
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.file("game/scenes"));
    std::ofstream(dir.file("outside.yaml")) << "objects: []\n";
    struct Case {
        const char* list;
    } cases[] = {{"scenes:\n  - {name: Out, file: ../outside.yaml}\n"},
                 {"scenes:\n  - {name: Abs, file: /etc/hostname}\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        std::ofstream(dir.file("game/scenes.yaml")) << c.list;
        try {
            engine::Content::load(dir.file("game"));
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("scenes.yaml:2:"), std::string::npos) << e.what();
        }
    }
    // A template name that would leave the templates folder is just an unknown template.
    TestWorld w(content());
    auto err = w.tryLoadYaml("objects:\n  - name: A\n    template: ../scenes/Menu\n", "t.yaml");
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("t.yaml:3:15: unknown template \"../scenes/Menu\""), std::string::npos) << *err;
}

namespace {
// Leaves something behind when it goes.
struct SlLitterer : Behaviour {
    void onDestroy() override { GameObject::create("Litter"); }
};
}  // namespace

TEST(SceneList, ObjectsMadeWhileASceneGoesDoNotSurviveIt) {
    auto c = content();
    Registry::instance().component<SlLitterer>("SlLitterer");
    TestWorld w(c);
    ASSERT_FALSE(w->loadSceneNow("Menu"));
    find("M")->addComponent<SlLitterer>();
    const size_t live = HandleTable::liveCount();
    SceneManager::loadScene("Launch");
    w.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Launch");
    EXPECT_EQ(find("M"), nullptr);
    EXPECT_EQ(find("Litter"), nullptr);  // made by the old scene's onDestroy
    for (GameObject* o : w->objects()) EXPECT_NE(o->name(), "Litter");
    EXPECT_LE(HandleTable::liveCount(), live);
}

namespace {
std::vector<std::string>& goneLog() {
    static std::vector<std::string> g;
    return g;
}
// On its way out it destroys its partner, which is going anyway.
struct SlPair : Behaviour {
    Ref<GameObject> partner;
    void onDisable() override { goneLog().push_back(gameObject().name() + ".onDisable"); }
    void onDestroy() override {
        goneLog().push_back(gameObject().name() + ".onDestroy");
        if (partner) destroy(*partner);
    }
    static void reflect(Reflect<SlPair>& r) { r.field("partner", &SlPair::partner); }
};
}  // namespace

TEST(SceneList, EveryOldBehaviourGetsOnDisableAndOnDestroyOnce) {
    auto c = content();
    Registry::instance().component<SlPair>("SlPair");
    TestWorld w(c);
    w.loadYaml(R"(
objects:
  - name: P
    components: [{SlPair: {partner: Q}}]
    children:
      - name: Kid
        components: [SlPair]
  - name: Q
    components: [{SlPair: {partner: P}}]
  - name: Off
    active: false
    components: [SlPair]
)");
    goneLog().clear();
    SceneManager::loadScene("Menu");
    w.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_EQ(goneLog(),
              (std::vector<std::string>{"P.onDisable", "Kid.onDisable", "P.onDestroy", "Kid.onDestroy",
                                        "Q.onDisable", "Q.onDestroy"}));  // Off never woke
    EXPECT_EQ(w->objects().size(), 1u);
    EXPECT_EQ(find("P"), nullptr);
}
