/*
 * Finds the game's folders from where its own executable lies. Apart from an environment override,
 * answers start from the executable's path, which is either compared with the build folder
 * compiled in or joined to the relative data folder compiled in. The content lookup tries the
 * installed folder before the source tree, while generated audio and models ask about the build
 * tree first. Nothing is cached, so each call reads the link again.
 */
#include "engine/Paths.h"

#include <cstdlib>
#include <filesystem>

#ifndef STREETLINE_CONTENT_DIR
#define STREETLINE_CONTENT_DIR "content"
#endif
#ifndef STREETLINE_BUILD_DIR
#define STREETLINE_BUILD_DIR ""
#endif
#ifndef STREETLINE_DATA_FROM_BIN
#define STREETLINE_DATA_FROM_BIN "../share/streetline"
#endif
#ifndef STREETLINE_GENERATED_AUDIO
#define STREETLINE_GENERATED_AUDIO ""
#endif
#ifndef STREETLINE_GENERATED_MODELS
#define STREETLINE_GENERATED_MODELS ""
#endif

namespace engine {

namespace fs = std::filesystem;

std::string executablePath() {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string installedDataFolder() {
    const std::string exe = executablePath();
    if (exe.empty()) return "";
    // lexically_normal folds the ".." without touching the disk: with the default setting
    // /usr/bin/game gives /usr/share/streetline.
    return (fs::path(exe).parent_path() / STREETLINE_DATA_FROM_BIN).lexically_normal().string();
}

bool runningFromBuildTree() {
    const std::string exe = executablePath();
    if (exe.empty()) return true;
    const std::string build = STREETLINE_BUILD_DIR;
    // Without a compiled-in build folder, a readable executable path counts as installed.
    if (build.empty()) return false;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(build, ec);
    if (ec) return false;
    // The executable's folder is the build folder or lies below it.
    const fs::path dir = fs::path(exe).parent_path();
    // Compared component by component, so /a/build2 does not count as lying below /a/build.
    auto r = root.begin();
    auto d = dir.begin();
    for (; r != root.end() && !r->empty(); ++r, ++d)
        if (d == dir.end() || *d != *r) return false;
    return true;
}

std::string findContentFolder() {
    if (const char* env = std::getenv("STREETLINE_CONTENT"); env && *env) return env;
    std::error_code ec;
    if (const std::string installed = installedDataFolder();
        !installed.empty() && fs::is_regular_file(fs::path(installed) / "scenes.yaml", ec))
        return installed;
    if (runningFromBuildTree()) return STREETLINE_CONTENT_DIR;
    return "";
}

std::string generatedAudioFolder() {
    if (runningFromBuildTree()) return STREETLINE_GENERATED_AUDIO;
    const std::string installed = installedDataFolder();
    return installed.empty() ? "" : installed + "/audio";
}

std::string generatedModelsFolder() {
    if (runningFromBuildTree()) return STREETLINE_GENERATED_MODELS;
    const std::string installed = installedDataFolder();
    return installed.empty() ? "" : installed + "/models";
}

}  // namespace engine
