#pragma once
// Settings: the desktop habits a player sets once, in $XDG_CONFIG_HOME/streetline/settings.yaml
// (~/.config/streetline/settings.yaml):
//
//   window: {width: 1280, height: 720, fullscreen: false, vsync: true}
//   sound: {masterVolume: 1.0}
//   focusLoss: {pause: true, mute: true}
//   showFps: false
//   lookSensitivity: 1.0
//   touchControls: auto    # the on-screen touch controls: auto, always or never
//   quality: 2             # the graphics quality level last chosen in the game (0 Low to 2 High)
//   ghostCars: true        # the racing game's ghost of the best run of each race
//   recordKey: F9          # starts and stops recording a replay into the data folder
//   bugReportKey: F8       # writes a bug report (the replay since the scene loaded, ...)
//   keys: {Escape: [Escape], Fire: [Mouse Left], R: [F6]}   # game key: keys (SDL key names) and
//                                                          # mouse inputs (see DesktopInput.h)
//
// A file that is missing gives the defaults (and is written with them). A bad value (wrong type,
// out of range, unknown key) is reported with its line and column and replaced by its default;
// a file that cannot be read as settings (it does not parse, it is not a regular file, it is over
// kMaxFileBytes) is reported, and kept aside as settings.yaml.unread (or .unread-1, ...) when the
// game next writes its settings. Saving writes a temporary file and renames it over the old one,
// so a crash never leaves half a file; what it writes reads back as the same settings.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace desktop {

// When the on-screen touch controls (pedals, gun buttons) are drawn: `Auto` shows them while the
// mouse or a touch screen is used on them and hides them once a key or a gamepad plays.
enum class TouchControlsMode { Auto, Always, Never };

struct Settings {
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    bool vsync = true;
    float masterVolume = 1.0f;
    bool pauseOnFocusLoss = true;
    bool muteOnFocusLoss = true;
    bool showFps = false;
    float lookSensitivity = 1.0f;
    TouchControlsMode touchControls = TouchControlsMode::Auto;
    int quality = 2;
    bool ghostCars = true;
    // Window keys of the front end (SDL key names), never seen by the game.
    std::string recordKey = "F9";
    std::string bugReportKey = "F8";
    std::map<std::string, std::vector<std::string>> keys;

    // A settings file is a few hundred bytes; one far larger is not read.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    static std::string defaultPath();
    // Reads `path`; problems ("FILE:LINE:COLUMN: message") go to `problems`.
    static Settings load(const std::string& path, std::vector<std::string>& problems);
    // The settings as YAML text.
    std::string text() const;
    // Whether the file at `path` reads as a settings file (a mapping, or empty).
    static bool readable(const std::string& path);
    // Atomic write; false (with the reason in `error`) on failure. A file at `path` that does not
    // read as settings is first moved aside; its new name goes to `keptAside`.
    bool save(const std::string& path, std::string& error, std::string* keptAside = nullptr) const;
};

}  // namespace desktop
