#include "game/racing/CrossingLine.h"

#include "platform/physics/Collider.h"

namespace game {

using namespace platform;

void CrossingLine::reflect(Reflect<CrossingLine>& r) {
    r.field("owed", &CrossingLine::owed);
}

void CrossingLine::start() {
    owed = 0;
}

void CrossingLine::onEnable() {
    // Switched off, the line heard no exit: a car inside it then is not in a visit.
    inside_ = 0;
    visit_ = false;
}

bool CrossingLine::behind(const GameObject& line, const GameObject& car) {
    const Transform& at = line.transform();
    return Vector3::dot(car.transform().position() - at.position(), at.forward()) < 0.0f;
}

bool CrossingLine::ofPlayersCar(const Collider& part) {
    return part.gameObject().transform().root().gameObject().compareTag("Player");
}

bool CrossingLine::enters(const GameObject& car) {
    if (visit_) return counts_;
    visit_ = true;
    counts_ = false;
    if (!behind(gameObject(), car)) return false;  // coming back over the line: settled at the exit
    if (owed > 0) {
        --owed;  // driving forward over the line again after going back over it
        return false;
    }
    counts_ = true;
    return true;
}

void CrossingLine::onTriggerEnter(Collider& part) {
    if (ofPlayersCar(part)) ++inside_;
}

void CrossingLine::onTriggerExit(Collider& part) {
    if (!ofPlayersCar(part) || inside_ <= 0 || --inside_ > 0 || !visit_) return;
    visit_ = false;
    // Out behind the line: it went back over it, or came in from behind and backed out, which
    // takes back the crossing its entry counted (or the one it repaid).
    if (behind(gameObject(), part.gameObject().transform().root().gameObject())) ++owed;
}

}  // namespace game
