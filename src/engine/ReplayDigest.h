#pragma once
// The digest of a world: everything game code can see of its state cut into slots, each hashed.
// The slots, in order: the running scene (name and number); every key of the store (sorted); then
// for every live object in creation order its own slot (name, tag, layer, active), its transform's
// local position, rotation and scale, and for every component one slot (its type and whether it
// is enabled) and one a field (every field the registry describes, records and lists inside it).
// Floats hash by their bits, references by the name of what they point at (a handle differs from
// one process to the next). A replay compares its digests with the recorded ones and names the
// first slot that differs.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class World;

struct WorldDigest {
    uint64_t total = 0;           // of every slot's full hash
    std::vector<uint16_t> slots;  // every slot's hash, cut to 16 bits
};

WorldDigest digestWorld(World& world);

// The name of slot `slot` of the world as it is ("Player/Car Transform.localPosition",
// "store key Cash", "the scene"), with its value where one reads well; "" past the last slot.
std::string digestSlotName(World& world, size_t slot);

}  // namespace engine
