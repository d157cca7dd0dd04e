/*
 * Collects a scene's entering sequences and vehicle controllers in one walk, then turns each
 * missing `keyboard` into a line of text. The walk has to finish before vehicles are judged, since
 * an entering sequence found anywhere in the scene changes which of them count. Gaps of entering
 * sequences come first, and an empty result means none were found.
 */
#include "DrivingKeysCheck.h"

#include <unordered_map>

#include "engine/SceneNeeds.h"
#include "kits/vehicles/VehicleController.h"
#include "kits/vehicles/VehicleEntering.h"

namespace cli {

using platform::Component;

std::vector<std::string> drivingKeyGaps(const engine::StagedScene& scene,
                                        const engine::ComponentPlaces& places) {
    std::vector<const kits::VehicleController*> vehicles;
    std::vector<const kits::VehicleEntering*> entering;
    // The scene's own objects: a template an object is built from is also among the scene's
    // templates, without the object's own settings.
    engine::forEachComponent(scene, [&](Component& c) {
        if (auto* v = dynamic_cast<kits::VehicleController*>(&c)) vehicles.push_back(v);
        if (auto* e = dynamic_cast<kits::VehicleEntering*>(&c)) entering.push_back(e);
    });

    std::unordered_map<const Component*, engine::yaml::Node> placeOf;
    for (const auto& [c, node] : places) placeOf[c] = node;
    // A component with no recorded place gets an empty prefix, so its gap is still reported, just
    // without a position.
    auto at = [&](const Component& c) {
        auto it = placeOf.find(&c);
        if (it == placeOf.end()) return std::string();
        const engine::yaml::Mark m = it->second.mark();
        return std::string(it->second.fileName()) + ":" + std::to_string(m.line) + ":" +
               std::to_string(m.column) + ": ";
    };
    std::vector<std::string> out;
    for (const kits::VehicleEntering* e : entering)
        if (!e->keyboard)
            out.push_back(at(*e) + "VehicleEntering on " + e->gameObject().path() + " in the scene \"" +
                          scene.name + "\" has no keyboard set: F cannot take the player in or out");
    for (const kits::VehicleController* v : vehicles) {
        // With no entering sequence and three cars, one tagged "Player", only that car can give a
        // line; a single entering sequence makes all three count.
        const bool driven = !entering.empty() || v->gameObject().compareTag("Player");
        if (driven && !v->keyboard)
            out.push_back(at(*v) + "VehicleController on " + v->gameObject().path() + " in the scene \"" +
                          scene.name +
                          "\" has no keyboard set: the player can drive it, but not from the keyboard");
    }
    return out;
}

}  // namespace cli
