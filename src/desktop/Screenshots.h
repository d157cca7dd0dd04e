#pragma once
// Screenshots: where the game's screen captures go and how they are written. The folder is fixed:
// $XDG_PICTURES_DIR/streetline when that is set, else $XDG_DATA_HOME/streetline/screenshots
// (~/.local/share/streetline/screenshots). A capture never replaces a file: when the name is
// taken, "-1", "-2", ... goes before the extension.
#include <string>
#include <vector>

namespace desktop {

std::string screenshotFolder();
// The path for `fileName` (relative, already checked by the capture call) in `folder` that no
// existing file has.
std::string freePath(const std::string& folder, const std::string& fileName);
// Writes RGBA pixels given bottom row first (as GL reads them) as a PNG, through a temporary file
// that takes the final name only once every byte is known to be written; false (with the reason in
// `error`) on failure, and then nothing is left under either name.
bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgbaBottomUp,
              std::string* error = nullptr);

}  // namespace desktop
