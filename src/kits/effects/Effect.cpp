/*
 * Runs an effect as a start and a timed end: play() shows the children and schedules finish(),
 * which removes the object or hides them again.
 */
#include "kits/effects/Effect.h"

#include "platform/core/Checks.h"

#include "platform/core/GameObject.h"

namespace kits {

using namespace platform;

void Effect::reflect(Reflect<Effect>& r) {
    r.field("kind", &Effect::kind)
        .field("lifetime", &Effect::lifetime)
        .field("playOnAwake", &Effect::playOnAwake)
        .field("destroyOnEnd", &Effect::destroyOnEnd)
        .field("clip", &Effect::clip)
        .field("audioSource", &Effect::audioSource)
        .field("playing", &Effect::playing)
        .field("plays", &Effect::plays)
        .op("Play", &Effect::Play)
        .op("Finish", &Effect::finish)
        .validate([](const Effect& e) -> std::optional<Invalid> {
            return checks::notNegative("lifetime", e.lifetime);
        });
}

void Effect::awake() {
    if (!audioSource) audioSource = getComponent<AudioSource>();
    if (playOnAwake)
        play();
    else
        showParts(false);
}

void Effect::play() {
    // Drops the end left by an earlier play(): with lifetime 3, a replay at 2 s would otherwise
    // end at 3 s, not 5 s.
    cancelInvoke(&Effect::finish);
    playing = true;
    ++plays;
    showParts(true);
    if (clip && audioSource) audioSource->playOneShot(clip);
    invoke(&Effect::finish, lifetime);
}

void Effect::finish() {
    // Finish can also be called as an operation before the time is up; the end still pending must
    // not cut a later play() short.
    cancelInvoke(&Effect::finish);
    if (destroyOnEnd) {
        destroy(gameObject());
        return;
    }
    playing = false;
    showParts(false);
}

void Effect::showParts(bool on) {
    for (Transform* child : transform().children()) child->gameObject().setActive(on);
}

}  // namespace kits
