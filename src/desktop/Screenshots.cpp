/*
 * Picks a folder for screen captures from the environment, finds a file name that is still free in
 * a given folder, and encodes pixels as a PNG under a temporary name that is then renamed. The
 * functions pass nothing but paths between them, so the result of the name search can go straight
 * to the writer.
 */
#include "desktop/Screenshots.h"

#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>

namespace desktop {

namespace fs = std::filesystem;

std::string screenshotFolder() {
    if (const char* p = std::getenv("XDG_PICTURES_DIR"); p && *p) return std::string(p) + "/streetline";
    if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d)
        return std::string(d) + "/streetline/screenshots";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/streetline/screenshots";
    return ".streetline/screenshots";
}

std::string freePath(const std::string& folder, const std::string& fileName) {
    const fs::path wanted = fs::path(folder) / fileName;
    std::error_code ec;
    if (!fs::exists(wanted, ec)) return wanted.string();
    // The last extension alone is split off and the parent folder is kept, so a taken day/a.b.png
    // becomes day/a.b-1.png, then day/a.b-2.png.
    const fs::path stem = wanted.parent_path() / wanted.stem();
    const std::string ext = wanted.extension().string();
    for (int i = 1;; ++i) {
        const fs::path p = stem.string() + "-" + std::to_string(i) + ext;
        if (!fs::exists(p, ec)) return p.string();
    }
}

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& pixels) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Written to a temporary name first, so a half-written picture never has the final name.
    const std::string tmp = path + ".part";
    const int stride = width * 4;
    // The flip flag is global to the image library: set because the rows arrive bottom first,
    // cleared so other writes are not flipped.
    stbi_flip_vertically_on_write(1);
    const bool ok = stbi_write_png(tmp.c_str(), width, height, 4, pixels.data(), stride) != 0;
    stbi_flip_vertically_on_write(0);
    if (!ok) {
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

}  // namespace desktop
