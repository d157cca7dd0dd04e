#pragma once
// Subtitles of the mission's spoken lines, on one label of the screen.
//
// CallSubtitles, on a call's handset: its Answered() (bound to the answer button after the call
// controller's own answer) takes the handset's buttons away at once and shows `lines` one after the
// other on `subtitle`, sharing the message's length (AudioClipTiming, or AudioClipTiming2 for the
// second call, of `calls`) evenly; the label is cleared when the message is over.
//
// TalkSubtitles, on a talk zone: when the zone's DiscussionAnimation starts its talk, `playerLine`
// shows for talkingTime seconds, then `manLine` for talkingTime2 seconds, then the label is cleared;
// a talk whose camera is switched off earlier (the talk skipped) clears it at once.
//
// Both count game time, as the calls' and the talk's own timed steps do.
#include <string>
#include <vector>

#include "game/missions/CallingPhone.h"
#include "game/missions/DiscussionAnimation.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace game {

class CallSubtitles : public platform::Behaviour {
  public:
    platform::Ref<CallingPhone> calls;
    bool secondCall = false;
    std::vector<std::string> lines;
    platform::Ref<platform::Text> subtitle;
    std::vector<platform::Ref<platform::GameObject>> buttons;

    static void reflect(platform::Reflect<CallSubtitles>& r);
    void update() override;
    void onDestroy() override;

    void Answered();

  private:
    bool running_ = false;
    float elapsed_ = 0.0f;
    void show(const std::string& text);
};

class TalkSubtitles : public platform::Behaviour {
  public:
    platform::Ref<DiscussionAnimation> talk;
    std::string playerLine;
    std::string manLine;
    platform::Ref<platform::Text> subtitle;

    static void reflect(platform::Reflect<TalkSubtitles>& r);
    void start() override;
    // After the frame's timed calls, so a talk ended this frame clears its line in the same frame.
    void lateUpdate() override;

  private:
    enum class Phase { Waiting, Armed, Talking, Done };
    Phase phase_ = Phase::Waiting;
    float elapsed_ = 0.0f;
    void finish();
};

// The line of `lines` due `elapsed` seconds into a message of `length` seconds shared evenly, or
// nullptr once the message is over (or when there is nothing to show).
const std::string* lineAt(const std::vector<std::string>& lines, float length, float elapsed);

}  // namespace game
