/*
 * Polls the advert flags in the saved preferences and turns each raised one into a log line and
 * updated counters. Other code requests an advert just by setting a flag to 1; the table below
 * maps flags to adverts.
 */
#include "kits/ads/AdvertService.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

namespace kits {

using namespace platform;

namespace {
struct Flag {
    const char* key;
    const char* advert;
    bool fullScreen;
};
// Row order is show order: with the first and last rows both raised in one frame, lastShown ends
// as "adss_gameover".
constexpr Flag kFlags[] = {
    {"adss_pause", "pause", false},
    {"ShowAdmobInterstitial", "interstitial", true},
    {"Showinterstitial", "interstitial", true},
    {"adss_clear", "mission cleared", false},
    {"adss_gameover", "game over", false},
};
}  // namespace

void AdvertService::reflect(Reflect<AdvertService>& r) {
    r.field("shown", &AdvertService::shown)
        .field("suppressed", &AdvertService::suppressed)
        .field("lastShown", &AdvertService::lastShown);
}

void AdvertService::update() {
    const bool removed = Prefs::getInt("RemoveAds") == 1;
    for (const Flag& f : kFlags) {
        if (Prefs::getInt(f.key) != 1) continue;
        // Lowered before the removal check, so a suppressed raise is used up too.
        Prefs::setInt(f.key, 0);
        if (f.fullScreen && removed) {
            ++suppressed;
            continue;
        }
        ++shown;
        lastShown = f.key;
        log(std::string("Advert: showing ") + f.advert);
    }
}

AdvertService& AdvertService::ensureInScene() {
    if (auto* s = findObjectOfType<AdvertService>()) return *s;
    return GameObject::create("AdvertService").addComponent<AdvertService>();
}

}  // namespace kits
