#pragma once
// Reading animator controllers (content/animators/NAME.yaml; the format is described in
// platform/anim/AnimatorController.h). Loading is strict: an unknown key, a value of the wrong
// type or range, a duplicate name, a transition naming an unknown state or a condition naming an
// unknown parameter refuses the whole file with "file:line:column: message".
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/yaml/Yaml.h"
#include "platform/anim/AnimatorController.h"

namespace engine {

class Content;

// The model of a name (the content's `models:` assets), or null.
using ModelFinder = std::function<const platform::Model*(std::string_view)>;

// Compiles a parsed controller file; `models` finds the model a `model:` key names. Throws
// yaml::Error at the node at fault.
std::unique_ptr<platform::AnimatorController> compileAnimatorController(const yaml::Document& doc,
                                                                        std::string name,
                                                                        const ModelFinder& models = {});

// The file of controller `name` relative to the content root ("animators/panel.yaml"); throws
// std::invalid_argument for a name that is not a plain file name.
std::string animatorControllerFile(std::string_view name);

// Reads and compiles controller `name` through `content` (which parses each file once and never
// leaves its root). Throws yaml::Error for a refused file and std::invalid_argument when there is
// no such controller.
std::unique_ptr<platform::AnimatorController> loadAnimatorController(Content& content, std::string_view name);

// The names of the controller files under the content's animators/ folder, sorted.
std::vector<std::string> animatorControllerNames(const Content& content);

}  // namespace engine
