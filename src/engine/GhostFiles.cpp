/*
 * Keeps runs by race name in a map and, when a folder is set, as one file per race. Reads try the
 * map first and add to it what they load from disk. Writes go to disk first and reach the map only
 * once that worked, so a failed write leaves the map's earlier run in place. The world reaches the
 * store through the RaceGhosts service key.
 */
#include "engine/GhostFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Files.h"
#include "engine/World.h"
#include "platform/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The world owns its services as systems; this one takes no part in the frame.
struct GhostSystem final : System {
    GhostFiles files;
};

}  // namespace

std::string GhostFiles::read(std::string_view race) const {
    // The name becomes part of a path below, so one that isRaceName turns down ends here as an
    // empty result.
    if (!isRaceName(race)) return {};
    if (auto it = runs_.find(race); it != runs_.end()) return it->second;
    if (folder_.empty()) return {};
    const std::string path = folder_ + "/" + std::string(race) + ".ghost";
    std::error_code ec;
    // A race without a file is no error and logs nothing; the miss is not remembered, so the next
    // read looks again.
    if (!fs::exists(path, ec)) return {};
    try {
        std::string bytes = readRegularFile(path, kMaxBytes);
        runs_.emplace(std::string(race), bytes);
        return bytes;
    } catch (const FileRefused& e) {
        platform::log("GhostFiles: " + path + " " + e.what());
    } catch (const std::exception& e) {
        platform::log("GhostFiles: " + path + " not read: " + e.what());
    }
    return {};
}

bool GhostFiles::write(std::string_view race, std::string_view bytes) {
    if (!isRaceName(race) || bytes.size() > kMaxBytes) {
        platform::log("GhostFiles: refused a run of " + std::to_string(bytes.size()) + " bytes for \"" +
                      std::string(race.substr(0, 64)) + "\"");
        return false;
    }
    if (!folder_.empty()) {
        std::error_code ec;
        fs::create_directories(folder_, ec);
        const std::string path = folder_ + "/" + std::string(race) + ".ghost";
        const std::string part = path + ".part";
        bool ok = false;
        {
            // The inner block destroys the stream, and so closes the file, before the rename.
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.flush();
            ok = static_cast<bool>(out);
        }
        if (ok) {
            fs::rename(part, path, ec);
            ok = !ec;
        }
        if (!ok) {
            fs::remove(part, ec);
            platform::log("GhostFiles: could not write " + path);
            return false;
        }
    }
    runs_.insert_or_assign(std::string(race), std::string(bytes));
    return true;
}

void GhostFiles::setFolder(std::string folder) {
    folder_ = std::move(folder);
}

void installGhostFiles(World& world) {
    auto& system = world.install(std::make_unique<GhostSystem>());
    world.provide<platform::RaceGhosts>(&system.files);
}

GhostFiles* ghostFiles(World& world) {
    // The casts are unchecked: they rely on the world's RaceGhosts service being the one
    // installGhostFiles provided. A null service stays null.
    return static_cast<GhostFiles*>(
        static_cast<platform::RaceGhosts*>(world.service(platform::serviceKey<platform::RaceGhosts>())));
}

}  // namespace engine
