/*
 * Counts rounds of a track from gate triggers and lets a line count a crossing only after a new
 * round. LapGate reports the player's entry to the LapGates above it, whose passed moves the
 * chain; countCrossing then compares the rounds with the line's own counter.
 */
#include "game/racing/LapGates.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace game {

using namespace platform;

void LapGates::reflect(Reflect<LapGates>& r) {
    r.field("gates", &LapGates::gates).field("next", &LapGates::next).field("rounds", &LapGates::rounds);
}

void LapGates::start() {
    next = 0;
    rounds = 0;
    // With no gate the track's lines never count; with one, a car could go half way and back.
    if (gates.size() < 2)
        log("LapGates: a chain of " + std::to_string(gates.size()) + " gates on " + gameObject().name() +
            "; a lap needs two or more");
}

void LapGates::passed(const GameObject& gate) {
    // A gate out of turn is ignored and resets nothing, so the chain still waits for the same one.
    if (next < 0 || next >= static_cast<int32_t>(gates.size()) || gates[next].get() != &gate) return;
    if (++next < static_cast<int32_t>(gates.size())) return;
    next = 0;
    ++rounds;
}

bool LapGates::fromBehind(const GameObject& line, const GameObject& car) {
    const Transform& at = line.transform();
    return Vector3::dot(car.transform().position() - at.position(), at.forward()) < 0.0f;
}

bool LapGates::countCrossing(const GameObject& line, const GameObject& car, int32_t& counted) const {
    if (!fromBehind(line, car) || rounds <= counted) return false;
    // Takes the whole total rather than adding one: with rounds 3 and counted 1, one crossing
    // counts and the next waits for round 4.
    counted = rounds;
    return true;
}

void LapGate::reflect(Reflect<LapGate>&) {}

void LapGate::onTriggerEnter(Collider& car) {
    if (!car.compareTag("Player")) return;
    Ref<LapGates>(gameObject().getComponentInParent<LapGates>())->passed(gameObject());
}

}  // namespace game
