#pragma once
// Reading registry-described values from YAML nodes, writing them as text, and comparing them.
// Shared by scene files, the asset list, templates and scenarios, so every place accepts and
// prints values the same way.
#include <functional>
#include <string>

#include "engine/yaml/Yaml.h"
#include "platform/core/Registry.h"

namespace engine {

struct ReadContext {
    // Resolves a Ref field's text (a path or an asset name) to its target, or throws via node.fail.
    std::function<platform::Object*(const yaml::Node& node, const platform::TypeDesc& desc)> ref;
    // Resolves a template name, or throws via node.fail.
    std::function<platform::Template(const yaml::Node& node)> templ;
    // Whether NaN, infinities and numbers beyond the float range are taken (fields declared with
    // acceptsNonFinite()); refused with the node's place otherwise.
    bool allowNonFinite = false;
};

// Reads `node` into `dst` (a value of type `desc`). `where` names the field in messages
// ("GameManager.Levelclear_menu"). Throws yaml::Error at the offending node.
void readValue(const platform::TypeDesc& desc, const yaml::Node& node, void* dst, const ReadContext& ctx,
               const std::string& where);

// Reads `node` as an operation argument of type `desc` into a Value.
platform::Value readArgument(const platform::TypeDesc& desc, const yaml::Node& node, const ReadContext& ctx,
                             const std::string& where);

// Text of a value, as scenario failures and `streetline list` print it.
std::string formatValue(const platform::TypeDesc& desc, const void* value);

// Compares a value with the YAML text of an expectation. Floats compare within `tolerance`.
bool valueMatches(const platform::TypeDesc& desc, const void* value, const yaml::Node& expected,
                  const ReadContext& ctx, float tolerance = 1e-4f);

// Runs the type's validator on an object whose fields were read from `fields` (a mapping) and
// fails at the field at fault (or at `fields`) when the validator refuses it.
void validateRead(const platform::TypeInfo& type, const platform::Object& object, const yaml::Node& fields);

}  // namespace engine
