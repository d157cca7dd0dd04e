#pragma once
// Settings: the desktop habits a player sets once, in $XDG_CONFIG_HOME/streetline/settings.yaml
// (~/.config/streetline/settings.yaml):
//
//   window: {width: 1280, height: 720, fullscreen: false, vsync: true}
//   sound: {masterVolume: 1.0}
//   focusLoss: {pause: true, mute: true}
//   showFps: false
//   lookSensitivity: 1.0
//   keys: {Escape: [Escape], G: [G], F10: [F10]}   # game key: keyboard keys (SDL key names)
//
// A file that is missing gives the defaults (and is written with them). A bad value (wrong type,
// out of range, unknown key) is reported with its line and column and replaced by its default;
// a file that does not parse at all is reported and left alone. Saving writes a temporary file
// and renames it over the old one, so a crash never leaves half a file.
#include <map>
#include <string>
#include <vector>

namespace desktop {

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
    std::map<std::string, std::vector<std::string>> keys;

    static std::string defaultPath();
    // Reads `path`; problems ("FILE:LINE:COLUMN: message") go to `problems`.
    static Settings load(const std::string& path, std::vector<std::string>& problems);
    // The settings as YAML text.
    std::string text() const;
    // Atomic write; false (with the reason in `error`) on failure.
    bool save(const std::string& path, std::string& error) const;
};

}  // namespace desktop
