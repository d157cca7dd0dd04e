// Timed calls, waiting routines and messages.
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Tick and Tock are registered in reflect, which is what lets the tests reach them by name as well
// as by member pointer. Routines leave their trace in steps.
struct TcTicker : Behaviour {
    int ticks = 0, tocks = 0;
    std::vector<std::string> steps;
    void Tick() { ++ticks; }
    void Tock() { ++tocks; }
    // The text is taken by value, so the coroutine frame owns its copy. A reference to the
    // caller's temporary would dangle once startRoutine has returned and the wait goes on.
    Routine waitThenNote(float s, std::string what) {
        co_await waitSeconds(s);
        steps.push_back(what);
    }
    // Notes the frame count at each point it reaches.
    Routine frames() {
        steps.push_back("begin " + std::to_string(Time::frameCount()));
        co_await nextFrame();
        steps.push_back("next " + std::to_string(Time::frameCount()));
        co_await nextFrame();
        steps.push_back("next " + std::to_string(Time::frameCount()));
        co_await waitSeconds(0.1f);
        steps.push_back("waited " + std::to_string(Time::frameCount()));
    }
    // The first wait moves the throw into a later frame, so the exception leaves a resumed routine
    // and not the startRoutine call.
    Routine failing() {
        co_await nextFrame();
        throw std::runtime_error("the routine broke");
    }
    static void reflect(Reflect<TcTicker>& r) { r.op("Tick", &TcTicker::Tick).op("Tock", &TcTicker::Tock); }
};

// Counts lines, not occurrences: a line holding the text twice still adds 1.
int linesWith(const TestWorld& w, const std::string& part) {
    int n = 0;
    for (const auto& l : w.log()) n += l.find(part) != std::string::npos;
    return n;
}

// The type is registered on every call, so no test relies on another one having run first.
TcTicker& ticker(TestWorld& w, const std::string& name = "T") {
    Registry::instance().component<TcTicker>("TcTicker");
    return w.object(name).addComponent<TcTicker>();
}

}  // namespace

TEST(TimedCalls, DelaysAreGameTimeAndStopAtTimeScaleZero) {
    // The real time needed is delay / scale: 1 s at scale 2 falls due after 0.5 s, so nothing may
    // have fired at 0.45 s and both must have by 0.55 s.
    struct Case {
        float scale;
        float delay;
        float notYet;  // real seconds after which nothing has fired
        float by;      // real seconds after which both have fired
    } cases[] = {
        {1.0f, 1.0f, 0.95f, 1.05f},
        {0.1f, 1.0f, 9.9f, 10.1f},  // a 1 s call after about 10 s of real time
        {2.0f, 1.0f, 0.45f, 0.55f},
        {1.0f, 0.0f, 0.0f, 0.02f},  // no delay: the next frame's step 6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " delay " << c.delay);
        TestWorld w;
        auto& t = ticker(w);
        Time::setTimeScale(c.scale);
        t.invoke(&TcTicker::Tick, c.delay);
        t.startRoutine(t.waitThenNote(c.delay, "woke"));
        // With no delay the clock is not advanced at all before the checks. They then show that
        // neither a zero-delay call nor a zero wait completes inside the call that starts it.
        if (c.notYet > 0) w.seconds(c.notYet);
        EXPECT_EQ(t.ticks, 0);
        EXPECT_TRUE(t.steps.empty());
        // Only the remainder is added, for example 10.1 - 9.9 = 0.2 s, so the total since
        // scheduling is c.by.
        w.seconds(c.by - c.notYet);
        EXPECT_EQ(t.ticks, 1);
        EXPECT_EQ(t.steps, std::vector<std::string>{"woke"});
        EXPECT_FALSE(t.isInvoking(&TcTicker::Tick));
    }

    TestWorld w;
    auto& t = ticker(w);
    Time::setTimeScale(0.0f);
    t.invoke(&TcTicker::Tick, 0.001f);
    t.invokeRepeating("Tock", 0.01f, 0.01f);
    t.startRoutine(t.waitThenNote(0.001f, "woke"));
    // A minute of real time adds nothing to game time at scale 0, so even a delay of 1 ms does not
    // run out.
    w.seconds(60.0f);
    EXPECT_EQ(t.ticks, 0);
    EXPECT_EQ(t.tocks, 0);
    EXPECT_TRUE(t.steps.empty());
    EXPECT_EQ(w->timeState().time, 0.0);
    Time::setTimeScale(1.0f);
    // One default frame is 1/60 s, about 0.017 s. That passes the dues at 0.001 and 0.01, but not
    // the repeat at 0.02, so Tock fires exactly once.
    w.frames(1);
    EXPECT_EQ(t.ticks, 1);
    EXPECT_EQ(t.tocks, 1);
    EXPECT_EQ(t.steps, std::vector<std::string>{"woke"});
}

TEST(TimedCalls, InvokeRepeatingFiresOnItsPeriod) {
    TestWorld w;
    auto& t = ticker(w);
    // The first argument after the operation is the delay before the first call, the second the
    // gap between calls.
    t.invokeRepeating(&TcTicker::Tick, 0.5f, 0.25f);
    w.seconds(0.45f);
    EXPECT_EQ(t.ticks, 0);
    w.seconds(1.15f);  // 1.6 s: 0.5, 0.75, 1.0, 1.25, 1.5
    EXPECT_EQ(t.ticks, 5);
    EXPECT_TRUE(t.isInvoking(&TcTicker::Tick));
    // Without an argument isInvoking asks about any pending call of this component.
    EXPECT_TRUE(t.isInvoking());

    // A zero interval is refused with a line instead of firing every frame forever.
    t.invokeRepeating(&TcTicker::Tock, 0.1f, 0.0f);
    EXPECT_FALSE(t.isInvoking(&TcTicker::Tock));
    // The line names the object, then the component type and the method that refused.
    EXPECT_EQ(linesWith(w, "T: TcTicker.invokeRepeating: the repeat interval must be above 0"), 1);
}

TEST(TimedCalls, CancelByOperationOrByNameIsTheSame) {
    // Runs all four pairings, so a call scheduled through a pointer must be found by its name and
    // the other way round.
    enum How { Pointer, Name };
    for (How schedule : {Pointer, Name})
        for (How cancel : {Pointer, Name}) {
            SCOPED_TRACE(testing::Message() << "schedule " << schedule << " cancel " << cancel);
            TestWorld w;
            auto& t = ticker(w);
            if (schedule == Pointer) {
                t.invoke(&TcTicker::Tick, 0.2f);
                t.invokeRepeating(&TcTicker::Tick, 0.1f, 0.1f);
            } else {
                t.invoke("Tick", 0.2f);
                t.invokeRepeating("Tick", 0.1f, 0.1f);
            }
            t.invoke(&TcTicker::Tock, 0.3f);
            EXPECT_TRUE(t.isInvoking(&TcTicker::Tick));
            EXPECT_TRUE(t.isInvoking("Tick"));
            w.seconds(0.15f);
            // Two calls of Tick are pending, one due at 0.2 s and a repeat starting at 0.1 s. At
            // 0.15 s only the repeat has fired. The cancel must then drop both, or ticks would
            // grow during the next second.
            EXPECT_EQ(t.ticks, 1);
            if (cancel == Pointer)
                t.cancelInvoke(&TcTicker::Tick);
            else
                t.cancelInvoke("Tick");
            EXPECT_FALSE(t.isInvoking(&TcTicker::Tick));
            EXPECT_FALSE(t.isInvoking("Tick"));
            EXPECT_TRUE(t.isInvoking("Tock"));  // other operations stay
            w.seconds(1.0f);
            EXPECT_EQ(t.ticks, 1);
            EXPECT_EQ(t.tocks, 1);
            // Scheduling again after a cancel works.
            t.invoke("Tick", 0.1f);
            w.seconds(0.15f);
            EXPECT_EQ(t.ticks, 2);
        }
}

TEST(TimedCalls, CancelAllStopsEveryCallButNotRoutinesNorOtherComponents) {
    TestWorld w;
    auto& t = ticker(w);
    auto& other = ticker(w, "Other");
    t.invoke(&TcTicker::Tick, 0.1f);
    t.invokeRepeating("Tock", 0.1f, 0.1f);
    // The routine is started before cancelInvoke() and has to outlive it, since routines are
    // stopped through stopRoutine and stopAllRoutines.
    t.startRoutine(t.waitThenNote(0.2f, "woke"));
    other.invoke(&TcTicker::Tick, 0.1f);
    t.cancelInvoke();
    EXPECT_FALSE(t.isInvoking());
    EXPECT_TRUE(other.isInvoking());
    w.seconds(0.5f);
    EXPECT_EQ(t.ticks + t.tocks, 0);
    EXPECT_EQ(other.ticks, 1);
    EXPECT_EQ(t.steps, std::vector<std::string>{"woke"});
}

TEST(TimedCalls, AMissingNameLogsOneLineAndDoesNothing) {
    TestWorld w;
    auto& t = ticker(w);
    t.invoke("Tick", 0.1f);
    t.invoke("Nope", 0.1f);
    // The unknown name is reported while invoke runs, before a single frame has passed.
    EXPECT_EQ(linesWith(w, "Nope"), 1);
    EXPECT_TRUE(w.logged("TcTicker")) << w.log().back();
    w.seconds(0.5f);
    EXPECT_EQ(linesWith(w, "Nope"), 1);  // nothing was queued to fail later
    EXPECT_EQ(t.ticks, 1);
    t.invokeRepeating("Nope2", 0.1f, 0.1f);
    // The search uses the full "Nope2", because "Nope" would also match the earlier line and count
    // 2.
    EXPECT_EQ(linesWith(w, "Nope2"), 1);
    EXPECT_FALSE(t.isInvoking());
}

TEST(TimedCalls, ADestroyedComponentLosesItsCallsAndRoutines) {
    TestWorld w;
    auto& t = ticker(w);
    auto& keeper = ticker(w, "Keeper");
    t.invoke(&TcTicker::Tick, 0.1f);
    t.invokeRepeating("Tock", 0.05f, 0.05f);
    t.startRoutine(t.waitThenNote(0.1f, "woke"));
    keeper.invoke(&TcTicker::Tick, 0.1f);
    // The Ref is the way to ask whether the component still exists. Once it reads false, t is a
    // dangling reference and is not touched again.
    Ref<TcTicker> ref(t);
    destroy(t);
    w.frames(1);
    ASSERT_FALSE(ref);
    w.seconds(1.0f);  // a freed component's call would crash or count here
    EXPECT_EQ(keeper.ticks, 1);
    // The count covers the whole world. Keeper's single call has fired by now, so anything left
    // over would belong to the destroyed component.
    EXPECT_EQ(w->pendingTimedCalls(), 0u);

    // Destroying the object does the same for all of its components.
    auto& u = ticker(w, "U");
    u.invokeRepeating(&TcTicker::Tick, 0.05f, 0.05f);
    u.startRoutine(u.frames());
    destroy(u.gameObject(), 0.2f);  // in game time
    w.seconds(0.1f);
    // The tick count is read while U still exists. At 0.1 s the calls due at 0.05 and perhaps 0.1
    // have fired, so the check asks for at least one. After the next half second u dangles, and
    // only find and the world's own count are used.
    const int before = u.ticks;
    EXPECT_GE(before, 1);
    w.seconds(0.5f);
    EXPECT_EQ(find("U"), nullptr);
    EXPECT_EQ(w->pendingTimedCalls(), 0u);
}

TEST(TimedCalls, DeactivationEndsRoutinesButTimedCallsStillRun) {
    TestWorld w;
    auto& t = ticker(w);
    t.invoke(&TcTicker::Tick, 0.2f);
    t.startRoutine(t.waitThenNote(0.2f, "woke"));
    t.gameObject().setActive(false);
    w.seconds(0.5f);
    // The same 0.2 s were given to a call and to a routine. Only the call survives the
    // deactivation.
    EXPECT_EQ(t.ticks, 1);
    EXPECT_TRUE(t.steps.empty());
    t.gameObject().setActive(true);
    w.seconds(0.5f);
    EXPECT_TRUE(t.steps.empty());  // the routine does not come back
    // While inactive a routine does not start at all.
    t.gameObject().setActive(false);
    // The result 0 stands for "no routine started".
    EXPECT_EQ(t.startRoutine(t.waitThenNote(0.0f, "never")), 0u);
    EXPECT_TRUE(w.logged("T: TcTicker.startRoutine: the object is inactive"));
    t.gameObject().setActive(true);
    // A disabled behaviour keeps its calls and routines.
    t.setEnabled(false);
    t.invoke(&TcTicker::Tick, 0.1f);
    t.startRoutine(t.waitThenNote(0.1f, "disabled"));
    w.seconds(0.2f);
    EXPECT_EQ(t.ticks, 2);
    EXPECT_EQ(t.steps, std::vector<std::string>{"disabled"});
}

TEST(TimedCalls, RoutinesRunAtOnceThenResumeInStepSix) {
    TestWorld w;
    auto& t = ticker(w);
    w.frames(3);
    // startRoutine runs the body up to its first co_await before it returns, so the frame count
    // noted is still the 3 from the line above.
    t.startRoutine(t.frames());
    EXPECT_EQ(t.steps, std::vector<std::string>{"begin 3"});  // at once, up to the first wait
    w.frames(1);
    w.frames(1);
    EXPECT_EQ(t.steps, (std::vector<std::string>{"begin 3", "next 4", "next 5"}));
    // The 0.1 s wait begins in frame 5. Frame 10 is 5/60 s later and too early. Frame 11 is 6/60 =
    // 0.1 s later, where the routine resumes.
    w.frames(5);  // 0.083 s
    EXPECT_EQ(t.steps.size(), 3u);
    w.frames(1);  // 0.1 s after frame 5
    EXPECT_EQ(t.steps.back(), "waited 11");

    // stopRoutine ends one routine; the others go on.
    auto a = t.startRoutine(t.waitThenNote(0.1f, "a"));
    t.startRoutine(t.waitThenNote(0.1f, "b"));
    t.stopRoutine(a);
    w.seconds(0.2f);
    EXPECT_EQ(t.steps.back(), "b");
    // Looking at the last entry alone would not show whether "a" ran just before "b", so the whole
    // list is searched.
    EXPECT_EQ(std::count(t.steps.begin(), t.steps.end(), "a"), 0);
    t.startRoutine(t.waitThenNote(0.1f, "c"));
    t.stopAllRoutines();
    w.seconds(0.2f);
    // Had stopAllRoutines missed the routine just started, the last entry would now be "c".
    EXPECT_EQ(t.steps.back(), "b");
}

TEST(TimedCalls, AThrowingRoutineLogsOneLine) {
    TestWorld w;
    auto& t = ticker(w);
    t.startRoutine(t.failing());
    t.startRoutine(t.waitThenNote(0.1f, "other"));
    w.seconds(0.5f);
    // Half a second covers many frames, so a single line also shows that the broken routine is not
    // resumed again. The other routine is unaffected.
    EXPECT_EQ(linesWith(w, "the routine broke"), 1);
    EXPECT_EQ(linesWith(w, "T: TcTicker.routine: the routine broke"), 1);
    EXPECT_EQ(t.steps, std::vector<std::string>{"other"});
}

namespace {
// The start value -1 of got tells "never called" from a call that passed 0.
struct TcHearer : Behaviour {
    float got = -1.0f;
    int pings = 0;
    void Ping() { ++pings; }
    void Hear(float v) { got = v; }
    static void reflect(Reflect<TcHearer>& r) { r.op("Ping", &TcHearer::Ping).op("Hear", &TcHearer::Hear); }
};
struct TcDeaf : Behaviour {
    int pings = 0;
    void Ping() { ++pings; }  // not registered: not reachable by name
};
}  // namespace

TEST(Messages, ReachEveryComponentThatHasTheOperation) {
    Registry::instance().component<TcHearer>("TcHearer");
    Registry::instance().component<TcDeaf>("TcDeaf");
    TestWorld w;
    GameObject& o = w.object("O");
    auto& a = o.addComponent<TcHearer>();
    // The component without a registered operation sits between two that have one, so delivery
    // must carry on past it.
    auto& deaf = o.addComponent<TcDeaf>();
    auto& b = o.addComponent<TcHearer>();
    GameObject& elsewhere = w.object("Elsewhere");
    auto& c = elsewhere.addComponent<TcHearer>();
    const size_t lines = w.log().size();
    o.sendMessage("Ping");
    EXPECT_EQ(a.pings, 1);
    EXPECT_EQ(b.pings, 1);
    EXPECT_EQ(deaf.pings, 0);
    EXPECT_EQ(c.pings, 0);
    o.sendMessage("NobodyHasThis");  // no receiver: nothing at all
    EXPECT_EQ(w.log().size(), lines);
    o.sendMessage("Hear", 3);  // an int reaches a float operation
    EXPECT_FLOAT_EQ(a.got, 3.0f);
    EXPECT_FLOAT_EQ(b.got, 3.0f);
    o.sendMessage("Hear", std::string("loud"));  // a wrong type: one line per receiver, no call
    // The value is still the 3 from the message before, so the mismatched argument did not reach
    // Hear.
    EXPECT_FLOAT_EQ(a.got, 3.0f);
    EXPECT_EQ(linesWith(w, "O: TcHearer.Hear:"), 2);
    // A timed call by name reaches an operation of the component's own type only.
    a.invoke("Ping", 0.0f);
    // A delay of 0 falls due in the next frame, so one frame is enough for the call.
    w.frames(1);
    EXPECT_EQ(a.pings, 2);
    EXPECT_EQ(b.pings, 1);
}

namespace {
// The list is shared by all TcOrder components, which gives one order across objects. It outlives
// each TestWorld, so it has to be cleared before every use.
std::vector<std::string>& fired() {
    static std::vector<std::string> f;
    return f;
}
struct TcOrder : Behaviour {
    void A() { fired().push_back(gameObject().name() + ".A"); }
    void B() { fired().push_back(gameObject().name() + ".B"); }
    void C() { fired().push_back(gameObject().name() + ".C"); }
    Routine R(float s) {
        co_await waitSeconds(s);
        fired().push_back(gameObject().name() + ".R");
    }
    static void reflect(Reflect<TcOrder>& r) {
        r.op("A", &TcOrder::A).op("B", &TcOrder::B).op("C", &TcOrder::C);
    }
};
}  // namespace

TEST(TimedCalls, FallDueInDueOrderWithTiesInSchedulingOrder) {
    Registry::instance().component<TcOrder>("TcOrder");
    TestWorld w;
    auto& x = w.object("X").addComponent<TcOrder>();
    auto& y = w.object("Y").addComponent<TcOrder>();
    fired().clear();
    // All of these fall due within one frame of 1/10 s.
    x.invoke(&TcOrder::A, 0.08f);
    y.invoke("B", 0.02f);
    // The routine runs to its wait at once, so its 0.08 s wait takes its place in scheduling order
    // right here, between X.A and Y.C.
    x.startRoutine(x.R(0.08f));
    y.invoke(&TcOrder::C, 0.08f);
    x.invoke("B", 0.05f);
    y.invoke(&TcOrder::A, 0.08f);
    // The single long frame makes everything due together, so the order seen has to come from the
    // due times and not from the frames.
    w.frames(1, 0.1f);
    // Y.B at 0.02 and X.B at 0.05 come first. The four entries due at 0.08 then follow in the
    // order they were scheduled.
    EXPECT_EQ(fired(), (std::vector<std::string>{"Y.B", "X.B", "X.A", "X.R", "Y.C", "Y.A"}));

    // A repeating call that falls due several times within a long frame fires each time, in time
    // order with the others.
    fired().clear();
    x.invokeRepeating(&TcOrder::C, 0.05f, 0.1f);  // 0.05, 0.15, 0.25
    y.invoke(&TcOrder::A, 0.2f);
    w.frames(1, 0.3f);
    // C fires at 0.05 and 0.15, then Y.A at 0.2, then C at 0.25. The next C would be due at 0.35,
    // past the end of this 0.3 s frame.
    EXPECT_EQ(fired(), (std::vector<std::string>{"X.C", "X.C", "Y.A", "X.C"}));
}

namespace {
struct TcChain : Behaviour {
    int links = 0, repeats = 0;
    // Starts as true, so finding false later proves that Link ran and saw itself as not pending.
    bool invokingInside = true;
    void Link() {
        invokingInside = isInvoking(&TcChain::Link);
        // The first four calls schedule a successor and the fifth does not, so the chain ends by
        // itself at 5 links.
        if (++links < 5) invoke(&TcChain::Link, 0.1f);
    }
    void Repeat() {
        // The repeat is cancelled from within its own third call, and no fourth may follow.
        if (++repeats == 3) cancelInvoke(&TcChain::Repeat);
    }
    static void reflect(Reflect<TcChain>& r) { r.op("Link", &TcChain::Link).op("Repeat", &TcChain::Repeat); }
};
}  // namespace

TEST(TimedCalls, ACallMayScheduleOrCancelItself) {
    Registry::instance().component<TcChain>("TcChain");
    TestWorld w;
    auto& c = w.object("C").addComponent<TcChain>();
    c.invoke("Link", 0.1f);
    c.invokeRepeating(&TcChain::Repeat, 0.1f, 0.1f);
    w.seconds(0.25f);
    // Links are due at about 0.1 and 0.2 s, and the third is still pending at 0.25 s.
    EXPECT_EQ(c.links, 2);
    EXPECT_FALSE(c.invokingInside);  // a single call is no longer pending while it runs
    EXPECT_TRUE(c.isInvoking("Link"));
    w.seconds(1.0f);
    EXPECT_EQ(c.links, 5);
    EXPECT_EQ(c.repeats, 3);
    EXPECT_FALSE(c.isInvoking());
    EXPECT_EQ(w->pendingTimedCalls(), 0u);
}

namespace {
// Both operations cancel first and schedule afterwards, and that order is the point: the cancel
// may only affect what existed before it, so the new call has to survive.
struct TcRestart : Behaviour {
    int calls = 0;
    void Again() {
        ++calls;
        cancelInvoke(&TcRestart::Again);  // drops nothing but itself...
        invoke(&TcRestart::Again, 0.1f);  // ...and schedules the next one
    }
    void Pulse() {
        ++calls;
        // This also ends the repeat that is running now. A single call 0.2 s later takes its
        // place.
        cancelInvoke();
        invoke(&TcRestart::Pulse, 0.2f);
    }
    static void reflect(Reflect<TcRestart>& r) {
        r.op("Again", &TcRestart::Again).op("Pulse", &TcRestart::Pulse);
    }
};
}  // namespace

TEST(TimedCalls, ACancelInsideACallDoesNotHideTheCallItSchedulesNext) {
    Registry::instance().component<TcRestart>("TcRestart");
    TestWorld w;
    auto& single = w.object("S").addComponent<TcRestart>();
    single.invoke(&TcRestart::Again, 0.1f);
    auto& repeating = w.object("R").addComponent<TcRestart>();
    repeating.invokeRepeating(&TcRestart::Pulse, 0.1f, 0.1f);
    w.seconds(0.15f);
    EXPECT_EQ(single.calls, 1);
    EXPECT_EQ(repeating.calls, 1);
    EXPECT_TRUE(single.isInvoking(&TcRestart::Again));
    EXPECT_TRUE(repeating.isInvoking("Pulse"));
    w.seconds(0.2f);
    EXPECT_GE(single.calls, 3);
    // Pulse runs at about 0.1 and 0.3 s. If the original repeat had survived the cancel, its call
    // due at 0.2 s would push the count past 2.
    EXPECT_EQ(repeating.calls, 2);
    EXPECT_TRUE(single.isInvoking());
    EXPECT_TRUE(repeating.isInvoking());
}
