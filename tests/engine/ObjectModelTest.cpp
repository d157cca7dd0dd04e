// The object model: refs, look-ups, activation, destroys, copies and the transform hierarchy.
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

// Notes its lifecycle hooks as "Object.hook".
struct OmLife : Behaviour {
    int updates = 0;
    void note(const char* h) { events().push_back(gameObject().name() + "." + h); }
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override { ++updates; }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
};

// Uses `target` in the hook named by `failIn`; counts how far each hook got.
struct OmNeedy : Behaviour {
    Ref<GameObject> target;
    std::string failIn;
    int before = 0, after = 0;
    void use(const char* hook) {
        if (failIn != hook) return;
        ++before;
        target->name();  // throws MissingReference while target is empty
        ++after;
    }
    void start() override { use("start"); }
    void fixedUpdate() override { use("fixedUpdate"); }
    void update() override { use("update"); }
    void lateUpdate() override { use("lateUpdate"); }
    void Later() { use("Later"); }
    static void reflect(Reflect<OmNeedy>& r) {
        r.field("target", &OmNeedy::target).field("failIn", &OmNeedy::failIn).op("Later", &OmNeedy::Later);
    }
};

struct OmCount : Behaviour {
    int starts = 0, fixed = 0, updates = 0, lates = 0;
    void start() override { ++starts; }
    void fixedUpdate() override { ++fixed; }
    void update() override { ++updates; }
    void lateUpdate() override { ++lates; }
};

struct OmPart : Component {
    int value = 0;
    static void reflect(Reflect<OmPart>& r) { r.field("value", &OmPart::value); }
};

struct OmLinks : Behaviour {
    Ref<GameObject> child;
    Ref<OmPart> childPart;
    Ref<OmLinks> self;
    Ref<GameObject> outside;
    std::vector<Ref<GameObject>> many;
    int number = 0;
    static void reflect(Reflect<OmLinks>& r) {
        r.field("child", &OmLinks::child)
            .field("childPart", &OmLinks::childPart)
            .field("self", &OmLinks::self)
            .field("outside", &OmLinks::outside)
            .field("many", &OmLinks::many)
            .field("number", &OmLinks::number);
    }
};

void registerObjectModelTypes() {
    auto& r = Registry::instance();
    r.component<OmLife>("OmLife");
    r.component<OmNeedy>("OmNeedy");
    r.component<OmCount>("OmCount");
    r.component<OmPart>("OmPart");
    r.component<OmLinks>("OmLinks");
}

int linesWith(const TestWorld& w, const std::string& part) {
    int n = 0;
    for (const auto& l : w.log()) n += l.find(part) != std::string::npos;
    return n;
}

}  // namespace

TEST(MissingReference, StopsOnlyTheStepThatUsesIt) {
    registerObjectModelTypes();
    for (const char* hook : {"start", "fixedUpdate", "update", "lateUpdate", "Later"}) {
        SCOPED_TRACE(hook);
        TestWorld w;
        GameObject& parent = w.object("Rig");
        GameObject& o = w.object("Needy");
        o.transform().setParent(&parent.transform());
        auto& first = w.object("First").addComponent<OmCount>();
        auto& needy = o.addComponent<OmNeedy>();
        auto& last = w.object("Last").addComponent<OmCount>();
        needy.failIn = hook;
        needy.invokeRepeating(&OmNeedy::Later, 0.0f, 0.02f);
        w->setFixedDeltaTime(1.0f / 60.0f - 1e-6f);
        w.frames(3);
        const int runs = std::string(hook) == "start" ? 1 : 3;
        EXPECT_EQ(needy.before, runs);
        EXPECT_EQ(needy.after, 0);
        // One line per failed step, naming the object's path, the component and the hook.
        // A timed call scheduled by member pointer is reported as "invoke".
        const std::string shown = std::string(hook) == "Later" ? "invoke" : hook;
        EXPECT_EQ(linesWith(w, "Rig/Needy: OmNeedy." + shown + ": missing reference: GameObject"), runs)
            << (w.log().empty() ? "" : w.log().back());
        EXPECT_EQ(w.log().size(), static_cast<size_t>(runs));
        // Everything else of those frames ran.
        for (OmCount* c : {&first, &last}) {
            EXPECT_EQ(c->starts, 1);
            EXPECT_EQ(c->fixed, 3);
            EXPECT_EQ(c->updates, 3);
            EXPECT_EQ(c->lates, 3);
        }
        EXPECT_TRUE(needy.isInvoking(&OmNeedy::Later));  // a failing timed call keeps repeating
        needy.target = &w.object("Target");
        w.frames(1);
        if (std::string(hook) != "start") {
            EXPECT_EQ(needy.after, 1);
        }
    }
}

TEST(Refs, EmptyOnlyAfterTheEndOfTheFrameOfTheirDestroy) {
    registerObjectModelTypes();
    TestWorld w;
    Ref<GameObject> never;
    EXPECT_FALSE(never);
    EXPECT_FALSE(never.assigned());
    EXPECT_THROW(*never, MissingReference);

    GameObject& parent = w.object("Parent");
    GameObject& child = w.object("Child");
    child.transform().setParent(&parent.transform());
    auto& part = child.addComponent<OmPart>();
    auto& life = parent.addComponent<OmLife>();
    Ref<GameObject> rp(parent), rc(child);
    Ref<OmPart> rpart(part);
    Ref<Component> asBase(rpart);  // a ref to a base type of the target
    Ref<OmLife> rlife(life);
    EXPECT_EQ(rpart.get(), &part);
    EXPECT_EQ(asBase.get(), &part);
    EXPECT_TRUE(rp == &parent);

    // A component alone.
    destroy(part);
    EXPECT_TRUE(rpart);
    EXPECT_EQ(child.getComponent<OmPart>(), &part);
    w.frames(1);
    EXPECT_FALSE(rpart);
    EXPECT_FALSE(asBase);
    EXPECT_TRUE(rpart.assigned());
    EXPECT_EQ(child.getComponent<OmPart>(), nullptr);
    EXPECT_TRUE(rc);

    // An object takes its children and their components with it.
    events().clear();
    destroy(parent);
    EXPECT_TRUE(rp && rc && rlife);
    EXPECT_EQ(find("Parent"), &parent);  // still there until the end of the frame
    w.frames(1);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rlife);
    EXPECT_EQ(find("Child"), nullptr);
    EXPECT_EQ(events(), (std::vector<std::string>{"Parent.onDisable", "Parent.onDestroy"}));
    try {
        rlife->updates = 1;
        FAIL() << "no throw";
    } catch (const MissingReference& e) {
        EXPECT_NE(std::string(e.what()).find("OmLife"), std::string::npos) << e.what();
    }

    // A new object in the freed slot is not what an old ref pointed at.
    for (int i = 0; i < 50; ++i) w.object("New").addComponent<OmLife>();
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rlife);
    EXPECT_FALSE(rpart);
    // Destroying twice, or destroying a destroyed target, is harmless.
    GameObject& twice = w.object("Twice");
    destroy(twice);
    destroy(twice);
    w.frames(1);
    EXPECT_EQ(find("Twice"), nullptr);
}

TEST(Lookups, ActiveOnlyInCreationOrderAndIndexedByCurrentNameAndTag) {
    registerObjectModelTypes();
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Enemy
    tag: Foe
  - name: Canvas
    children:
      - name: Pause
        children:
          - name: Resume
      - name: Hidden
        active: false
        children:
          - name: Inner
            tag: Foe
  - name: Enemy
    tag: Foe
    components: [OmPart]
  - name: Sleeper
    active: false
    components: [OmPart]
)");
    GameObject* first = find("Enemy");
    ASSERT_TRUE(first);
    EXPECT_EQ(findWithTag("Foe"), first);
    auto foes = findAllWithTag("Foe");
    ASSERT_EQ(foes.size(), 2u);  // not the inactive Inner
    EXPECT_EQ(foes[0], first);
    EXPECT_NE(foes[1], first);
    EXPECT_TRUE(foes[1]->getComponent<OmPart>());                            // the third root
    EXPECT_EQ(findObjectOfType<OmPart>(), foes[1]->getComponent<OmPart>());  // Sleeper's is inactive

    // Paths from the scene root.
    ASSERT_TRUE(find("Canvas/Pause/Resume"));
    EXPECT_EQ(find("Canvas/Pause/Resume")->name(), "Resume");
    EXPECT_EQ(find("Canvas/Hidden"), nullptr);  // inactive
    EXPECT_EQ(find("Canvas/Hidden/Inner"), nullptr);
    EXPECT_EQ(find("Canvas/Nope"), nullptr);
    EXPECT_EQ(find("Pause/Resume"), nullptr);  // not a root
    EXPECT_EQ(find("Resume"), find("Canvas/Pause/Resume"));

    // Deactivating the first makes the next one the answer; reactivating restores creation order.
    first->setActive(false);
    EXPECT_EQ(find("Enemy"), foes[1]);
    EXPECT_EQ(findWithTag("Foe"), foes[1]);
    w->resolvePath("Canvas/Hidden")->setActive(true);
    EXPECT_EQ(findAllWithTag("Foe").size(), 2u);  // Inner and the second Enemy
    EXPECT_EQ(findAllWithTag("Foe")[0]->name(), "Inner");
    first->setActive(true);
    EXPECT_EQ(findAllWithTag("Foe")[0], first);

    // Renames and retags at run time.
    first->setTag("Friend");
    first->setName("Ally");
    EXPECT_EQ(findWithTag("Friend"), first);
    EXPECT_EQ(find("Ally"), first);
    EXPECT_EQ(find("Enemy"), foes[1]);
    EXPECT_EQ(findAllWithTag("Foe").size(), 2u);
    EXPECT_TRUE(first->compareTag("Friend"));
    foes[1]->setTag("Friend");
    auto friends = findAllWithTag("Friend");
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0], first);  // creation order, not retag order
    GameObject& late = w.object("Ally");
    late.setTag("Friend");
    EXPECT_EQ(findAllWithTag("Friend").back(), &late);
    EXPECT_EQ(find("Ally"), first);
    EXPECT_EQ(findWithTag("Nobody"), nullptr);
    EXPECT_TRUE(findAllWithTag("Nobody").empty());

    // Destroyed objects leave the indices at the end of the frame.
    destroy(*first);
    w.frames(1);
    EXPECT_EQ(find("Ally"), &late);
    EXPECT_EQ(findAllWithTag("Friend").size(), 2u);
}

TEST(Lookups, AllComponentsOfATypeAndTaggedCountsLeaveOutWhatIsGoing) {
    registerObjectModelTypes();
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: A
    tag: Foe
    components: [OmPart]
    children:
      - name: Child
        tag: Foe
        components: [OmPart]
  - name: Off
    tag: Foe
    active: false
    components: [OmPart]
  - name: B
    tag: Foe
    components: [OmPart]
)");
    auto parts = findObjectsOfType<OmPart>();
    ASSERT_EQ(parts.size(), 3u);  // not the inactive one, in creation order
    EXPECT_EQ(parts[0]->gameObject().name(), "A");
    EXPECT_EQ(parts[1]->gameObject().name(), "Child");
    EXPECT_EQ(parts[2]->gameObject().name(), "B");
    EXPECT_EQ(countWithTag("Foe"), 3u);
    EXPECT_EQ(countWithTag("Nobody"), 0u);

    // An object whose removal was asked for no longer counts, nor do its children, although the
    // look-ups still find them until the end of the frame.
    destroy(*find("A"));
    EXPECT_EQ(countWithTag("Foe"), 1u);
    EXPECT_EQ(findAllWithTag("Foe").size(), 3u);
    EXPECT_EQ(findObjectsOfType<OmPart>().size(), 1u);
    w.frames(1);
    EXPECT_EQ(countWithTag("Foe"), 1u);
    EXPECT_EQ(findObjectsOfType<OmPart>().size(), 1u);
}

// anyObjectOfType asks what findObjectsOfType would list, without the list: the inactive object
// and the one whose removal was asked for are not among what it tests.
TEST(Lookups, AnyComponentOfATypeSeesWhatTheListWouldHold) {
    registerObjectModelTypes();
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: A
    components: [OmPart: {value: 1}]
  - name: Off
    active: false
    components: [OmPart: {value: 2}]
  - name: B
    components: [OmPart: {value: 3}]
)");
    struct Case {
        int value;
        bool beforeDestroy, afterDestroy;
    };
    const Case cases[] = {{1, true, true}, {2, false, false}, {3, true, false}, {4, false, false}};
    auto any = [](int v) { return anyObjectOfType<OmPart>([v](const OmPart& p) { return p.value == v; }); };
    for (const Case& c : cases) EXPECT_EQ(any(c.value), c.beforeDestroy) << "value " << c.value;
    destroy(*find("B"));
    for (const Case& c : cases) EXPECT_EQ(any(c.value), c.afterDestroy) << "value " << c.value << " after";
    w.world().resolvePath("Off")->setActive(true);
    EXPECT_TRUE(any(2));
    // The list form into a kept list holds what the returned list holds, in the same order.
    std::vector<Component*> kept{nullptr, nullptr, nullptr, nullptr};
    w.world().findObjectsOfType(&isOfType<OmPart>, kept);
    EXPECT_EQ(kept, w.world().findObjectsOfType(&isOfType<OmPart>));
    EXPECT_EQ(kept.size(), 2u);  // A and Off: B is going
    int tested = 0;
    anyObjectOfType<OmPart>([&](const OmPart&) { return ++tested == 1; });
    EXPECT_EQ(tested, 1);  // stops at the first that passes
}

TEST(Activation, AwakeOnceAndEnableDisablePairs) {
    registerObjectModelTypes();
    TestWorld w;
    events().clear();
    GameObject& root = w.object("Root");
    GameObject& kid = w.object("Kid");
    kid.transform().setParent(&root.transform());
    root.setActive(false);
    EXPECT_FALSE(kid.activeInHierarchy());
    EXPECT_TRUE(kid.activeSelf());
    auto& rootLife = root.addComponent<OmLife>();
    auto& kidLife = kid.addComponent<OmLife>();
    w.frames(2);
    EXPECT_TRUE(events().empty());  // an inactive object's components wait, not even awake
    EXPECT_EQ(kidLife.updates, 0);

    root.setActive(true);
    EXPECT_EQ(events(),
              (std::vector<std::string>{"Root.awake", "Root.onEnable", "Kid.awake", "Kid.onEnable"}));
    events().clear();
    w.frames(1);
    EXPECT_EQ(events(), (std::vector<std::string>{"Root.start", "Kid.start"}));
    EXPECT_EQ(kidLife.updates, 1);
    events().clear();

    struct Step {
        std::function<void()> act;
        std::vector<std::string> expect;
    } steps[] = {
        {[&] { root.setActive(false); }, {"Root.onDisable", "Kid.onDisable"}},
        {[&] { root.setActive(false); }, {}},  // no change, no hooks
        {[&] { kid.setActive(false); }, {}},   // already inactive through its parent
        {[&] { root.setActive(true); }, {"Root.onEnable"}},
        {[&] { kid.setActive(true); }, {"Kid.onEnable"}},
        {[&] { kidLife.setEnabled(false); }, {"Kid.onDisable"}},
        {[&] { root.setActive(false); }, {"Root.onDisable"}},  // a disabled behaviour gets no onDisable
        {[&] { kidLife.setEnabled(true); }, {}},               // enabled under an inactive parent: waits
        {[&] { root.setActive(true); }, {"Root.onEnable", "Kid.onEnable"}},
        {[&] { rootLife.setEnabled(false); }, {"Root.onDisable"}},
        {[&] { rootLife.setEnabled(true); }, {"Root.onEnable"}},
        {[&] { kid.transform().setParent(nullptr); }, {}},
        {[&] { root.setActive(false); }, {"Root.onDisable"}},  // no longer its child
        {[&] { kid.transform().setParent(&root.transform()); },
         {"Kid.onDisable"}},  // into an inactive parent
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i].act();
        EXPECT_EQ(events(), steps[i].expect);
        events().clear();
    }
    const int updates = kidLife.updates;
    w.frames(3);
    EXPECT_EQ(kidLife.updates, updates);  // nothing inactive runs
    root.setActive(true);
    w.frames(2);
    EXPECT_EQ(kidLife.updates, updates + 2);
    EXPECT_EQ(std::count(events().begin(), events().end(), "Kid.awake"), 0);
    EXPECT_EQ(std::count(events().begin(), events().end(), "Kid.start"), 0);

    // A behaviour disabled before it ever ran starts when it is first enabled.
    events().clear();
    GameObject& late = w.object("Late");
    auto& lateLife = late.addComponent<OmLife>();
    lateLife.setEnabled(false);
    w.frames(2);
    EXPECT_EQ(events(), (std::vector<std::string>{"Late.awake", "Late.onEnable", "Late.onDisable"}));
    events().clear();
    lateLife.setEnabled(true);
    w.frames(1);
    EXPECT_EQ(events(), (std::vector<std::string>{"Late.onEnable", "Late.start"}));
    EXPECT_EQ(lateLife.updates, 1);
}

TEST(Instantiate, CopiesTheHierarchyAndRemapsRefsInsideIt) {
    registerObjectModelTypes();
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Outside
  - name: Car
    tag: Racer
    layer: 3
    position: [1, 2, 3]
    rotation: [0, 90, 0]
    scale: [2, 2, 2]
    components:
      - OmLinks: {child: Car/Wheel, childPart: Car/Wheel, self: Car, outside: Outside, many: [Car/Wheel, Outside], number: 7}
      - OmLife: {enabled: false}
    children:
      - name: Wheel
        position: [0, 0, 1]
        components: [{OmPart: {value: 4}}]
      - name: Spare
        active: false
        tag: Tyre
        components: [OmLife]
)");
    GameObject& car = *find("Car");
    auto* links = car.getComponent<OmLinks>();
    events().clear();
    GameObject& copy = instantiate(car, Vector3{10, 0, 0}, Quaternion::identity());
    // Active components of the copy wake at once; the inactive child and the disabled one wait.
    EXPECT_EQ(events(), std::vector<std::string>{"Car.awake"});

    ASSERT_EQ(copy.transform().childCount(), 2u);
    GameObject& wheel = copy.transform().child(0).gameObject();
    GameObject& spare = copy.transform().child(1).gameObject();
    auto* cl = copy.getComponent<OmLinks>();
    ASSERT_TRUE(cl);
    EXPECT_NE(cl, links);
    EXPECT_EQ(cl->child.get(), &wheel);
    EXPECT_EQ(cl->childPart.get(), wheel.getComponent<OmPart>());
    EXPECT_EQ(cl->self.get(), cl);
    EXPECT_EQ(cl->outside.get(), find("Outside"));
    ASSERT_EQ(cl->many.size(), 2u);
    EXPECT_EQ(cl->many[0].get(), &wheel);
    EXPECT_EQ(cl->many[1].get(), find("Outside"));
    EXPECT_EQ(cl->number, 7);
    EXPECT_EQ(links->child.get(), &car.transform().child(0).gameObject());  // the original is untouched
    EXPECT_EQ(wheel.getComponent<OmPart>()->value, 4);
    EXPECT_FALSE(copy.getComponent<OmLife>()->enabled());

    EXPECT_EQ(copy.tag(), "Racer");
    EXPECT_EQ(copy.layer(), 3);
    EXPECT_EQ(spare.tag(), "Tyre");
    EXPECT_FALSE(spare.activeSelf());
    EXPECT_TRUE(wheel.activeInHierarchy());
    EXPECT_EQ(copy.transform().position(), (Vector3{10, 0, 0}));
    EXPECT_EQ(copy.transform().localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(wheel.transform().localPosition(), (Vector3{0, 0, 1}));
    EXPECT_NEAR((wheel.transform().position() - Vector3{10, 0, 2}).magnitude(), 0.0f,
                1e-4);  // scale 2, no turn
    EXPECT_NEAR((car.transform().child(0).position() - Vector3{3, 2, 3}).magnitude(), 0.0f,
                1e-4);  // 90 degrees yaw
    EXPECT_EQ(findAllWithTag("Racer").size(), 2u);
    EXPECT_EQ(findAllWithTag("Racer")[1], &copy);

    // Under a parent the copy keeps its local values.
    GameObject& holder = w.object("Holder");
    holder.transform().setLocalPosition({0, 5, 0});
    GameObject& sub = instantiate(wheel, &holder.transform());
    EXPECT_EQ(&sub.transform().parent()->gameObject(), &holder);
    EXPECT_NEAR((sub.transform().position() - Vector3{0, 5, 1}).magnitude(), 0.0f, 1e-5);
    EXPECT_EQ(find("Holder/Wheel"), &sub);

    // Copies of copies stay independent; destroying the original leaves the copy whole.
    GameObject& copy2 = instantiate(copy);
    destroy(car);
    w.frames(1);
    EXPECT_TRUE(cl->child);
    EXPECT_EQ(copy2.getComponent<OmLinks>()->child.get(), &copy2.transform().child(0).gameObject());
    EXPECT_EQ(copy2.getComponent<OmLinks>()->outside.get(), find("Outside"));
}

TEST(Instantiate, SceneTemplatesAreNeverFoundAndCopyLikeObjects) {
    registerObjectModelTypes();
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Spawner
templates:
  - name: Bullet
    tag: Shot
    components: [{OmLinks: {child: Bullet/Trail, self: Bullet}}, OmLife]
    children:
      - name: Trail
        components: [{OmPart: {value: 9}}]
)");
    const Template* tpl = w->findTemplate("Bullet");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(find("Bullet"), nullptr);
    EXPECT_EQ(findWithTag("Shot"), nullptr);
    EXPECT_EQ(findObjectOfType<OmPart>(), nullptr);
    w.frames(2);
    EXPECT_TRUE(events().empty() ||
                std::find(events().begin(), events().end(), "Bullet.awake") == events().end());
    events().clear();
    GameObject& a = instantiate(*tpl, {0, 0, 5}, Quaternion::identity());
    GameObject& b = instantiate(*tpl);
    EXPECT_EQ(events(), (std::vector<std::string>{"Bullet.awake", "Bullet.onEnable", "Bullet.awake",
                                                  "Bullet.onEnable"}));
    EXPECT_FALSE(a.isTemplate());
    EXPECT_EQ(a.getComponent<OmLinks>()->child.get(), &a.transform().child(0).gameObject());
    EXPECT_EQ(b.getComponent<OmLinks>()->child.get(), &b.transform().child(0).gameObject());
    EXPECT_EQ(b.getComponent<OmLinks>()->self.get(), b.getComponent<OmLinks>());
    EXPECT_EQ(a.transform().child(0).gameObject().getComponent<OmPart>()->value, 9);
    EXPECT_EQ(findAllWithTag("Shot").size(), 2u);
    // The template itself cannot be destroyed.
    destroy(*tpl->root);
    w.frames(1);
    EXPECT_TRUE(tpl->root);
    EXPECT_TRUE(w.logged("destroy: templates cannot be destroyed"));
}

TEST(TransformHierarchy, ParentsComposeAndReparentingKeepsWhatItSays) {
    registerObjectModelTypes();
    TestWorld w;
    GameObject& a = w.object("A");
    GameObject& b = w.object("B");
    GameObject& c = w.object("C");
    a.transform().setPosition({10, 0, 0});
    a.transform().setEulerAngles({0, 90, 0});
    b.transform().setPosition({0, 0, 1});

    b.transform().setParent(&a.transform());  // keeps its world place
    EXPECT_NEAR((b.transform().position() - Vector3{0, 0, 1}).magnitude(), 0.0f, 1e-4);
    EXPECT_EQ(&b.transform().root(), &a.transform());
    c.transform().setParent(&b.transform(), false);  // keeps its local values
    EXPECT_EQ(c.transform().localPosition(), Vector3{});
    EXPECT_NEAR((c.transform().position() - Vector3{0, 0, 1}).magnitude(), 0.0f, 1e-4);
    c.transform().setLocalPosition({0, 0, 1});  // B kept its world rotation (none)
    EXPECT_NEAR((c.transform().position() - Vector3{0, 0, 2}).magnitude(), 0.0f, 1e-4);
    EXPECT_EQ(&c.transform().root(), &a.transform());
    EXPECT_TRUE(c.transform().isChildOf(a.transform()));
    EXPECT_EQ(find("A/B/C"), &c);
    EXPECT_EQ(c.path(), "A/B/C");
    EXPECT_EQ(a.transform().find("B/C"), &c.transform());

    // A parent cannot move under its own child.
    a.transform().setParent(&c.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_TRUE(w.logged("A: setParent: refused, the new parent is inside the object"));

    // Back to the root: world values stay.
    const Vector3 before = c.transform().position();
    c.transform().setParent(nullptr);
    EXPECT_NEAR((c.transform().position() - before).magnitude(), 0.0f, 1e-4);
    EXPECT_EQ(b.transform().childCount(), 0u);
    EXPECT_EQ(find("C"), &c);
    EXPECT_EQ(find("A/B/C"), nullptr);

    // Reparenting keeps the world scale too (under a scaled parent, and back to the root).
    GameObject& big = w.object("Big");
    big.transform().setLocalScale({2, 4, 1});
    GameObject& e = w.object("E");
    e.transform().setLocalScale({1, 2, 3});
    e.transform().setParent(&big.transform());
    EXPECT_EQ(e.transform().lossyScale(), (Vector3{1, 2, 3}));
    EXPECT_EQ(e.transform().localScale(), (Vector3{0.5f, 0.5f, 3}));
    e.transform().setParent(nullptr);
    EXPECT_EQ(e.transform().localScale(), (Vector3{1, 2, 3}));
    e.transform().setParent(&big.transform(), false);  // local values kept: twice as wide
    EXPECT_EQ(e.transform().lossyScale(), (Vector3{2, 8, 3}));

    // Children come in the order they were added; getComponentInParent / InChildren walk them.
    GameObject& d = w.object("D");
    d.transform().setParent(&a.transform(), false);
    d.transform().setLocalPosition({0, 0, 1});  // one forward in A's frame, turned 90 degrees: +x
    EXPECT_NEAR((d.transform().position() - Vector3{11, 0, 0}).magnitude(), 0.0f, 1e-4);
    EXPECT_NEAR((d.transform().forward() - Vector3{1, 0, 0}).magnitude(), 0.0f, 1e-4);
    auto& part = d.addComponent<OmPart>();
    ASSERT_EQ(a.transform().childCount(), 2u);
    EXPECT_EQ(&a.transform().child(1), &d.transform());
    EXPECT_EQ(a.getComponentInChildren<OmPart>(), &part);
    EXPECT_EQ(d.getComponentInParent<OmPart>(), &part);
    EXPECT_EQ(b.getComponentInParent<OmPart>(), nullptr);
    d.setActive(false);
    EXPECT_EQ(a.getComponentInChildren<OmPart>(), nullptr);
    EXPECT_EQ(a.getComponentInChildren<OmPart>(true), &part);
}

// The change list: each changed object once until taken (only while the world tracks them), with
// every way of changing a pose; and watch counts that follow an object to its new parent.
TEST(Hierarchy, PoseChangesAreListedOnceUntilTakenAndWatchersFollowTheirObject) {
    TestWorld w;
    GameObject& a = GameObject::create("A");
    GameObject& b = GameObject::create("B");
    GameObject& c = GameObject::create("C");
    auto& rt = *Runtime::current();
    std::vector<Transform*> taken;
    rt.takePoseChanges(taken);
    const bool tracking = rt.tracksPoseChanges();
    rt.trackPoseChanges(false);
    a.transform().setPosition({1, 0, 0});
    rt.takePoseChanges(taken);
    EXPECT_TRUE(taken.empty());
    rt.trackPoseChanges(true);
    struct Case {
        const char* what;
        void (*change)(Transform& t, Transform& other);
    };
    const Case cases[] = {
        {"setPosition",
         [](Transform& t, Transform&) {
             t.setPosition({2, 0, 0});
         }},
        {"setLocalPosition",
         [](Transform& t, Transform&) {
             t.setLocalPosition({3, 0, 0});
         }},
        {"setRotation",
         [](Transform& t, Transform&) {
             t.setRotation(Quaternion::euler({0, 30, 0}));
         }},
        {"setLocalRotation",
         [](Transform& t, Transform&) {
             t.setLocalRotation(Quaternion::euler({0, 40, 0}));
         }},
        {"setLocalEulerAngles",
         [](Transform& t, Transform&) {
             t.setLocalEulerAngles({0, 50, 0});
         }},
        {"setLocalScale",
         [](Transform& t, Transform&) {
             t.setLocalScale({2, 2, 2});
         }},
        {"rotate in place",
         [](Transform& t, Transform&) {
             t.rotate({0, 10, 0});
         }},
        {"rotate about an axis",
         [](Transform& t, Transform&) {
             t.rotate({0, 1, 0}, 10.0f);
         }},
        {"translate",
         [](Transform& t, Transform&) {
             t.translate({0, 1, 0});
         }},
        {"lookAt",
         [](Transform& t, Transform&) {
             t.lookAt(Vector3{5, 5, 5});
         }},
        {"setParent", [](Transform& t, Transform& o) { t.setParent(&o, false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.change(c.transform(), b.transform());
        k.change(c.transform(), b.transform());  // twice: listed once
        rt.takePoseChanges(taken);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0], &c.transform());
        rt.takePoseChanges(taken);
        EXPECT_TRUE(taken.empty());
        c.transform().setParent(nullptr);
        rt.takePoseChanges(taken);
    }
    // Watchers count up the chain and move with the object.
    c.transform().setParent(&b.transform());
    c.transform().watchPose();
    EXPECT_TRUE(b.transform().poseWatched());
    EXPECT_FALSE(a.transform().poseWatched());
    b.transform().setParent(&a.transform());
    EXPECT_TRUE(a.transform().poseWatched());
    c.transform().setParent(&a.transform());
    EXPECT_FALSE(b.transform().poseWatched());
    EXPECT_TRUE(a.transform().poseWatched());
    c.transform().unwatchPose();
    EXPECT_FALSE(a.transform().poseWatched());
    EXPECT_FALSE(c.transform().poseWatched());
    // An object moved and destroyed late in a frame drops off the list (taken after that frame).
    struct OmMoveAndGo : Behaviour {
        void lateUpdate() override {
            transform().setPosition({9, 9, 9});
            destroy(gameObject());
        }
    };
    Registry::instance().component<OmMoveAndGo>("OmMoveAndGo");
    GameObject& d = GameObject::create("D");
    d.addComponent<OmMoveAndGo>();
    rt.takePoseChanges(taken);
    w.frames(1);
    rt.takePoseChanges(taken);
    for (Transform* t : taken) ADD_FAILURE() << "listed: " << t->gameObject().name();
    rt.trackPoseChanges(tracking);
}
