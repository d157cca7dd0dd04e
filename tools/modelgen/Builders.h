#pragma once
// The generator's model kinds, each built from its entry of content/models.yaml: people on the
// shared skeleton with their clips, the outfit pieces on that skeleton, vehicles with wheel and
// light nodes, guns, buildings and props.
#include <array>
#include <string>

#include "Glb.h"
#include "engine/yaml/Yaml.h"

namespace modelgen {

namespace yaml = engine::yaml;

// An entry's values, with the defaults the generator uses when the entry leaves them out.
float number(const yaml::Node& entry, const char* key, float otherwise);
std::array<float, 4> colour(const yaml::Node& entry, const char* key, std::array<float, 4> otherwise);
std::string text(const yaml::Node& entry, const char* key, const std::string& otherwise);

// Adds a material (base colour, roughness, metallic, emissive light) to the model; its index.
int mat(Model& m, const std::string& name, std::array<float, 4> c, float roughness, float metallic = 0,
        std::array<float, 3> emissive = {0, 0, 0});

// The person skeleton's nodes, parents first: Root (at the feet) ... Foot.R.
extern const char* const kSkeleton[18];

Model buildPerson(const yaml::Node& entry, const yaml::Node& clips);
Model buildOutfits(const yaml::Node& entry, const yaml::Node& clips);
Model buildVehicle(const yaml::Node& entry);
Model buildGun(const yaml::Node& entry);
Model buildBuilding(const yaml::Node& entry);
Model buildProp(const yaml::Node& entry);

}  // namespace modelgen
