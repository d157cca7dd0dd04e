// Animator controllers are read strictly: a bad file is refused whole at the node at fault, and a
// scene that names a missing or refused controller does not load.
#include <gtest/gtest.h>

#include "engine/anim/ControllerLoader.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

// Gives the text of the error that stops a controller from compiling, so the table test below can
// match its position and wording as plain strings. No model finder is passed, so the files tried
// here have to do without models.
std::string compileError(const std::string& text) {
    try {
        // Parsing happens inside the try as well, so a YAML syntax error comes back the same way
        // as a rule broken during compiling. The compiled controller is dropped, since only a
        // throw matters here.
        engine::compileAnimatorController(engine::yaml::parse(text, "bad.yaml"), "bad");
    } catch (const engine::yaml::Error& e) {
        return e.what();
    }
    // This text starts with no file name, so a bad file that compiles after all fails the position
    // check in the caller and shows up as "(accepted)" in the failure output.
    return "(accepted)";
}

}  // namespace

TEST(ControllerLoad, TheShippedControllersCompileToWhatTheGameNeeds) {
    // This reads the content folder of the source tree, so renaming a state, parameter or event in
    // those files has to be matched here.
    auto content = engine::Content::load(sourcePath("content"));
    auto panel = engine::loadAnimatorController(*content, "panel");
    // An ASSERT and not an EXPECT, because the next line subscripts the vector: with no parameters
    // the test must end here and not read past the end. The layer and event counts further down
    // are guarded the same way.
    ASSERT_EQ(panel->parameters.size(), 1u);
    EXPECT_EQ(panel->parameters[0].name, "isOpen");
    EXPECT_TRUE(panel->unscaledTime);
    ASSERT_EQ(panel->layers.size(), 1u);
    const auto& base = panel->layers[0];
    // The default state is kept as a signed index into the layer's states, not as a name, hence
    // the cast before subscripting.
    EXPECT_EQ(base.states[static_cast<size_t>(base.defaultState)].name, "Closed");
    for (const char* s : {"Closed", "Opening", "Open", "Closing"}) EXPECT_GE(base.stateIndex(s), 0) << s;

    auto person = engine::loadAnimatorController(*content, "person");
    EXPECT_GE(person->parameterIndex("Walk"), 0);
    EXPECT_GE(person->parameterIndex("Run"), 0);
    const auto& legs = person->layers[0];
    EXPECT_FLOAT_EQ(legs.states[static_cast<size_t>(legs.stateIndex("walk"))].rootMotion, 1.5f);
    EXPECT_FLOAT_EQ(legs.states[static_cast<size_t>(legs.stateIndex("run"))].rootMotion, 5.0f);

    // The splash's logo state ends by asking the splash to move on.
    auto splash = engine::loadAnimatorController(*content, "splash");
    const auto& logo = splash->layers[0].states[static_cast<size_t>(splash->layers[0].defaultState)];
    EXPECT_EQ(logo.name, "Logo");
    ASSERT_EQ(logo.events.size(), 1u);
    EXPECT_EQ(logo.events[0].op, "LoadScene");
    // The event sits exactly at the end of the state, the latest moment allowed: the range for an
    // event time includes the length itself, and anything later is refused, as the "event after
    // the end" row below shows.
    EXPECT_DOUBLE_EQ(logo.events[0].time, logo.length);
    // The mission characters: the player's call and talk poses, the enemy's run and fire, and
    // the phone handset whose slide in and out switch its ring tone.
    auto player = engine::loadAnimatorController(*content, "player");
    for (const char* p : {"Walk", "Run", "Call", "Talking"}) EXPECT_GE(player->parameterIndex(p), 0) << p;
    auto enemy = engine::loadAnimatorController(*content, "enemy");
    for (const char* p : {"Fire", "Run"}) EXPECT_GE(enemy->parameterIndex(p), 0) << p;
    auto phone = engine::loadAnimatorController(*content, "phone");
    EXPECT_GE(phone->parameterIndex("StartCall"), 0);
    const auto& handset = phone->layers[0];
    // Using at(0) makes a state without events throw, which the test framework reports as a
    // failure of this test, where a plain subscript would read outside the vector.
    EXPECT_EQ(handset.states[static_cast<size_t>(handset.stateIndex("SlideIn"))].events.at(0).op,
              "RingingCall");
    EXPECT_EQ(handset.states[static_cast<size_t>(handset.stateIndex("SlideOut"))].events.at(0).op,
              "StopRinging");
    // The mission scripts' fades, pop-up, objective panel and seated boss.
    for (const auto& [name, parameter] :
         {std::pair{"fade", "Start"}, std::pair{"robbery", "Start"}, std::pair{"cash_popup", "Start"},
          std::pair{"objective", "StartMission"}, std::pair{"boss", "Stand"}})
        EXPECT_GE(engine::loadAnimatorController(*content, name)->parameterIndex(parameter), 0) << name;
    // The bank job's black screen reveals its checkpoint as it clears.
    auto robbery = engine::loadAnimatorController(*content, "robbery");
    EXPECT_EQ(robbery->layers[0]
                  .states[static_cast<size_t>(robbery->layers[0].stateIndex("FadeIn"))]
                  .events.at(0)
                  .op,
              "ActiveHalfLevelClear");
    auto popup = engine::loadAnimatorController(*content, "cash_popup");
    EXPECT_EQ(
        popup->layers[0].states[static_cast<size_t>(popup->layers[0].stateIndex("Show"))].events.at(0).op,
        "StopAnimation");
    // The whole list is compared, order included, so a controller added to or removed from the
    // content needs the same change here, at its alphabetical place.
    EXPECT_EQ(
        engine::animatorControllerNames(*content),
        (std::vector<std::string>{"boss", "cash_popup", "dialogue", "dolly", "enemy", "fade", "message",
                                  "objective", "panel", "person", "phone", "player", "robbery", "splash"}));
}

TEST(ControllerLoad, ResolvesNamesToIndicesAndOrdersCandidates) {
    // Indices follow the order of listing: a is parameter 0 and b is 1, X is state 0 and Y is 1.
    // The list [X, Y] also makes a transition from X to itself, which is accepted because an exit
    // time is given.
    auto c = engine::compileAnimatorController(engine::yaml::parse(R"(
parameters:
  - {name: a}
  - {name: b, default: true}
layers:
  - name: L
    default: Y
    states:
      - {name: X, length: 1}
      - {name: Y, length: 1}
    transitions:
      - {from: [X, Y], to: X, when: {a: true, b: false}, exitTime: 0.5}
      - {from: any, to: Y, when: {a: false}, duration: 0.2}
)",
                                                                   "ok.yaml"),
                                               "ok");
    // Parameter defaults are packed as bits, with parameter i at bit i. Here a has no default and
    // leaves bit 0 clear, while b is true and sets bit 1, giving 2.
    EXPECT_EQ(c->defaultParameters, 2u);
    const auto& l = c->layers[0];
    // Y is chosen by the `default:` key although X is listed first.
    EXPECT_EQ(l.defaultState, 1);
    ASSERT_EQ(l.transitions.size(), 3u);  // one per source state, then the one from any
    EXPECT_EQ(l.transitions[0].from, 0);
    EXPECT_EQ(l.transitions[1].from, 1);
    // The mask has a bit for each parameter the condition names, and the value holds the states
    // wanted for those bits. With a true and b false the mask is 1 + 2 = 3 and the value is 1. Bit
    // 1 must be in the mask, or a false b could not be told from a b that does not matter.
    EXPECT_EQ(l.transitions[0].mask, 3u);
    EXPECT_EQ(l.transitions[0].value, 1u);
    // The index -1 stands for any state, which is why a state may not itself be called "any". This
    // transition is also a candidate of Y, its own target, and needs no exit time for that.
    EXPECT_EQ(l.transitions[2].from, -1);
    EXPECT_DOUBLE_EQ(l.transitions[2].duration, 0.2);
    // Candidates: those from any state first, then the state's own.
    EXPECT_EQ(l.states[1].candidates, (std::vector<int>{2, 1}));
}

TEST(ControllerLoad, ABadFileIsRefusedAtTheNodeAtFault) {
    struct Case {
        const char* name;
        const char* text;
        const char* where;  // "line:column"
        // A piece of the message that must appear somewhere in it, so the words around it may
        // change freely.
        const char* says;
    };
    // Positions count from 1. A bad value is reported where the value starts, an unknown key at
    // the key, a duplicate at its second mention, and a looping state without a length at the
    // state's opening brace. Some rows hold a second fault, an empty layer list, so they also fix
    // the order of checks: top-level keys, time mode and parameters are refused before the layers
    // are looked at.
    const Case cases[] = {
        {"unknown top-level key", "speed: 2\nlayers: []\n", "1:1", "unknown key \"speed\""},
        {"no layers", "parameters: []\n", "1:1", "needs `layers:`"},
        {"empty layer list", "layers: []\n", "1:9", "at least one layer"},
        {"time mode", "time: fast\nlayers: []\n", "1:7", "expected game or unscaled"},
        {"unknown layer key", "layers:\n  - {name: L, mask: 3, states: [{name: A}]}\n", "2:15",
         "unknown key \"mask\""},
        {"unknown state key", "layers:\n  - name: L\n    states:\n      - {name: A, colour: red}\n", "4:19",
         "unknown key \"colour\""},
        {"length of the wrong type", "layers:\n  - name: L\n    states:\n      - {name: A, length: long}\n",
         "4:27", "length: expected a number"},
        {"negative length", "layers:\n  - name: L\n    states:\n      - {name: A, length: -1}\n", "4:27",
         "length: expected 0 to"},
        {"looping without a length", "layers:\n  - name: L\n    states:\n      - {name: A, loop: true}\n",
         "4:9", "a looping state needs a length"},
        {"duplicate state", "layers:\n  - name: L\n    states:\n      - {name: A}\n      - {name: A}\n",
         "5:16", "\"A\" is listed twice"},
        {"state named any", "layers:\n  - name: L\n    states:\n      - {name: any}\n", "4:16",
         "stands for every state"},
        {"fade out of range",
         "layers:\n  - name: L\n    states:\n      - {name: A, fade: {from: 0, to: 2}}\n", "4:39",
         "fade.to: expected 0 to 1"},
        {"event after the end",
         "layers:\n  - name: L\n    states:\n      - {name: A, length: 1, events: [{time: 2, op: Hit}]}\n",
         "4:46", "event time (state \"A\"): expected 0 to 1"},
        {"event without an op",
         "layers:\n  - name: L\n    states:\n      - {name: A, length: 1, events: [{time: 0}]}\n", "4:39",
         "expected {time: seconds, op: Operation"},
        {"default names no state", "layers:\n  - name: L\n    default: B\n    states: [{name: A}]\n", "3:14",
         "default: no state \"B\""},
        {"transition to an unknown state",
         "layers:\n  - name: L\n    states: [{name: A}]\n    transitions:\n      - {from: A, to: B}\n",
         "5:23", "to: no state \"B\" on layer \"L\""},
        {"transition from an unknown state",
         "layers:\n  - name: L\n    states: [{name: A}]\n    transitions:\n      - {from: [A, C], to: A, "
         "exitTime: "
         "1}\n",
         "5:20", "from: no state \"C\""},
        {"condition on an unknown parameter",
         "parameters: [{name: go}]\nlayers:\n  - name: L\n    states: [{name: A}, {name: B}]\n    "
         "transitions:\n"
         "      - {from: A, to: B, when: {og: true}}\n",
         "6:33", "when: no parameter \"og\""},
        {"condition that is not a bool",
         "parameters: [{name: go}]\nlayers:\n  - name: L\n    states: [{name: A}, {name: B}]\n    "
         "transitions:\n"
         "      - {from: A, to: B, when: {go: 1}}\n",
         "6:37", "when.go: expected true or false"},
        {"unknown transition key",
         "layers:\n  - name: L\n    states: [{name: A}, {name: B}]\n    transitions:\n      - {from: A, to: "
         "B, "
         "after: 1}\n",
         "5:26", "unknown key \"after\""},
        {"self transition without exit time",
         "layers:\n  - name: L\n    states: [{name: A, length: 1}]\n    transitions:\n      - {from: A, to: "
         "A}\n",
         "5:9", "to itself needs an exit time"},
        {"negative duration",
         "layers:\n  - name: L\n    states: [{name: A}, {name: B}]\n    transitions:\n      - {from: A, to: "
         "B, "
         "duration: -0.1}\n",
         "5:36", "duration: expected 0 to"},
        {"duplicate parameter", "parameters: [{name: go}, {name: go}]\nlayers: []\n", "1:33",
         "parameter \"go\" is listed twice"},
        {"parameter default not a bool", "parameters: [{name: go, default: yes please}]\nlayers: []\n",
         "1:34", "default: expected true or false"},
        {"not a mapping", "- layers\n", "1:1", "is a mapping"},
    };
    for (const Case& c : cases) {
        const std::string err = compileError(c.text);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test. The colon after the position matters: without it, an expected 1:1
        // would also accept an error at 1:13.
        EXPECT_EQ(err.rfind(std::string("bad.yaml:") + c.where + ":", 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
    }
}

TEST(ControllerLoad, ASceneNamingAMissingOrRefusedControllerIsRefusedAtTheField) {
    struct Case {
        const char* controller;
        // Several pieces, because a refused controller gives a message with two places in it: the
        // field in the scene, then the node at fault in the controller's own file. The text
        // between them is left open.
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"nosuch", {"test.yaml:5:32: Animator.controller: no controller \"nosuch\""}},
        {"../animators/walker", {"test.yaml:5:32: Animator.controller:", "not a controller name"}},
        {"broken",
         {"test.yaml:5:32: Animator.controller: ", "animators/broken.yaml:9:28: to: no state \"Opne\""}},
    };
    for (const Case& c : cases) {
        // A new world for each case, so the check for an empty world at the end cannot be upset by
        // an earlier case.
        TestWorld w;
        // The faultless object "Ok" comes before the faulty one, so a loader that created objects
        // as it read them would leave it behind and be caught below.
        const std::string scene = std::string("objects:\n  - name: Ok\n  - name: Panel\n    components:\n") +
                                  "      - Animator: {controller: \"" + c.controller + "\"}\n";
        auto err = w.tryLoadYaml(scene);
        // Stops here when the scene loaded, since the lines below read the error text out of the
        // optional.
        ASSERT_TRUE(err.has_value()) << c.controller;
        for (const auto& part : c.says) EXPECT_NE(err->find(part), std::string::npos) << *err;
        // Refused whole: not even the good object is there.
        EXPECT_EQ(find("Ok"), nullptr);
        // The search by name covers only "Ok"; this also rules out a half-built "Panel".
        EXPECT_TRUE(w->objects().empty());
    }
}
