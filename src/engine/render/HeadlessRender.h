#pragma once
// HeadlessRender: the render service of a world without a window. It holds the quality level,
// records screen capture requests (the desktop front end writes the PNGs), and puts every
// material of the content back to the values it had when the world began once the world ends.
#include <functional>
#include <string>
#include <vector>

#include "engine/World.h"
#include "platform/math/Color.h"
#include "platform/render/RenderService.h"

namespace platform {
class Material;
class Texture;
}  // namespace platform

namespace engine {

struct CaptureRequest {
    std::string fileName;
    int superSize = 1;
    int width = 0;  // of the picture: screen size x superSize
    int height = 0;
    uint64_t frame = 0;  // the frame whose picture is wanted
};

struct QualityChange {
    int level = 0;
    bool expensive = false;
    uint64_t frame = 0;
};

class HeadlessRender final : public System, public platform::RenderService {
  public:
    explicit HeadlessRender(World& world);
    ~HeadlessRender() override;

    // platform::RenderService
    int qualityLevel() const override { return level_; }
    void setQualityLevel(int level, bool applyExpensiveChanges) override;
    // Puts the level back as it was at a moment of a recording (no change is recorded).
    void restoreQualityLevel(int level) { level_ = level; }
    void requestCapture(const std::string& fileName, int superSize) override;
    // A picture of that name was asked for in this world, or the front end that writes the
    // pictures already has a file of that name (see setCaptureFileCheck).
    bool captureExists(const std::string& fileName) const override;
    // The front end that writes captures to disk tells here whether a file name is taken.
    void setCaptureFileCheck(std::function<bool(const std::string&)> check) { fileCheck_ = std::move(check); }

    const std::vector<CaptureRequest>& captures() const { return captures_; }
    const std::vector<QualityChange>& qualityChanges() const { return qualityChanges_; }
    size_t mark = 0;  // captures before it were seen by a scenario's earlier expect
    // Drops the record of capture requests and quality changes so far (a long headless run keeps
    // only what it reads). A forgotten picture's name no longer counts as taken: headless, no
    // picture is written anyway.
    void forgetRecords() {
        captures_.clear();
        qualityChanges_.clear();
        mark = 0;
    }

  private:
    struct MaterialState {
        platform::Material* material;
        platform::Texture* texture;
        platform::Color color;
    };
    World& world_;
    int level_;
    std::vector<CaptureRequest> captures_;
    std::vector<QualityChange> qualityChanges_;
    std::vector<MaterialState> materials_;
    std::function<bool(const std::string&)> fileCheck_;
};

}  // namespace engine
