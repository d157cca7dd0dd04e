/*
 * Keeps the label in step with the shared loss state by polling it each frame, writing the text
 * only when it differs.
 */
#include "game/flow/LossReason.h"

#include "game/flow/GameManager.h"

namespace game {

using namespace platform;

void LossReason::Reason::reflect(Reflect<Reason>& r) {
    r.field("cause", &Reason::cause).field("text", &Reason::text);
}

void LossReason::reflect(Reflect<LossReason>& r) {
    r.field("reasons", &LossReason::reasons).field("label", &LossReason::label);
}

void LossReason::start() {
    if (!label) label = getComponent<Text>();
}

std::string_view LossReason::textFor(std::string_view cause) const {
    // "runOver:Marco" gives "runOver"; without a ':' find() returns npos and the kind is the whole
    // cause.
    const std::string_view kind = cause.substr(0, cause.find(':'));
    const Reason* byKind = nullptr;
    for (const Reason& reason : reasons) {
        if (reason.cause == cause) return reason.text;
        // Only remembered, since a later entry may still match the whole cause; the first kind
        // match wins.
        if (!byKind && reason.cause == kind) byKind = &reason;
    }
    return byKind ? std::string_view(byKind->text) : std::string_view();
}

void LossReason::update() {
    if (!label) return;
    const std::string_view text =
        GameManager::GameOver ? textFor(GameManager::lossCause) : std::string_view();
    if (label->text != text) label->text = std::string(text);
}

}  // namespace game
