// Scenario steps and expectations of the physics backend (see BulletPhysics.h).
#include <cmath>
#include <sstream>

#include "engine/Scenario.h"
#include "engine/Values.h"
#include "engine/physics/BulletPhysics.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {

// The pointer is dereferenced right after the null check, so this relies on fail() not returning.
// The other checks here lean on that too, such as the one for a missing Rigidbody in stepPush.
BulletPhysics& backend(ScenarioRun& run, const yaml::Node& at) {
    BulletPhysics* p = BulletPhysics::of(run.world());
    if (!p) run.fail(at, "this world has no physics backend");
    return *p;
}

platform::Vector3 readVector(ScenarioRun& run, const yaml::Node& n, const std::string& where) {
    platform::Vector3 v;
    readValue(*platform::typeDesc<platform::Vector3>(), n, &v, {}, where);
    // NaN must be stopped here: a comparison with NaN is false, so a NaN coordinate in an expected
    // position would never exceed the tolerance and the expectation would pass.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        run.fail(n, where + ": must be finite");
    return v;
}

std::string show(const platform::Vector3& v) {
    std::ostringstream s;
    s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return s.str();
}

void stepPush(ScenarioRun& run, const yaml::Node& v) {
    yaml::Node obj = v.get("object"), vel = v.get("velocity");
    if (!v.isMapping() || !obj.isScalar() || !vel.valid())
        run.fail(v, "push: expected {object: Path, velocity: [x, y, z]}");
    // Refusing unknown keys makes a misspelt or extra key fail the scenario instead of being
    // silently ignored.
    for (auto [k, x] : v.entries())
        if (k.scalar() != "object" && k.scalar() != "velocity")
            run.fail(k, "push: unknown key \"" + std::string(k.scalar()) + "\"");
    platform::GameObject& o = run.object(obj, obj.scalar());
    auto* rb = o.getComponent<platform::Rigidbody>();
    if (!rb) run.fail(obj, "push: " + o.path() + " has no Rigidbody");
    // The given velocity is handed over as it stands; no force, mass or present velocity enters
    // into it here.
    rb->setVelocity(readVector(run, vel, "push.velocity"));
}

void expectPosition(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isMapping()) run.fail(v, "position: expected {Path: [x, y, z], tolerance: t}");
    float tolerance = 0.01f;
    // Read ahead of the loop, so one tolerance holds for each path in the mapping, wherever its
    // key stands.
    if (yaml::Node t = v.get("tolerance"); t.valid()) {
        tolerance = run.number(t, "position.tolerance");
        if (tolerance < 0) run.fail(t, "position.tolerance: expected a number of 0 or more");
    }
    for (auto [k, x] : v.entries()) {
        if (k.scalar() == "tolerance") continue;
        platform::GameObject& o = run.object(k, k.scalar());
        const platform::Vector3 want = readVector(run, x, "position");
        const platform::Vector3 seen = o.transform().position();
        // Each axis is held to the tolerance by itself, so with 0.01 an object 0.009 off on all
        // three axes passes, though it is about 0.0156 away. The sum turns non-finite when a
        // coordinate is NaN or infinite; without that test a NaN position would pass, since its
        // comparisons are all false.
        if (std::fabs(seen.x - want.x) > tolerance || std::fabs(seen.y - want.y) > tolerance ||
            std::fabs(seen.z - want.z) > tolerance || !std::isfinite(seen.x + seen.y + seen.z)) {
            std::ostringstream s;
            s << "position: " << k.scalar() << " expected " << show(want) << " (within " << tolerance
              << "), saw " << show(seen);
            run.fail(x, s.str());
        }
    }
}

// The forward axis of objects: {Path: [x, y, z], tolerance: t} (the axis is compared as given,
// normalised).
void expectForward(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isMapping()) run.fail(v, "forward: expected {Path: [x, y, z], tolerance: t}");
    float tolerance = 0.01f;
    if (yaml::Node t = v.get("tolerance"); t.valid()) {
        auto d = t.isScalar() ? t.asDouble() : std::nullopt;
        // Written as a negated >= so that NaN is refused along with negative numbers.
        if (!d || !(*d >= 0)) run.fail(t, "forward.tolerance: expected a number of 0 or more");
        tolerance = static_cast<float>(*d);
    }
    for (auto [k, x] : v.entries()) {
        if (k.scalar() == "tolerance") continue;
        platform::GameObject& o = run.object(k, k.scalar());
        // Only the direction counts: [0, 0, 2] asks for the same axis as [0, 0, 1].
        const platform::Vector3 want = readVector(run, x, "forward").normalized();
        const platform::Vector3 seen = o.transform().forward();
        if (!platform::Vector3::approxEqual(seen, want, tolerance)) {
            std::ostringstream s;
            s << "forward: " << k.scalar() << " expected " << show(want) << " (within " << tolerance
              << "), saw " << show(seen);
            run.fail(x, s.str());
        }
    }
}

// "kind A B" matches a logged "kind A B" or "kind B A" (names may hold spaces: every split is tried).
bool matches(const std::string& want, const std::string& seen, bool contacts) {
    if (want == seen) return true;
    // For "enter A B" the space is at 5, so the head is "enter " and the names are "A B". With no
    // space, npos + 1 wraps to 0, which the next line takes as no match. Contact texts carry no
    // kind, so their head is empty.
    const size_t headEnd = contacts ? 0 : want.find(' ') + 1;
    if (!contacts && headEnd == 0) return false;
    const std::string head = want.substr(0, headEnd);
    const std::string names = want.substr(headEnd);
    // "Big Box Ball" is tried as "Box Ball Big", then as "Ball Big Box". Nothing tells which split
    // is the real one, so either order is accepted.
    for (size_t c = names.find(' '); c != std::string::npos; c = names.find(' ', c + 1))
        if (seen == head + names.substr(c + 1) + " " + names.substr(0, c)) return true;
    return false;
}

// Compares the list with the log one by one: order and number must both agree, and an empty list
// demands that nothing was logged. Only events of the wanted sort are looked at, so a stray
// contact does not fail "triggers".
void expectEvents(ScenarioRun& run, const yaml::Node& v, const char* what, bool contacts) {
    if (!v.isSequence()) run.fail(v, std::string(what) + ": expected a list of events");
    std::vector<std::string> seen;
    for (const std::string& e : backend(run, v).eventsSinceMark()) {
        // rfind from position 0 is a prefix test. The 8 characters of "contact " are cut off, so
        // "contact A B" is compared as "A B".
        const bool isContact = e.rfind("contact ", 0) == 0;
        if (isContact == contacts) seen.push_back(contacts ? e.substr(8) : e);
    }
    auto listed = [&] {
        std::string s;
        for (const auto& e : seen) s += "\n    " + e;
        return seen.empty() ? std::string(", saw none") : ", saw:" + s;
    };
    size_t i = 0;
    for (yaml::Node want : v) {
        if (!want.isScalar()) run.fail(want, std::string(what) + ": expected an event text");
        const std::string w(want.scalar());
        if (i >= seen.size()) run.fail(want, std::string(what) + ": expected \"" + w + "\"" + listed());
        const bool ok = matches(w, seen[i], contacts);
        if (!ok)
            run.fail(want, std::string(what) + ": expected \"" + w + "\" as event " + std::to_string(i + 1) +
                               listed());
        ++i;
    }
    // The loop fails before i can pass seen.size(), so the subtraction below cannot wrap.
    if (i != seen.size())
        run.fail(v, std::string(what) + ": " + std::to_string(seen.size() - i) +
                        " more event(s) than expected" + listed());
}

}  // namespace

void registerPhysicsScenarios() {
    ScenarioRunner::addStep("push", stepPush);
    ScenarioRunner::addExpectation("position", expectPosition);
    ScenarioRunner::addExpectation("forward", expectForward);
    ScenarioRunner::addExpectation(
        "triggers", [](ScenarioRun& run, const yaml::Node& v) { expectEvents(run, v, "triggers", false); });
    ScenarioRunner::addExpectation(
        "contacts", [](ScenarioRun& run, const yaml::Node& v) { expectEvents(run, v, "contacts", true); });
    // A world without a backend is passed over here, while the event expectations fail on one
    // through backend().
    ScenarioRunner::addExpectHook([](ScenarioRun& run) {
        if (BulletPhysics* p = BulletPhysics::of(run.world())) p->mark();
    });
    // The expectations above read the event lines.
    ScenarioRunner::addStartHook([](ScenarioRun& run) {
        if (BulletPhysics* p = BulletPhysics::of(run.world())) p->recordEvents(true);
    });
}

}  // namespace engine
