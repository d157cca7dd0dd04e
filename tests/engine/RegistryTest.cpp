// The type registry: fields in declaration order, value kinds, enums, nested records, vectors,
// statics and operations by name.
#include <gtest/gtest.h>

#include <array>

#include "engine/Values.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Fly is given 5 and leaves a gap after Drive (1), so a value and its position differ: looking up
// 5 has to give "Fly", although Fly sits at index 2.
enum class RgMode { Walk, Drive, Fly = 5 };

// A nested record, used by RgSample both as a single field and as a vector element. It is not a
// Behaviour, and registerSample does not name it. The defaulted comparison lets the tests compare
// whole points and whole vectors of them.
struct RgPoint {
    float x = 0.0f;
    std::string label;
    static void reflect(Reflect<RgPoint>& r) { r.field("x", &RgPoint::x).field("label", &RgPoint::label); }
    bool operator==(const RgPoint&) const = default;
};

// The component under test, with fields of many kinds so that the tests can go through kinds,
// scene loading, copying and operations on one type. flights is left out of reflect on purpose of
// counting only: adding it there would change the field list that the first test checks entry by
// entry.
struct RgSample : Behaviour {
    bool flag = false;
    int32_t count = 0;
    float speed = 0.0f;
    std::string title;
    Vector3 pos;
    Color tint;
    RgMode mode = RgMode::Walk;
    RgPoint point;
    std::vector<RgPoint> points;
    std::vector<int32_t> counts;
    Ref<GameObject> target;
    int flights = 0;

    // One copy for the whole process, so a value set in one test would still be there in the next
    // unless it is reset. The starting values here match the ones handed to statics() in reflect.
    static inline int32_t Score = 0;
    static inline bool Paused = false;
    static inline std::string Level = "start";

    // The body is empty, but the override itself matters: it is what gives this type the
    // kHookUpdate bit that the first test expects.
    void update() override {}
    void Reset() { count = 0; }
    void SetSpeed(float s) { speed = s; }
    void SetCount(int32_t c) { count = c; }
    void SetTitle(const std::string& t) { title = t; }
    void SetMode(RgMode m) { mode = m; }
    // Stores each argument in a different field, so a test can see that both arrived, in the right
    // order, and that neither was stored when the call was refused.
    void Aim(const std::string& who, float seconds) {
        title = who;
        speed = seconds;
    }
    // Counts once before the suspension and once after it, so flights shows how far the routine
    // has come: odd while it waits for the next frame, even when it has run through.
    Routine Fly() {
        ++flights;
        co_await nextFrame();
        ++flights;
    }
    // The order of these calls is part of what is tested: fields are compared by index with the
    // expected table, and ops[0] must be Reset. The last argument of each statics() call is the
    // value that resetStatics() puts back.
    static void reflect(Reflect<RgSample>& r) {
        r.field("flag", &RgSample::flag)
            .field("count", &RgSample::count)
            .field("speed", &RgSample::speed)
            .field("title", &RgSample::title)
            .field("pos", &RgSample::pos)
            .field("tint", &RgSample::tint)
            .field("mode", &RgSample::mode)
            .field("point", &RgSample::point)
            .field("points", &RgSample::points)
            .field("counts", &RgSample::counts)
            .field("target", &RgSample::target)
            .op("Reset", &RgSample::Reset)
            .op("SetSpeed", &RgSample::SetSpeed)
            .op("SetCount", &RgSample::SetCount)
            .op("SetTitle", &RgSample::SetTitle)
            .op("SetMode", &RgSample::SetMode)
            .op("Fly", &RgSample::Fly)
            .op("Aim", &RgSample::Aim)
            .statics("Score", &RgSample::Score, 0)
            .statics("Paused", &RgSample::Paused, false)
            .statics("Level", &RgSample::Level, "start");
    }
};

struct RgPlain : Behaviour {};  // overrides no frame hook

// Each test calls this first, so any of them can run alone. Repeated calls are fine because
// registering a type again returns the TypeInfo it already has. The enum is registered by name
// with its values, which is where the texts "Walk", "Drive" and "Fly" in scene files and messages
// come from.
const TypeInfo& registerSample() {
    auto& r = Registry::instance();
    r.enumeration<RgMode>("RgMode", {{"Walk", RgMode::Walk}, {"Drive", RgMode::Drive}, {"Fly", RgMode::Fly}});
    r.component<RgPlain>("RgPlain");
    return r.component<RgSample>("RgSample");
}

}  // namespace

TEST(Registry, FieldsComeInDeclarationOrderWithTheirKinds) {
    const TypeInfo& t = registerSample();
    EXPECT_EQ(&Registry::instance().component<RgSample>("RgSampleAgain"), &t);  // registered once
    EXPECT_EQ(Registry::instance().find("RgSample"), &t);
    EXPECT_EQ(Registry::instance().find(std::type_index(typeid(RgSample))), &t);
    // The name given on the second registration is dropped; it does not become an alias.
    EXPECT_EQ(Registry::instance().find("RgSampleAgain"), nullptr);
    // One row per field, in the order of reflect. A null typeName means that the name of the type
    // is not compared, only its kind.
    struct Expect {
        const char* name;
        Kind kind;
        const char* typeName;
    } expected[] = {
        {"flag", Kind::Bool, "bool"},
        {"count", Kind::Int, "int32"},
        {"speed", Kind::Float, "float"},
        {"title", Kind::String, "string"},
        {"pos", Kind::Vector3, "Vector3"},
        {"tint", Kind::Color, "Color"},
        {"mode", Kind::Enum, "RgMode"},
        {"point", Kind::Record, nullptr},
        {"points", Kind::Vector, nullptr},
        {"counts", Kind::Vector, "vector<int32>"},
        {"target", Kind::Ref, "Ref<GameObject>"},
    };
    // This has to stop the test on a mismatch, because the loop below runs to the size of t.fields
    // and would read past the end of the table if a field were added only to reflect.
    ASSERT_EQ(t.fields.size(), std::size(expected));
    for (size_t i = 0; i < t.fields.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(t.fields[i].name, expected[i].name);
        EXPECT_EQ(t.fields[i].type->kind, expected[i].kind);
        if (expected[i].typeName) EXPECT_EQ(t.fields[i].type->name, expected[i].typeName);
    }
    const TypeDesc* point = t.field("point")->type;
    ASSERT_TRUE(point->record);
    ASSERT_EQ(point->record->fields.size(), 2u);
    EXPECT_EQ(point->record->fields[0].name, "x");
    EXPECT_EQ(point->record->fields[1].name, "label");
    // Compared by address: the vector's element and the single field share one description of
    // RgPoint.
    EXPECT_EQ(t.field("points")->type->element, point);
    const TypeDesc* mode = t.field("mode")->type;
    ASSERT_EQ(mode->enumValues.size(), 3u);
    // The lookup goes by value, not by index; the enum has just three entries.
    EXPECT_EQ(mode->enumName(5), "Fly");
    // Starts at a value no enumerator has, so the 1 checked below can only have been written by
    // the lookup.
    int64_t v = -1;
    EXPECT_TRUE(mode->enumValue("Drive", v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(mode->enumValue("Swim", v));
    EXPECT_EQ(t.field("nothing"), nullptr);

    // Only behaviours that override a frame hook are walked by the frame.
    EXPECT_TRUE(t.isBehaviour);
    EXPECT_EQ(t.hooks, static_cast<uint32_t>(kHookUpdate));
    EXPECT_EQ(Registry::instance().find("RgPlain")->hooks, 0u);
    ASSERT_EQ(t.ops.size(), 7u);
    EXPECT_EQ(t.ops[0].name, "Reset");
    // A null arg is how an operation without a parameter is told from one that takes a value.
    EXPECT_EQ(t.op("Reset")->arg, nullptr);
    EXPECT_EQ(t.op("SetSpeed")->arg->kind, Kind::Float);
    EXPECT_TRUE(t.op("Fly")->returnsRoutine);
}

TEST(Registry, SceneFilesSetEveryKindAndCopiesKeepThem) {
    registerSample();
    TestWorld w;
    // Sets each reflected field to something other than its default, so a field that was skipped
    // shows up below. The target is given as an object path.
    w.loadYaml(R"(
objects:
  - name: Goal
  - name: S
    components:
      - RgSample:
          flag: true
          count: -12
          speed: 2.5
          title: "Level 3"
          pos: [1, 2, 3]
          tint: [1, 0.5, 0]
          mode: Fly
          point: {x: 4, label: here}
          points: [{x: 1}, {x: 2, label: b}]
          counts: [3, 1, 2]
          target: Goal
)");
    auto* s = find("S")->getComponent<RgSample>();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->count, -12);
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_EQ(s->title, "Level 3");
    EXPECT_EQ(s->pos, (Vector3{1, 2, 3}));
    EXPECT_FLOAT_EQ(s->tint.g, 0.5f);
    // The scene lists three numbers for tint, so alpha is expected to be 1.
    EXPECT_FLOAT_EQ(s->tint.a, 1.0f);
    EXPECT_EQ(s->mode, RgMode::Fly);
    EXPECT_EQ(s->point, (RgPoint{4, "here"}));
    // The first entry lists only x, so its label keeps the default of RgPoint, an empty string.
    EXPECT_EQ(s->points, (std::vector<RgPoint>{{1, ""}, {2, "b"}}));
    EXPECT_EQ(s->counts, (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(s->target.get(), find("Goal"));
    const TypeInfo& t = s->type();
    EXPECT_EQ(engine::formatValue(*t.field("mode")->type, &s->mode), "Fly");

    // The copy must carry the loaded values, not the defaults of the type. Its target lies outside
    // the copied object, so it still points at the same Goal.
    GameObject& copy = instantiate(s->gameObject());
    auto* c = copy.getComponent<RgSample>();
    EXPECT_EQ(c->mode, RgMode::Fly);
    EXPECT_EQ(c->point, s->point);
    EXPECT_EQ(c->points, s->points);
    EXPECT_EQ(c->counts, s->counts);
    EXPECT_EQ(c->title, s->title);
    EXPECT_EQ(c->target.get(), find("Goal"));

    // value is pasted between the braces of an RgSample entry, and error is a part of the message,
    // not all of it. The count case uses 3000000000 because the largest int32 is 2147483647.
    struct Case {
        const char* value;
        const char* error;
    } cases[] = {
        {"mode: Swim", "RgSample.mode: expected one of Walk, Drive, Fly, got Swim"},
        {"point: {y: 1}", "RgSample.point: RgPoint has no field \"y\""},
        {"points: [{x: one}]", "expected a number"},
        {"counts: 3", "RgSample.counts: expected a list"},
        {"count: 3000000000", "does not fit in 32 bits"},
        {"tint: [1]", "RgSample.tint"},
        {"flag: maybe", "RgSample.flag: expected true or false"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value);
        // The component entry is the fourth line of this text, which is why each message has to
        // begin with "r.yaml:4:" whatever the value is.
        auto err = w.tryLoadYaml(
            std::string("objects:\n  - name: Bad\n    components:\n      - RgSample: {") + k.value + "}\n",
            "r.yaml");
        ASSERT_TRUE(err);
        EXPECT_EQ(err->rfind("r.yaml:4:", 0), 0u) << *err;
        EXPECT_NE(err->find(k.error), std::string::npos) << *err;
        EXPECT_TRUE(find("S"));  // the running scene stays
    }
}

TEST(Registry, StaticsGoBackToTheirInitialValues) {
    registerSample();
    // Statics are looked up by the component's registered name, a dot and the name of the static.
    const StaticInfo* score = Registry::instance().findStatic("RgSample.Score");
    ASSERT_TRUE(score);
    EXPECT_EQ(score->owner, "RgSample");
    EXPECT_EQ(score->name, "Score");
    // The registry holds the address of the variable itself, so a reset reaches what the code
    // reads directly.
    EXPECT_EQ(score->address, &RgSample::Score);
    RgSample::Score = 40;
    RgSample::Paused = true;
    RgSample::Level = "end";
    Registry::instance().resetStatics();
    EXPECT_EQ(RgSample::Score, 0);
    EXPECT_FALSE(RgSample::Paused);
    EXPECT_EQ(RgSample::Level, "start");
    RgSample::Score = 7;
    { TestWorld w; }  // every new world starts from the initial values
    EXPECT_EQ(RgSample::Score, 0);
    EXPECT_EQ(Registry::instance().findStatic("RgSample.Nothing"), nullptr);
}

TEST(Registry, OperationsByNameConvertTheirArgument) {
    const TypeInfo& t = registerSample();
    TestWorld w;
    auto& s = w.object("S").addComponent<RgSample>();
    // The rows run in order on the same component. SetCount leaves 9 in count, so the later Reset
    // row proves that its operation really ran. The checks capture s by reference and read it
    // after the call.
    struct Case {
        const char* op;
        Value arg;
        std::function<bool()> check;
    } cases[] = {
        {"SetSpeed", Value(3), [&] { return s.speed == 3.0f; }},         // int to float
        {"SetSpeed", Value(0.25), [&] { return s.speed == 0.25f; }},     // double to float
        {"SetCount", Value(9.0f), [&] { return s.count == 9; }},         // float to int
        {"SetTitle", Value("menu"), [&] { return s.title == "menu"; }},  // a literal to a string
        {"SetMode", Value(RgMode::Drive), [&] { return s.mode == RgMode::Drive; }},
        {"Reset", Value(), [&] { return s.count == 0; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.op);
        t.op(c.op)->call(s, c.arg);
        EXPECT_TRUE(c.check());
    }
    // A wrong argument type is refused before the call.
    s.speed = 1.0f;
    // A direct call reports a wrong type by throwing. The speed set just above must still be there
    // afterwards.
    try {
        t.op("SetSpeed")->call(s, Value(std::string("fast")));
        ADD_FAILURE() << "no throw";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("SetSpeed takes float"), std::string::npos) << e.what();
    }
    EXPECT_THROW(t.op("SetSpeed")->call(s, Value()), std::invalid_argument);  // a missing argument too
    EXPECT_FLOAT_EQ(s.speed, 1.0f);
    // Through a message: one line naming the object, the component and the operation.
    const size_t lines = w.log().size();
    // Unlike the direct call above, a message does not throw on a wrong argument; the same
    // complaint ends up in the log.
    s.sendMessage("SetSpeed", std::string("fast"));
    ASSERT_EQ(w.log().size(), lines + 1);
    EXPECT_EQ(w.log().back().rfind("S: RgSample.SetSpeed: SetSpeed takes float", 0), 0u) << w.log().back();
    EXPECT_FLOAT_EQ(s.speed, 1.0f);
    s.sendMessage("Reset", 5);  // an argument for an operation without one: said, then called
    EXPECT_EQ(w.log().size(), lines + 2);
    EXPECT_TRUE(w.logged("S: RgSample.Reset: takes no argument"));

    // An operation returning a routine runs as a routine of its component.
    t.op("Fly")->call(s, {});
    // The routine runs up to its first suspension within the call itself, so one count is there
    // before any frame has passed.
    EXPECT_EQ(s.flights, 1);
    w.frames(1);
    EXPECT_EQ(s.flights, 2);
    // A timed call can start a routine too. Two frames are enough for it to start and to resume
    // once, which takes flights from 2 to 4.
    s.invoke("Fly", 0.0f);
    w.frames(2);
    EXPECT_EQ(s.flights, 4);
}

// A value keeps what it was given through copies, moves and assignments, whether held inside it
// (numbers, vectors, strings) or on the heap (anything larger), and every held object it made is
// destroyed exactly once.
struct Alive {
    static inline int count = 0;
    std::array<double, 8> payload{};  // larger than a value holds inside itself
    explicit Alive(double v) { payload[0] = v, ++count; }
    Alive(const Alive& o) : payload(o.payload) { ++count; }
    ~Alive() { --count; }
};
struct AliveSmall {
    static inline int count = 0;
    double v;
    explicit AliveSmall(double x) : v(x) { ++count; }
    AliveSmall(const AliveSmall& o) noexcept : v(o.v) { ++count; }
    AliveSmall(AliveSmall&& o) noexcept : v(o.v) { ++count; }
    ~AliveSmall() { --count; }
};

TEST(Value, KeepsWhatItHoldsThroughCopiesAndMoves) {
    const std::string longText(200, 'z');
    {
        Value a(std::string("short")), b(longText), c(Vector3{1, 2, 3}), d(Alive(4.5)), e(AliveSmall(6.5)),
            f(7);
        for (int round = 0; round < 2; ++round) {
            Value copies[] = {a, b, c, d, e, f};
            Value moved[] = {std::move(copies[0]), std::move(copies[1]), std::move(copies[2]),
                             std::move(copies[3]), std::move(copies[4]), std::move(copies[5])};
            for (const Value& m : copies) EXPECT_TRUE(m.empty());
            EXPECT_EQ(moved[0].to<std::string>(), "short");
            EXPECT_EQ(moved[1].to<std::string>(), longText);
            EXPECT_EQ(moved[2].to<Vector3>()->z, 3.0f);
            EXPECT_EQ(moved[3].to<Alive>()->payload[0], 4.5);
            EXPECT_EQ(moved[4].to<AliveSmall>()->v, 6.5);
            EXPECT_EQ(moved[5].to<float>(), 7.0f);
            EXPECT_EQ(moved[5].typeName(), Value(int64_t{1}).typeName());
            // Assignments between kinds of holding, and onto itself.
            moved[0] = moved[3];
            moved[3] = moved[1];
            moved[1] = std::move(moved[4]);
            moved[2] = moved[2];
            EXPECT_EQ(moved[0].to<Alive>()->payload[0], 4.5);
            EXPECT_EQ(moved[3].to<std::string>(), longText);
            EXPECT_EQ(moved[1].to<AliveSmall>()->v, 6.5);
            EXPECT_TRUE(moved[4].empty());
            EXPECT_EQ(moved[2].to<Vector3>()->y, 2.0f);
            EXPECT_FALSE(moved[2].to<std::string>());
        }
        EXPECT_EQ(Alive::count, 1);
        EXPECT_EQ(AliveSmall::count, 1);
    }
    EXPECT_EQ(Alive::count, 0);
    EXPECT_EQ(AliveSmall::count, 0);
    EXPECT_TRUE(Value().empty());
    EXPECT_EQ(Value().typeName(), "nothing");
}

TEST(Registry, OperationsOfTwoArgumentsAreCalledFromCodeOnly) {
    const TypeInfo& t = registerSample();
    TestWorld w;
    auto& s = w.object("S").addComponent<RgSample>();
    const OpInfo* aim = t.op("Aim");
    ASSERT_TRUE(aim);
    // Aim has two parameters, listed in params in the order of its signature.
    EXPECT_EQ(aim->arity, 2u);
    ASSERT_EQ(aim->params.size(), 2u);
    EXPECT_EQ(aim->params[0]->name, "string");

    aim->callWith(s, {Value(std::string("car")), Value(2)});  // int converts to float
    EXPECT_EQ(s.title, "car");
    EXPECT_FLOAT_EQ(s.speed, 2.0f);

    // Wrong count or types are refused before the call, naming the argument.
    s.title = "-";
    // One value for two parameters: the count alone is enough for a refusal.
    EXPECT_THROW(aim->callWith(s, {Value(std::string("x"))}), std::invalid_argument);
    try {
        // The first argument is right and the second is not, so the message must name number 2,
        // counted from 1.
        aim->callWith(s, {Value(std::string("x")), Value(std::string("soon"))});
        ADD_FAILURE() << "no throw";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("argument 2 should be float"), std::string::npos) << e.what();
    }
    EXPECT_THROW(aim->call(s, Value(1)), std::invalid_argument);  // the one-argument path
    EXPECT_EQ(s.title, "-");

    // Messages and timed calls cannot reach it: each says so in one line.
    const size_t lines = w.log().size();
    // Both are refused when asked for: the two log lines are there without a frame being run, and
    // the timed call is not left pending.
    s.sendMessage("Aim", 1);
    s.invoke("Aim", 0.1f);
    EXPECT_EQ(w.log().size(), lines + 2);
    EXPECT_FALSE(s.isInvoking("Aim"));
    EXPECT_EQ(s.title, "-");
    // The single-argument path keeps its own argument type.
    EXPECT_EQ(t.op("SetSpeed")->arity, 1u);
    // callWith also serves operations with one parameter and converts in the same way, here the
    // int 4 to 4.0.
    t.op("SetSpeed")->callWith(s, {Value(4)});
    EXPECT_FLOAT_EQ(s.speed, 4.0f);
}
