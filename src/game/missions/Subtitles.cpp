/*
 * Turns elapsed game time into the text on a shared label. CallSubtitles starts when it is told to
 * and asks lineAt() which line is due; TalkSubtitles watches the talk's latch and moves through
 * its phases by itself. Both choose the line before adding the frame's time, so the first one
 * starts at zero.
 */
#include "game/missions/Subtitles.h"

#include <cmath>

#include "platform/core/Time.h"

namespace game {

using namespace platform;

const std::string* lineAt(const std::vector<std::string>& lines, float length, float elapsed) {
    // The negated comparisons also turn away NaN, which would otherwise reach the index cast.
    if (lines.empty() || !(length > 0.0f) || !(elapsed >= 0.0f) || elapsed >= length) return nullptr;
    // Three lines over 9 seconds get 3 seconds each: at 4 seconds, 4 / 9 * 3 is 1.33, so index 1.
    // The clamp below covers rounding that reaches the line count just before the end.
    const auto index = static_cast<size_t>(std::floor(elapsed / length * static_cast<float>(lines.size())));
    return &lines[std::min(index, lines.size() - 1)];
}

// ---- CallSubtitles ----

void CallSubtitles::reflect(Reflect<CallSubtitles>& r) {
    r.field("calls", &CallSubtitles::calls)
        .field("secondCall", &CallSubtitles::secondCall)
        .field("lines", &CallSubtitles::lines)
        .field("subtitle", &CallSubtitles::subtitle)
        .field("buttons", &CallSubtitles::buttons)
        .op("Answered", &CallSubtitles::Answered);
}

void CallSubtitles::show(const std::string& text) {
    if (subtitle && subtitle->text != text) subtitle->text = text;
}

void CallSubtitles::Answered() {
    for (const Ref<GameObject>& button : buttons)
        if (button) button->setActive(false);
    running_ = true;
    elapsed_ = 0.0f;
    // Updating at once puts the first line up without waiting for the next frame.
    update();
}

void CallSubtitles::update() {
    if (!running_ || !calls) return;
    const float length = static_cast<float>(secondCall ? calls->AudioClipTiming2 : calls->AudioClipTiming);
    const std::string* line = lineAt(lines, length, elapsed_);
    elapsed_ += Time::deltaTime();
    if (line) {
        show(*line);
        return;
    }
    running_ = false;
    show("");
}

void CallSubtitles::onDestroy() {
    // The label is shared, so it is cleared only if this call was still speaking.
    if (running_) show("");
}

// ---- TalkSubtitles ----

void TalkSubtitles::reflect(Reflect<TalkSubtitles>& r) {
    r.field("talk", &TalkSubtitles::talk)
        .field("playerLine", &TalkSubtitles::playerLine)
        .field("manLine", &TalkSubtitles::manLine)
        .field("subtitle", &TalkSubtitles::subtitle);
}

void TalkSubtitles::start() {
    if (!talk) talk = getComponent<DiscussionAnimation>();
}

void TalkSubtitles::finish() {
    phase_ = Phase::Done;
    if (subtitle) subtitle->text.clear();
}

void TalkSubtitles::lateUpdate() {
    if (!talk || !subtitle || phase_ == Phase::Done) return;
    // The talk is armed by its own start step and has begun once its latch is spent.
    if (phase_ == Phase::Waiting) {
        // Seeing the latch set first tells a talk not yet armed from one already begun, as both
        // read false.
        if (talk->oneTime) phase_ = Phase::Armed;
        return;
    }
    if (phase_ == Phase::Armed) {
        if (talk->oneTime) return;
        phase_ = Phase::Talking;
        elapsed_ = 0.0f;
    }
    if (!talk->animatedCamera || !talk->animatedCamera->activeInHierarchy()) return finish();
    const std::string* line = nullptr;
    // With times of 4 and 3 seconds, playerLine shows before 4, manLine from 4 until 7, and then
    // the label is cleared for good.
    if (elapsed_ < talk->talkingTime)
        line = &playerLine;
    else if (elapsed_ < talk->talkingTime + talk->talkingTime2)
        line = &manLine;
    elapsed_ += Time::deltaTime();
    if (!line) return finish();
    if (subtitle->text != *line) subtitle->text = *line;
}

}  // namespace game
