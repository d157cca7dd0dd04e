// Device calls: links, share intents, the busy indicator, orientation, quit, and the opener.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <filesystem>

#include "engine/HeadlessServices.h"
#include "engine/device/HeadlessDevice.h"
#include "engine/device/SystemOpener.h"
#include "engine/render/HeadlessRender.h"
#include "platform/device/Application.h"
#include "platform/device/BusyIndicator.h"
#include "platform/device/Intent.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "platform/render/ScreenCapture.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Drives the device calls a game makes and reads back what the headless device and renderer
// recorded, so no browser or share sheet opens. The static calls act on the current world, whose
// records the tests fetch through headlessDevice and headlessRender. Device state such as
// orientation or the busy indicator is separate from these records: forgetting the records leaves
// it alone, while a new world starts it afresh. The last test is the exception, as it spawns a
// real process to see how the link is handed over.
TEST(Links, OnlyHttpAndHttpsLinksOpen) {
    TestWorld w;
    struct Case {
        std::string url;
        bool opens;
    };
    // The scheme matches in either case and a host is required, so a user part or a port alone is
    // not enough. A port has to be a number, and blanks, line breaks and backslashes are refused,
    // even a single blank in front.
    const Case cases[] = {
        {"https://example.com/apps?id=1", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/Dev", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"ftp://example.com", false},
        {"mailto:someone@example.com", false},
        {"http://", false},
        {"https:///path", false},
        {"http:/example.com", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n--help", false},
        {" https://example.com", false},
        {"https://example.com:8080/x", true},
        {"https://user@example.com", true},
        {"http://[::1]:8080/", true},
        {"http://:80/", false},
        {"http://@/x", false},
        {"https://user@", false},
        {"https://user@:443", false},
        {"http://\\\\evil.com", false},
        {"http://example.com:80x/", false},
    };
    std::vector<std::string> opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The log is emptied for each case, or an earlier refusal would satisfy the check for this
        // one.
        platform::Log::clear();
        EXPECT_EQ(Application::openURL(c.url), c.opens);
        EXPECT_EQ(w.logged("Application.openURL: refused"), !c.opens);
        if (c.opens) opened.push_back(c.url);
    }
    // Accepted links are recorded in order and exactly as given, capitals included.
    EXPECT_EQ(engine::headlessDevice(w.world())->links(), opened);
}

TEST(ShareIntent, IsBuiltStepByStepAndRecordedWhenStarted) {
    TestWorld w;
    // Two frames pass first so that the frame number in the record is 2 and cannot be mistaken for
    // a default of 0.
    w.frames(2);
    Intent intent("android.content.Intent");
    intent.setAction(Intent::constant("ACTION_SEND"));
    intent.setType("text/plain");
    intent.putExtra(Intent::constant("EXTRA_SUBJECT"), "Streetline");
    intent.putExtra(Intent::constant("EXTRA_TEXT"), "draft");
    // The same key a second time replaces the draft; the record below has one TEXT entry, not two.
    intent.putExtra(Intent::constant("EXTRA_TEXT"), "https://example.com/app");
    Activity::current().startActivity(intent);

    const auto& started = engine::headlessDevice(w.world())->intents();
    ASSERT_EQ(started.size(), 1u);
    const engine::StartedIntent& s = started[0];
    EXPECT_EQ(s.className, "android.content.Intent");
    EXPECT_EQ(s.action, "android.intent.action.SEND");
    EXPECT_EQ(s.type, "text/plain");
    EXPECT_EQ(s.activity, Activity::current().name());
    EXPECT_EQ(s.frame, 2u);
    using Extras = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(s.extras, (Extras{{"android.intent.extra.SUBJECT", "Streetline"},
                                {"android.intent.extra.TEXT", "https://example.com/app"}}));
    EXPECT_TRUE(w.logged("startActivity android.intent.action.SEND text/plain"));

    // An unknown name gives an empty string and a log line rather than an exception.
    EXPECT_EQ(Intent::constant("ACTION_NOPE"), "");
    EXPECT_TRUE(w.logged("Intent: no constant \"ACTION_NOPE\""));
}

TEST(DeviceState, BusyIndicatorAndOrientationAreRecordedAndBelongToTheWorld) {
    {
        TestWorld w;
        EXPECT_EQ(BusyIndicator::style(), BusyIndicatorStyle::DontShow);
        EXPECT_FALSE(BusyIndicator::isRunning());
        EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
        BusyIndicator::setStyle(BusyIndicatorStyle::Large);
        BusyIndicator::start();
        EXPECT_TRUE(BusyIndicator::isRunning());
        BusyIndicator::stop();
        Screen::setOrientation(ScreenOrientation::Portrait);
        EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
        std::vector<std::string> seen;
        // Only the setters, start and stop leave events. The reads made in between do not appear
        // in the list.
        for (const auto& e : engine::headlessDevice(w.world())->events()) seen.push_back(e.what);
        EXPECT_EQ(seen, (std::vector<std::string>{"busy style Large", "busy start", "busy stop",
                                                  "orientation Portrait"}));
    }
    // The first world has ended with its block, so the portrait orientation and the large style
    // must not show here.
    TestWorld next;
    EXPECT_EQ(BusyIndicator::style(), BusyIndicatorStyle::DontShow);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
}

// A long run drops what it recorded for scenarios now and then: the records start empty again and
// the scenario views (marks) with them, while the device's state stays as it was.
TEST(DeviceState, ForgottenRecordsStartAgainAndTheStateStays) {
    TestWorld w;
    engine::HeadlessDevice& d = *engine::headlessDevice(w.world());
    engine::HeadlessRender& r = *engine::headlessRender(w.world());
    for (int i = 0; i < 3; ++i) {
        Application::openURL("https://example.com/" + std::to_string(i));
        Intent share;
        share.setAction(Intent::constant("ACTION_SEND"));
        Activity::current().startActivity(share);
        ScreenCapture::captureScreenshot("ScreenShot-" + std::to_string(i) + ".png", 1);
        // The levels go 2, 1, 0, and the last one is what must still be set after the records are
        // dropped.
        QualitySettings::setQualityLevel(2 - i);
        w.frames(1);
    }
    // Values other than a new world's defaults, so that a reset along with the records would be
    // noticed.
    BusyIndicator::setStyle(BusyIndicatorStyle::Large);
    BusyIndicator::start();
    Screen::setOrientation(ScreenOrientation::Portrait);
    // As an expect block leaves them.
    d.linkMark = d.links().size();
    d.intentMark = d.intents().size();
    r.mark = r.captures().size();

    // Records and marks have to be reset together. Marks left at 3 would point past the end of
    // lists that start again from nothing.
    engine::forgetRecords(w.world());
    EXPECT_TRUE(d.links().empty() && d.intents().empty() && d.events().empty());
    EXPECT_TRUE(r.captures().empty() && r.qualityChanges().empty());
    EXPECT_TRUE(w.log().empty());
    EXPECT_EQ(BusyIndicator::style(), BusyIndicatorStyle::Large);
    EXPECT_TRUE(BusyIndicator::isRunning());
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(QualitySettings::qualityLevel(), 0);

    // What comes after is seen from the start of the records.
    Application::openURL("https://example.com/after");
    ScreenCapture::captureScreenshot("ScreenShot-after.png", 1);
    // The view begins at the mark, which is valid only because it went back to the start: one new
    // link is there, not four.
    EXPECT_EQ(std::vector<std::string>(d.links().begin() + static_cast<std::ptrdiff_t>(d.linkMark),
                                       d.links().end()),
              (std::vector<std::string>{"https://example.com/after"}));
    // The screenshot is on record without a frame in between. A stale mark would fail here, before
    // it is used as an index.
    ASSERT_EQ(r.captures().size() - r.mark, 1u);
    EXPECT_EQ(r.captures()[r.mark].fileName, "ScreenShot-after.png");
}

TEST(DeviceState, QuitEndsTheWorldsRun) {
    TestWorld w;
    EXPECT_FALSE(w->quitRequested());
    // Quitting only raises a request on the world; the call returns and the process goes on.
    Application::quit();
    EXPECT_TRUE(w->quitRequested());
}

// The opener gets the link as one argument and no shell sees it: `touch` makes one file whose
// name is the whole text, blanks, semicolons and quotes included.
TEST(SystemOpener, PassesTheLinkAsOneArgumentWithoutAShell) {
    testing_support::TempDir dir;
    // There is no slash in the text, so it can be one file name. A shell would have split it at
    // the semicolon and run the rest as commands.
    const std::string name = "https:x ; touch pwned 'q' $(id) && echo";
    std::string error;
    // The last argument names the program to run in place of the usual opener.
    const pid_t pid = engine::spawnOpener(dir.file(name), &error, "touch");
    // waitpid takes 0 or a negative number to mean a group of children or any child, so the test
    // stops here unless it has a real process id.
    ASSERT_GT(pid, 0) << error;
    int status = 0;
    // Waiting makes sure touch has finished before the directory is listed, and it also reaps the
    // child.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status means something only if the process ended normally, hence the order of the
    // two checks.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files.push_back(e.path().filename());
    EXPECT_EQ(files, (std::vector<std::string>{name}));

    // A program that cannot be started is reported to the caller at once, by a negative result and
    // an error that names it.
    EXPECT_LT(engine::spawnOpener("https://example.com", &error, "streetline-no-such-opener"), 0);
    EXPECT_NE(error.find("streetline-no-such-opener"), std::string::npos);
}

}  // namespace
