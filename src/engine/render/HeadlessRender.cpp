/*
 * Remembers the main texture and colour of the content's materials at construction and writes them
 * back at destruction; quality changes and capture requests in between are recorded with the
 * world's current frame count. The snapshot holds plain pointers, so those materials must still
 * exist when the destructor runs.
 */
#include "engine/render/HeadlessRender.h"

#include "engine/Content.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/QualitySettings.h"

namespace engine {

HeadlessRender::HeadlessRender(World& world)
    : world_(world), level_(platform::QualitySettings::kDefaultLevel) {
    for (const auto& a : world.content().assets())
        if (auto* m = dynamic_cast<platform::Material*>(a.get()))
            materials_.push_back({m, m->mainTexture.get(), m->color});
}

HeadlessRender::~HeadlessRender() {
    for (const MaterialState& s : materials_) {
        s.material->mainTexture = platform::Ref<platform::Texture>(s.texture);
        s.material->color = s.color;
    }
}

void HeadlessRender::setQualityLevel(int level, bool applyExpensiveChanges) {
    level_ = level;
    qualityChanges_.push_back({level, applyExpensiveChanges, world_.timeState().frameCount});
}

void HeadlessRender::requestCapture(const std::string& fileName, int superSize) {
    CaptureRequest r;
    r.fileName = fileName;
    r.superSize = superSize;
    // The size is fixed from the screen at the time of the request: 1280x720 with a superSize of 2
    // gives 2560x1440.
    r.width = world_.screenWidth() * superSize;
    r.height = world_.screenHeight() * superSize;
    r.frame = world_.timeState().frameCount;
    platform::log("ScreenCapture: " + fileName + " (" + std::to_string(r.width) + "x" +
                  std::to_string(r.height) + ")");
    captures_.push_back(std::move(r));
}

bool HeadlessRender::captureExists(const std::string& fileName) const {
    for (const CaptureRequest& r : captures_)
        if (r.fileName == fileName) return true;
    return false;
}

}  // namespace engine
