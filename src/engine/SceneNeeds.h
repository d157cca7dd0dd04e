#pragma once
// The needs of a mission scene's components (platform::SceneNeed) that the scene does not meet. A
// scene is a mission when it holds a component whose type holds scenes to needs (the game's
// mission controller); the needs of every component in it, and in the templates it builds (what
// it spawns), apply.
#include <functional>
#include <string>
#include <vector>

#include "engine/SceneLoader.h"
#include "platform/core/Registry.h"

namespace engine {

// Each unmet need once per component type, at the first component of that type that has it:
// "file:line:column: Type needs ...". Empty when the scene is no mission or lacks nothing.
std::vector<std::string> missingSceneNeeds(const StagedScene& scene, const ComponentPlaces& places);

// Every component of the scene's own objects (not of its templates).
void forEachComponent(const StagedScene& scene, const std::function<void(platform::Component&)>& visit);
// Whether the scene holds a mission controller: a mission scene.
bool holdsMissionController(const StagedScene& scene);

// A need in words: `an object tagged "Player" with a SoundEffects`, `its field mainCamera set`.
std::string describeNeed(const platform::SceneNeed& need);

}  // namespace engine
