// The advertising service: each raised advert flag shows one advert and is cleared; full-screen
// adverts stay hidden once adverts are removed.
#include <gtest/gtest.h>

#include "kits/ads/AdvertService.h"
#include "platform/store/Prefs.h"
#include "support/TestWorld.h"

using namespace platform;
using kits::AdvertService;
using testing_support::TestWorld;

namespace {
// Counts matching lines, not occurrences: a line that contains the text twice still adds one.
int linesWith(const TestWorld& w, const std::string& part) {
    int n = 0;
    for (const auto& l : w.log()) n += l.find(part) != std::string::npos;
    return n;
}
}  // namespace

TEST(AdvertService, ShowsOneAdvertPerRaisedFlagAndClearsIt) {
    struct Case {
        const char* flag;
        int removeAds;
        const char* line;  // nullptr: nothing shown
    };
    const Case cases[] = {
        {"adss_pause", 0, "Advert: showing pause"},
        {"ShowAdmobInterstitial", 0, "Advert: showing interstitial"},
        {"Showinterstitial", 0, "Advert: showing interstitial"},
        {"adss_clear", 0, "Advert: showing mission cleared"},
        {"adss_gameover", 0, "Advert: showing game over"},
        // Adverts removed: the full-screen kinds show nothing, the others still show.
        {"ShowAdmobInterstitial", 1, nullptr},
        {"Showinterstitial", 1, nullptr},
        {"adss_pause", 1, "Advert: showing pause"},
        {"adss_clear", 1, "Advert: showing mission cleared"},
        {"adss_gameover", 1, "Advert: showing game over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + " RemoveAds " + std::to_string(c.removeAds));
        // A new world for each case starts with an empty log and a new service, so the counts
        // below belong to this case alone.
        TestWorld w;
        Prefs::setInt("RemoveAds", c.removeAds);
        auto& ads = w.object("Ads").addComponent<AdvertService>();
        // Frames with no flag raised come first, so an advert shown without a request would be
        // caught.
        w.frames(3);
        EXPECT_EQ(ads.shown, 0);
        Prefs::setInt(c.flag, 1);
        // One frame is enough for a raised flag. The extra ones show that the advert does not
        // repeat.
        w.frames(5);
        // Shown (or dropped) once, and the flag is back at 0 either way.
        EXPECT_EQ(Prefs::getInt(c.flag), 0);
        // Counts adverts of every kind, so a wrong one fails here even if the right one is shown
        // too.
        EXPECT_EQ(linesWith(w, "Advert: "), c.line ? 1 : 0);
        if (c.line) {
            EXPECT_EQ(linesWith(w, c.line), 1);
            EXPECT_EQ(ads.shown, 1);
            EXPECT_EQ(ads.lastShown, c.flag);
        } else {
            EXPECT_EQ(ads.shown, 0);
            // A dropped advert is counted separately, which tells it apart from a flag that was
            // never noticed.
            EXPECT_EQ(ads.suppressed, 1);
        }
        // A second raise shows again.
        Prefs::setInt(c.flag, 1);
        w.frames(1);
        EXPECT_EQ(linesWith(w, "Advert: "), c.line ? 2 : 0);
    }
}

TEST(AdvertService, LeavesOtherValuesAloneAndShowsWhilePaused) {
    TestWorld w;
    auto& ads = w.object("Ads").addComponent<AdvertService>();
    // Only the value 1 raises a flag, so a 2 is neither shown nor reset to 0.
    Prefs::setInt("adss_clear", 2);
    // Game time almost stands still, as in a paused game, so the service has to work by frames and
    // not by scaled time.
    Time::setTimeScale(0.00001f);
    Prefs::setInt("adss_pause", 1);
    Prefs::setInt("ShowAdmobInterstitial", 1);
    w.frames(1);
    EXPECT_EQ(Prefs::getInt("adss_clear"), 2);
    // Both raised flags are handled within the single frame, not one per frame.
    EXPECT_EQ(ads.shown, 2);
    EXPECT_EQ(Prefs::getInt("adss_pause"), 0);
    EXPECT_EQ(Prefs::getInt("ShowAdmobInterstitial"), 0);
    // In flag order: the pause advert first.
    ASSERT_GE(w.log().size(), 2u);
    // Read from the end of the log, so lines written earlier do not matter.
    EXPECT_EQ(w.log()[w.log().size() - 2], "Advert: showing pause");
    EXPECT_EQ(w.log().back(), "Advert: showing interstitial");
}

TEST(AdvertService, EnsureInSceneAddsOneServiceOnlyWhenTheSceneHasNone) {
    TestWorld w;
    AdvertService& first = AdvertService::ensureInScene();
    EXPECT_EQ(first.gameObject().name(), "AdvertService");
    // Comparing addresses shows that the second call found the existing service and did not add
    // another.
    EXPECT_EQ(&AdvertService::ensureInScene(), &first);
    // The service created by the call has to work without any further setup.
    Prefs::setInt("adss_gameover", 1);
    w.frames(1);
    EXPECT_EQ(linesWith(w, "Advert: showing game over"), 1);
}
