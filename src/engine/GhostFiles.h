#pragma once
// GhostFiles: the world's RaceGhosts. Runs are kept in memory; with a folder set (the installed
// game's data folder, ghosts/), each write also goes to <folder>/<race>.ghost (written beside it
// and renamed over it, so a crash never leaves half a run) and a race not yet in memory is read from
// there once, bounded and only from a regular file.
#include <map>
#include <string>
#include <string_view>

#include "platform/store/RaceGhosts.h"

namespace engine {

class World;

class GhostFiles final : public platform::RaceGhosts {
  public:
    bool shown() const override { return shown_; }
    std::string read(std::string_view race) const override;
    bool write(std::string_view race, std::string_view bytes) override;

    void setShown(bool shown) { shown_ = shown; }
    // The folder runs are kept in ("" keeps them in memory only). Created on the first write.
    void setFolder(std::string folder);
    const std::string& folder() const { return folder_; }
    // Every run in memory (those read or written so far), by race.
    const std::map<std::string, std::string, std::less<>>& runs() const { return runs_; }

  private:
    bool shown_ = true;
    std::string folder_;
    mutable std::map<std::string, std::string, std::less<>> runs_;
};

// Installs the world's GhostFiles (in memory, shown) and finds it again.
void installGhostFiles(World& world);
GhostFiles* ghostFiles(World& world);

}  // namespace engine
