/*
 * Loads small YAML scenes in which a button component's event is bound to operations on another
 * object, then fires the event or checks why the load was refused. The target component writes
 * what was called to the world's log, so the assertions compare log lines and their order. The
 * component types have to be registered before a scene that names them is loaded, so each test
 * does that first.
 */
#include <gtest/gtest.h>

#include "platform/core/Event.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {
struct EvtButton : Behaviour {
    Event onClick;
    static void reflect(Reflect<EvtButton>& r) { r.field("onClick", &EvtButton::onClick); }
};
struct EvtTarget : Behaviour {
    std::vector<std::string>* seen = nullptr;
    void Open() { log(gameObject().name() + " Open"); }
    void Pick(int n) { log(gameObject().name() + " Pick " + std::to_string(n)); }
    void Boom() { throw std::runtime_error("boom"); }
    // Two parameters are more than a binding can pass, so this operation can be registered but not
    // bound; the load-time cases use it to provoke that error.
    void Aim(int who, float seconds) { log("Aim " + std::to_string(who) + " " + std::to_string(seconds)); }
    static void reflect(Reflect<EvtTarget>& r) {
        r.op("Open", &EvtTarget::Open)
            .op("Pick", &EvtTarget::Pick)
            .op("Boom", &EvtTarget::Boom)
            .op("Aim", &EvtTarget::Aim);
    }
};
void registerTypes() {
    Registry::instance().component<EvtButton>("EvtButton");
    Registry::instance().component<EvtTarget>("EvtTarget");
}
std::vector<std::string> linesWith(const TestWorld& w, const std::string& part) {
    std::vector<std::string> out;
    for (const auto& l : w.log())
        if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
}
}  // namespace

TEST(Event, BoundCallsRunInOrderThenListenersAndAFailureStopsOnlyItself) {
    registerTypes();
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Menu
    components: [EvtTarget]
  - name: Button
    components:
      - EvtButton:
          onClick:
            - {target: Menu, op: Open}
            - {target: Menu, op: Boom}
            - {target: Menu, op: Pick, arg: 3}
)");
    auto* b = find("Button")->getComponent<EvtButton>();
    b->onClick.addListener([] { log("listener"); });
    b->onClick.invoke();
    // The line logged for Boom's exception also contains "Menu", so the filter keeps it between
    // the two calls. The listener's line does not, and is checked separately as the last one.
    EXPECT_EQ(linesWith(w, "Menu"),
              (std::vector<std::string>{"Menu Open", "Menu: EvtTarget.Boom: boom", "Menu Pick 3"}));
    EXPECT_EQ(w.log().back(), "listener");
}

TEST(Event, BindingsAreCheckedWhenTheSceneLoads) {
    registerTypes();
    TestWorld w;
    struct Case {
        const char* binding;
        const char* error;
    } cases[] = {
        {"{target: Menu, op: Close}",
         "test.yaml:8:34: EvtButton.onClick[0]: no component of \"Menu\" has an operation \"Close\""},
        {"{target: Nobody, op: Open}", "EvtButton.onClick[0].target: no object at path \"Nobody\""},
        {"{target: Menu, op: Pick}", "Pick takes an argument (int32)"},
        {"{target: Menu, op: Open, arg: 1}", "Open takes no argument"},
        {"{target: Menu, op: Pick, arg: many}", "expected a whole number"},
        {"{target: Menu, op: Aim, arg: 1}", "Aim takes 2 arguments; a bound call passes at most one"},
    };
    for (const auto& c : cases) {
        const std::string text =
            std::string("objects:\n  - name: Menu\n    components: [EvtTarget]\n") +
            "  - name: Button\n    components:\n      - EvtButton:\n          onClick:\n" + "            - " +
            c.binding + "\n";
        auto err = w.tryLoadYaml(text);
        ASSERT_TRUE(err) << c.binding;
        EXPECT_NE(err->find(c.error), std::string::npos) << *err;
        // One bad binding refuses the whole scene, not just the component that holds it.
        EXPECT_EQ(find("Button"), nullptr);
    }
}

TEST(Event, CopiesCallTheirOwnPartsAndKeepOutsideTargets) {
    registerTypes();
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Menu
    components: [EvtTarget]
  - name: Panel
    components:
      - EvtButton:
          onClick: [{target: Panel/Inner, op: Open}, {target: Menu, op: Open}]
    children:
      - name: Inner
        components: [EvtTarget]
)");
    GameObject& copy = instantiate(*find("Panel"));
    // Renaming after the copy shows that a bound call does not look up Panel/Inner again: that
    // would reach the original and log "Inner Open".
    copy.setName("Copy");
    copy.transform().child(0).gameObject().setName("CopyInner");
    Log::clear();
    copy.getComponent<EvtButton>()->onClick.invoke();
    EXPECT_EQ(w.log(), (std::vector<std::string>{"CopyInner Open", "Menu Open"}));
}
