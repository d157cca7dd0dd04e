// UI layout of a 500-element canvas (50 panels of 10 elements with stretched, cornered, pivoted,
// turned and scaled rects), and a hit test over it.
#include <benchmark/benchmark.h>

#include "engine/World.h"
#include "engine/ui/UiSystem.h"
#include "platform/Register.h"
#include "platform/core/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace platform;

namespace {

constexpr int kPanels = 50;
constexpr int kPerPanel = 10;  // the panel and its nine children
// The root canvas object is not counted: 50 panels times 10 makes 500.
constexpr int kElements = kPanels * kPerPanel;

// The rect is looked up after the Image has been added and is created only when none is found, so
// an element is not given a second one.
RectTransform& element(const std::string& name, Transform* parent) {
    GameObject& o = GameObject::create(name);
    if (parent) o.transform().setParent(parent, false);
    o.addComponent<Image>();
    return RectTransform::of(o) ? *RectTransform::of(o) : o.addComponent<RectTransform>();
}

void buildCanvas() {
    GameObject& root = GameObject::create("Canvas");
    root.addComponent<Canvas>();
    for (int p = 0; p < kPanels; ++p) {
        RectTransform& panel = element("Panel", &root.transform());
        // The column is p % 10 and the row p / 10. Panel 23 spans x 0.06 to 0.16 and y 0.2 to 0.3.
        // Columns step by 0.02 but panels are 0.1 wide, so neighbours in a row overlap and a hit
        // test can meet several at one point.
        panel.setAnchorMin({0.02f * (p % 10), 0.1f * (p / 10)});
        panel.setAnchorMax({0.02f * (p % 10) + 0.1f, 0.1f * (p / 10) + 0.1f});
        panel.setSizeDelta({-4, -4});
        // Panel 3 is turned by 45 degrees. Panel 12 meets both conditions and is turned by 180
        // degrees as well as scaled.
        if (p % 3 == 0) panel.setLocalEulerAngles({0, 0, 15.0f * p});
        if (p % 4 == 0) panel.setLocalScale({1.5f, 1.5f, 1});
        for (int c = 1; c < kPerPanel; ++c) {
            RectTransform& e = element("Item", &panel.transform());
            // Item 5 gets a = 1 and b = 0.5, so its anchors run from (0.5, 0.25) to (1, 0.5).
            // Where c is a multiple of 3, a is 0 and the two x anchors coincide.
            const float a = (c % 3) * 0.5f, b = (c / 3) * 0.5f;
            e.setAnchorMin({a * 0.5f, b * 0.5f});
            e.setAnchorMax({a, b});
            e.setPivot({a, 1 - b});
            e.setSizeDelta({20.0f + c, 10.0f + c});
            e.setAnchoredPosition({float(c), -float(c)});
        }
    }
}

void BM_UiLayout500(benchmark::State& state) {
    registerPlatform(Registry::instance());
    engine::World world;
    buildCanvas();
    engine::UiSystem& ui = *engine::uiSystem(world);
    // One whole frame runs first, so the work of a first frame stays out of the timed loop.
    world.frame(1.0f / 60.0f);
    for (auto _ : state) ui.layout();
    // The inverted rate turns into nanoseconds per element: a layout taking 50 microseconds shows
    // as 100.
    state.counters["ns_per_element"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kElements / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UiLayout500)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast500(benchmark::State& state) {
    registerPlatform(Registry::instance());
    engine::World world;
    buildCanvas();
    engine::UiSystem& ui = *engine::uiSystem(world);
    world.frame(1.0f / 60.0f);
    float x = 0;
    for (auto _ : state) {
        // The point moves along the line y = 360 in steps of 37 up to 1295, then returns to 0,
        // giving 36 different positions.
        x = x > 1280 ? 0 : x + 37;
        benchmark::DoNotOptimize(ui.raycast({x, 360}));
    }
    // The time is divided by all 500 elements, however many of them a ray really visits.
    state.counters["ns_per_element"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kElements / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UiRaycast500)->Unit(benchmark::kMicrosecond);

}  // namespace
