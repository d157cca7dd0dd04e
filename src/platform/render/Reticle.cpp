/*
 * Stamps the latest aim and hit with the frame number in the render service's shared report;
 * without that service both calls do nothing.
 */
#include "platform/render/Reticle.h"

#include "platform/core/Service.h"
#include "platform/core/Time.h"
#include "platform/render/RenderService.h"

namespace platform {

void Reticle::aim(bool locked) {
    if (auto* r = findService<RenderService>()) {
        RenderService::ReticleReport& report = r->reticle();
        report.aimFrame = Time::frameCount();
        report.locked = locked;
    }
}

void Reticle::hit() {
    if (auto* r = findService<RenderService>()) {
        RenderService::ReticleReport& report = r->reticle();
        // Two hits in one frame count twice but share one frame number.
        ++report.hits;
        report.hitFrame = Time::frameCount();
    }
}

}  // namespace platform
