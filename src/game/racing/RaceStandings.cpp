/*
 * Works out the player's place in the race and fills the speed, position and final place labels.
 * start copies the waypoints of line into a closed loop and measures it. Each update projects the
 * cars onto that loop with along, and follow turns the result into a distance that keeps growing
 * over the laps, so cars on different laps compare correctly. The final place comes from the
 * finish line's own count instead.
 */
#include "game/racing/RaceStandings.h"

#include <algorithm>
#include <cmath>

#include "kits/vehicles/VehicleController.h"

namespace game {

using namespace platform;

void RaceStandings::reflect(Reflect<RaceStandings>& r) {
    r.field("player", &RaceStandings::player)
        .field("rivals", &RaceStandings::rivals)
        .field("line", &RaceStandings::line)
        .field("speedText", &RaceStandings::speedText)
        .field("positionText", &RaceStandings::positionText)
        .field("finish", &RaceStandings::finish)
        .field("timer", &RaceStandings::timer)
        .field("placeText", &RaceStandings::placeText)
        .field("place", &RaceStandings::place);
}

std::string RaceStandings::ordinal(int n) {
    const int tens = n % 100, units = n % 10;
    const char* suffix = "th";
    // 11, 12 and 13 keep "th", in every hundred: 21 gives "21st" but 111 gives "111th".
    if (tens < 11 || tens > 13) {
        if (units == 1) suffix = "st";
        if (units == 2) suffix = "nd";
        if (units == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

namespace {
Vector3 flat(Vector3 v) {
    return {v.x, 0.0f, v.z};
}
}  // namespace

// Distance round the loop, ignoring height, to the point nearest p. On a square with corners
// (0,0), (10,0), (10,10) and (0,10), p at (12,5) is nearest the second side at t 0.5, which gives
// 10 + 5 = 15.
float RaceStandings::along(const std::vector<Vector3>& points, Vector3 p) {
    const size_t n = points.size();
    float best = 0.0f, bestDistance = INFINITY, start = 0.0f;
    p = flat(p);
    for (size_t i = 0; i < n; ++i) {
        const Vector3 a = flat(points[i]), b = flat(points[(i + 1) % n]);
        const Vector3 seg = b - a;
        const float len = seg.magnitude();
        // Two waypoints at the same spot give a side of no length, and the test avoids dividing by
        // zero.
        const float t = len > 0.0f ? std::clamp(Vector3::dot(p - a, seg) / (len * len), 0.0f, 1.0f) : 0.0f;
        const float d = (a + seg * t - p).magnitude();
        if (d < bestDistance) {
            bestDistance = d;
            best = start + t * len;
        }
        start += len;
    }
    return best;
}

void RaceStandings::start() {
    points_.clear();
    length_ = 0.0f;
    if (line)
        for (size_t i = 0; i < line->count(); ++i) points_.push_back(line->waypoint(i));
    for (size_t i = 0; i < points_.size(); ++i)
        length_ += (flat(points_[(i + 1) % points_.size()]) - flat(points_[i])).magnitude();
    // Slot 0 is the player's and slot i + 1 belongs to rival i.
    progress_.assign(rivals.size() + 1, 0.0f);
    known_.assign(rivals.size() + 1, false);
    if (placeText) placeText->text.clear();
}

float RaceStandings::follow(size_t car, Vector3 p) {
    const float s = along(points_, p);
    if (!known_[car]) {
        known_[car] = true;
        return progress_[car] = s;
    }
    // The value of s plus whole laps nearest to the last progress.
    const float laps = std::round((progress_[car] - s) / length_);
    return progress_[car] = s + laps * length_;
}

void RaceStandings::update() {
    if (!player) return;
    if (speedText)
        if (const auto* car = player->getComponent<kits::VehicleController>())
            speedText->text = std::to_string(static_cast<int>(std::lround(car->speed))) + " km/h";

    // No line, or a single waypoint, leaves the length at 0, which follow would divide by.
    if (length_ > 0.0f) {
        const float mine = follow(0, player->transform().position());
        int shown = 0, ahead = 0;
        for (size_t i = 0; i < rivals.size(); ++i) {
            // An empty or inactive rival counts neither as ahead nor in the total.
            if (!rivals[i] || !rivals[i]->activeInHierarchy()) continue;
            ++shown;
            if (follow(i + 1, rivals[i]->transform().position()) > mine) ++ahead;
        }
        // Two rivals shown and one ahead give "Position 2/3"; a rival exactly level does not count
        // as ahead.
        place = shown > 0 ? ahead + 1 : 0;
        if (positionText)
            positionText->text =
                shown > 0 ? "Position " + std::to_string(place) + "/" + std::to_string(shown + 1) : "";
    }

    // The finish's count of rival crossings sets the place: two gives "3rd place".
    if (placeText && timer && timer->complete && finish && finish->gameObject().activeInHierarchy())
        placeText->text = ordinal(finish->positioncounter + 1) + " place";
}

}  // namespace game
