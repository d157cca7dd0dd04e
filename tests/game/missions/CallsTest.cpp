// Phone calls and the talk scene: the first call 2 s after the start, answers and declines (a
// declined call, first or second, rings again 10 s later), the end of each call, and the meeting
// that hands the bag over once both lines are spoken.
#include <gtest/gtest.h>

#include "engine/HeadlessServices.h"
#include "engine/audio/HeadlessAudio.h"
#include "game/MissionWorld.h"
#include "game/missions/CallingPhone.h"
#include "game/missions/DiscussionAnimation.h"
#include "game/missions/PhoneSetAnimator.h"
#include "game/missions/Subtitles.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Renderer.h"
#include "platform/ui/CanvasGroup.h"

using namespace platform;
using game::CallingPhone;
using game::PhoneSetAnimator;
using mission_support::MissionWorld;

namespace {

// Runs phone calls and a meeting scene against the game clock, checking each change shortly before
// and shortly after it is due. In the call tests, CallingPhone starts and ends the calls, and the
// PhoneSetAnimator on each handset handles its ring tone and a decline. They meet in the handset's
// StartCall flag and AudioSource, which the tests read to tell whether it rings. A call must ring
// before it is answered, and its handset is removed some time after it ends. The meeting and the
// subtitle lines are tested on their own.
const char* kCallScene = R"(
scene: Level3
objects:
  - name: Player
    tag: Player
    components: [Animator: {controller: player}]
    children:
      - name: Mobile
  - name: Calls
    components:
      - AudioSource: {playOnAwake: false}
      - CallingPhone:
          phoneCall: Hud/Phone
          phoneCall2: Hud/Phone2
          previousEnemyPoint: Before
          nextEnemyPoint: After
          AudioClipTiming: 6
          AudioClipTiming2: 5
          phoneCalls: [brief, update]
          mobilePhone: Player/Mobile
          player: Player
  - name: Before
  - name: After
    active: false
  - name: Hud
    components: [Canvas]
    children:
      - name: Phone
        tag: Phone
        components:
          - CanvasGroup: {alpha: 0}
          - Animator: {controller: phone}
          - AudioSource: {clip: ring, loop: true, enabled: false}
          - PhoneSetAnimator: {callAgainOption: Calls}
      - name: Phone2
        tag: Phone
        active: false
        components:
          - CanvasGroup: {alpha: 0}
          - Animator: {controller: phone}
          - AudioSource: {clip: ring, loop: true, enabled: false}
          - PhoneSetAnimator: {callAgainOption: Calls}
)";

// Loads the call scene and steps one frame, so the clock for the first call is already running
// when a test begins. The waits in the tests leave a small margin around each deadline for this.
class CallsTest : public ::testing::Test {
  protected:
    MissionWorld w;
    void SetUp() override {
        w.loadYaml(kCallScene);
        w.frames(1);
    }
    CallingPhone& calls() { return w.get<CallingPhone>("Calls"); }
    PhoneSetAnimator& handset(const std::string& path = "Hud/Phone") { return w.get<PhoneSetAnimator>(path); }
    // Needs both signs at once: the animator flag that shows the handset and the enabled source
    // that plays the tone. A false result means at least one is off, so tests that care about the
    // sound check the source as well.
    bool ringing(const std::string& path = "Hud/Phone") {
        return w.get<Animator>(path).getBool("StartCall") && w.get<AudioSource>(path).enabled();
    }
    bool onCall() { return w.get<Animator>("Player").getBool("Call"); }
    // Counts how often a clip was started since the world began, so a repeated ring adds up
    // instead of being seen as one.
    size_t heard(const std::string& clip) {
        auto h = engine::headlessAudio(w.world())->clipsSince(0, true);
        return static_cast<size_t>(std::count(h.begin(), h.end(), clip));
    }
};

TEST_F(CallsTest, TheFirstCallRingsTwoSecondsAfterTheStartAndAnAnswerPlaysItsMessage) {
    EXPECT_FALSE(w.at("Player/Mobile").activeSelf()) << "the phone in hand is hidden at the start";
    // 1.9 s is just short of the 2 s delay and the next step brings the total to 2.05 s, so the
    // ring must start between the two checks.
    w.gameSeconds(1.9);
    EXPECT_FALSE(ringing());
    w.gameSeconds(0.15);
    EXPECT_TRUE(ringing());
    EXPECT_EQ(heard("ring"), 1u);

    // Answers the first call. In the same step the phone appears in the player's hand, the Call
    // pose starts, the tone stops and the message plays from the Calls object rather than from the
    // handset.
    calls().PhoneCalls1();
    EXPECT_TRUE(w.at("Player/Mobile").activeSelf());
    EXPECT_TRUE(onCall());
    EXPECT_FALSE(w.get<AudioSource>("Hud/Phone").enabled()) << "the ring tone stops once answered";
    EXPECT_EQ(heard("brief"), 1u);
    for (const auto& p : engine::headlessAudio(w.world())->played())
        if (p.clip == "brief") EXPECT_EQ(p.object, "Calls");

    // AudioClipTiming is 6 in the scene. The call is still on at 5.9 s and over at 6.05 s, so the
    // end follows this setting and not the length of the clip.
    w.gameSeconds(5.9);
    EXPECT_TRUE(onCall());
    w.gameSeconds(0.15);  // the message's 6 s are over
    EXPECT_FALSE(onCall());
    EXPECT_FALSE(w.at("Player/Mobile").activeSelf());
    EXPECT_FALSE(w.get<Animator>("Hud/Phone").getBool("StartCall"));
    // Ending the call hides the handset through its animator first and removes the object later,
    // which leaves time for it to slide out.
    w.gameSeconds(1.9);
    EXPECT_TRUE(w.exists("Hud/Phone"));
    w.gameSeconds(0.15);
    EXPECT_FALSE(w.exists("Hud/Phone")) << "the handset is put away 2 s after the call";
}

// Declines are not limited: each one starts a new wait of 10 s. The first ring and one after each
// of the three declines make 4 rings.
TEST_F(CallsTest, ACallDeclinedThreeTimesRingsAFourthTimeTenSecondsAfterTheLastDecline) {
    w.gameSeconds(2.05);
    for (int decline = 1; decline <= 3; ++decline) {
        ASSERT_TRUE(ringing()) << "ring " << decline;
        handset().DeclineCall();
        EXPECT_FALSE(ringing());
        EXPECT_FALSE(w.get<AudioSource>("Hud/Phone").enabled());
        // Checked at 9.9 s and again at 10.05 s after the decline, so a wait counted from the
        // start of the ring would fail here.
        w.gameSeconds(9.9);
        EXPECT_FALSE(ringing()) << "still waiting after decline " << decline;
        w.gameSeconds(0.15);
    }
    EXPECT_TRUE(ringing()) << "the fourth ring";
    EXPECT_EQ(heard("ring"), 4u);
}

TEST_F(CallsTest, TheFirstCallEndsForThePlayerEvenWithoutItsHandset) {
    w.gameSeconds(2.05);
    calls().PhoneCalls1();
    // The handset goes away in the middle of the call. The player's pose and the phone in hand
    // must still be reset at 6 s, so that part can't depend on finding the handset.
    destroy(w.at("Hud/Phone"));
    w.gameSeconds(6.1);
    EXPECT_FALSE(onCall());
    EXPECT_FALSE(w.at("Player/Mobile").activeSelf());
    EXPECT_FALSE(w.logged("missing reference"));
}

// Both handsets carry the Phone tag. Listing the second one first means a search by tag could
// return the wrong one, and this test would then see the second call put away in place of the
// first.
TEST(CallsOrderTest, TheEndOfTheFirstCallPutsAwayItsOwnHandsetNotAnotherTaggedPhone) {
    // The second handset is listed first and rings while the first call is still on.
    std::string scene = kCallScene;
    // The line break in the search text matters: without it the text would also match the start of
    // Phone2.
    const size_t first = scene.find("      - name: Phone\n");
    const size_t second = scene.find("      - name: Phone2\n");
    // Phone2 is the last block of the scene, so taking everything from its start to the end copies
    // exactly that block. A new object added after it in kCallScene would be moved along with it.
    const std::string phone2 = scene.substr(second);
    scene = scene.substr(0, first) + phone2 + scene.substr(first, second - first);
    MissionWorld w;
    w.loadYaml(scene);
    w.frames(1);
    auto& calls = w.get<CallingPhone>("Calls");
    w.gameSeconds(2.05);
    calls.PhoneCalls1();
    // Starts the second call while the first is still on, so that two handsets are active when the
    // first call ends.
    calls.CallingPhone2();
    w.gameSeconds(6.1);
    EXPECT_FALSE(w.get<Animator>("Hud/Phone").getBool("StartCall"));
    EXPECT_TRUE(w.get<Animator>("Hud/Phone2").getBool("StartCall")) << "the second call still rings";
    // The first handset is due to go 2 s after its call ended at 6 s. A total of 8.15 s is past
    // that point, and the second must still exist.
    w.gameSeconds(2.05);
    EXPECT_FALSE(w.exists("Hud/Phone"));
    EXPECT_TRUE(w.exists("Hud/Phone2"));
}

TEST_F(CallsTest, TheSecondCallRevealsTheNextMarkerAndADeclineRingsTheSecondHandsetAgain) {
    // The first call is taken and over: its handset is gone.
    w.gameSeconds(2.05);
    calls().PhoneCalls1();
    // Covers the 6 s message and the 2 s before the handset is removed, with 0.1 s to spare.
    w.gameSeconds(8.1);
    ASSERT_FALSE(w.exists("Hud/Phone"));

    // CallingPhone2 makes the second handset ring, and PhoneCall2 further down answers it. The
    // scene keeps Phone2 inactive until the first of these turns it on.
    calls().CallingPhone2();
    EXPECT_TRUE(w.at("Hud/Phone2").activeSelf());
    EXPECT_TRUE(ringing("Hud/Phone2"));
    // The decline goes to the second handset, so the call that rings again must be the second. The
    // first handset is already gone and can't be rung.
    handset("Hud/Phone2").DeclineCall();
    EXPECT_FALSE(ringing("Hud/Phone2"));
    w.gameSeconds(9.9);
    EXPECT_FALSE(ringing("Hud/Phone2"));
    w.gameSeconds(0.15);
    EXPECT_TRUE(ringing("Hud/Phone2")) << "the declined second call rings again";
    EXPECT_FALSE(w.logged("missing reference"));

    calls().PhoneCall2();
    EXPECT_TRUE(w.at("Player/Mobile").activeSelf());
    EXPECT_FALSE(w.get<AudioSource>("Hud/Phone2").enabled());
    // The old marker goes as soon as the call is answered, but the new one waits for the message
    // to end. In between, neither marker is shown.
    EXPECT_FALSE(w.at("Before").activeSelf());
    EXPECT_FALSE(onCall()) << "the second call does not raise the phone-at-ear pose";
    EXPECT_EQ(heard("update"), 1u);
    // AudioClipTiming2 is 5, so the next marker is still hidden at 4.9 s and shown at 5.05 s.
    w.gameSeconds(4.9);
    EXPECT_FALSE(w.at("After").activeSelf());
    w.gameSeconds(0.15);
    EXPECT_TRUE(w.at("After").activeSelf());
    EXPECT_FALSE(w.at("Player/Mobile").activeSelf());
    EXPECT_FALSE(w.get<Animator>("Hud/Phone2").getBool("StartCall"));
    w.gameSeconds(2.05);
    EXPECT_FALSE(w.exists("Hud/Phone2"));
}

TEST_F(CallsTest, TheHandsetsAnimationEventsSwitchTheRingTone) {
    w.gameSeconds(2.05);
    handset().StopRinging();
    EXPECT_FALSE(w.get<AudioSource>("Hud/Phone").enabled());
    handset().RingingCall();
    EXPECT_TRUE(w.get<AudioSource>("Hud/Phone").enabled());
    // The slide-out's event silences a declined handset; its slide-in rings it.
    w.get<Animator>("Hud/Phone").setBool("StartCall", false);
    w.frames(2);
    EXPECT_FALSE(w.get<AudioSource>("Hud/Phone").enabled());
}

// The active flags describe the moment before the meeting: the follow camera is on, the talk
// camera off, the bag with the man, and the next points hidden. The test expects the meeting to
// reverse these.
const char* kTalkScene = R"(
scene: Level3
objects:
  - name: Player
    tag: Player
    components: [Animator: {controller: player}, CapsuleCollider: {}]
  - name: Hud
    components: [CanvasGroup: {}]
  - name: Hud2
  - name: Follow
  - name: TalkCamera
    active: false
  - name: ManBag
  - name: PlayerBag
    active: false
  - name: Meeting
  - name: Next
    active: false
  - name: Last
    active: false
  - name: Zone
    components:
      - BoxCollider: {isTrigger: true}
      - CapsuleCollider: {}
      - Renderer: {}
      - AudioSource: {playOnAwake: false}
      - DiscussionAnimation:
          canvas1: Hud
          canvas2: Hud2
          mainCamera: Follow
          animatedCamera: TalkCamera
          talkingTime: 3
          talkingTime2: 4
          playerTalking: line_a
          manTalking: line_b
          manBag: ManBag
          playerBag: PlayerBag
          player: Player
          previousPoint: Meeting
          nextPoint: Next
          lastPointActive: Last
  - name: Stranger
    components: [CapsuleCollider: {}]
)";

TEST(TalkSceneTest, TheBagChangesHandsAndTheNextPointShowsAfterBothLines) {
    MissionWorld w;
    w.loadYaml(kTalkScene);
    w.frames(1);
    auto& talk = w.get<game::DiscussionAnimation>("Zone");
    // The trigger method is called directly with a chosen collider, so the objects need not touch
    // and no physics step is involved.
    talk.onTriggerEnter(w.get<CapsuleCollider>("Stranger"));
    // oneTime is true while the talk is still to come. The stranger must leave it so, or the
    // player could not start the talk afterwards.
    EXPECT_TRUE(talk.oneTime) << "only the player starts the talk";

    // Starting the talk hides the zone itself, both HUD canvases, the follow camera and the
    // meeting point in the same call. The first canvas is faded through its group, while the
    // second is switched off as an object.
    talk.onTriggerEnter(w.get<CapsuleCollider>("Player"));
    EXPECT_FALSE(talk.oneTime);
    EXPECT_FALSE(w.get<Renderer>("Zone").enabled());
    EXPECT_FALSE(w.get<CapsuleCollider>("Zone").enabled());
    EXPECT_EQ(w.get<CanvasGroup>("Hud").alpha, 0.0f);
    EXPECT_FALSE(w.get<CanvasGroup>("Hud").interactable);
    EXPECT_FALSE(w.at("Hud2").activeSelf());
    EXPECT_FALSE(w.at("Follow").activeSelf());
    EXPECT_TRUE(w.at("TalkCamera").activeSelf());
    EXPECT_FALSE(w.at("Meeting").activeSelf());
    EXPECT_TRUE(w.get<Animator>("Player").getBool("Talking"));

    // The lines take 3 + 4 = 7 s. At 6.9 s the bag is still with the man, and at 7.05 s the bag,
    // the points, the cameras and the HUD have all changed over.
    w.gameSeconds(6.9);
    EXPECT_FALSE(w.at("Next").activeSelf()) << "shown only after talkingTime + talkingTime2";
    EXPECT_TRUE(w.at("ManBag").activeSelf());
    w.gameSeconds(0.15);
    EXPECT_TRUE(w.at("Next").activeSelf());
    EXPECT_TRUE(w.at("Last").activeSelf());
    EXPECT_TRUE(w.at("PlayerBag").activeSelf());
    EXPECT_FALSE(w.at("ManBag").activeSelf());
    EXPECT_TRUE(w.at("Follow").activeSelf());
    EXPECT_FALSE(w.at("TalkCamera").activeSelf());
    EXPECT_TRUE(w.at("Hud2").activeSelf());
    EXPECT_EQ(w.get<CanvasGroup>("Hud").alpha, 1.0f);
    EXPECT_TRUE(w.get<CanvasGroup>("Hud").blocksRaycasts);
    EXPECT_FALSE(w.get<Animator>("Player").getBool("Talking"));
    // Comparing the whole list checks the order as well: the player's line comes first, then the
    // man's, and neither is played twice.
    auto h = engine::headlessAudio(w.world())->clipsSince(0, true);
    EXPECT_EQ(h, (std::vector<std::string>{"line_a", "line_b"}));

    // The zone talks once per run.
    talk.onTriggerEnter(w.get<CapsuleCollider>("Player"));
    // A second start would switch the follow camera off at once, so finding it still on shows that
    // the trigger was ignored.
    EXPECT_TRUE(w.at("Follow").activeSelf());
}

}  // namespace

// A message's lines share its length evenly; none is due outside the message.
TEST(SubtitlesTest, LinesShareTheMessageLengthEvenly) {
    // Two lines in 6 s get 3 s each. The time 3.0 already belongs to the second line, and 6.0 lies
    // past the end, so each share includes its start but not its end. A length of 0 or an empty
    // list gives no line at all.
    const std::vector<std::string> two{"one", "two"};
    struct Case {
        std::vector<std::string> lines;
        float length, elapsed;
        const char* line;  // nullptr: nothing due
    };
    const Case cases[] = {
        {two, 6.0f, 0.0f, "one"},   {two, 6.0f, 2.99f, "one"},  {two, 6.0f, 3.0f, "two"},
        {two, 6.0f, 5.99f, "two"},  {two, 6.0f, 6.0f, nullptr}, {two, 6.0f, -0.1f, nullptr},
        {two, 0.0f, 0.0f, nullptr}, {{}, 6.0f, 1.0f, nullptr},  {{"only"}, 5.0f, 4.9f, "only"},
    };
    for (const Case& c : cases) {
        // The result points to one of the given strings, or is null when no line is due, so it
        // must be checked before it is read.
        const std::string* line = game::lineAt(c.lines, c.length, c.elapsed);
        if (!c.line)
            EXPECT_EQ(line, nullptr) << c.length << " " << c.elapsed;
        else
            EXPECT_EQ(line ? *line : "(none)", c.line) << c.length << " " << c.elapsed;
    }
}
