#include "game/camera/TPCameraListData.h"

#include <optional>

namespace game {

using namespace platform;

void TPCameraListData::reflect(Reflect<TPCameraListData>& r) {
    r.field("Name", &TPCameraListData::Name)
        .field("tpCameraStates", &TPCameraListData::tpCameraStates)
        .validate([](const TPCameraListData& d) -> std::optional<Invalid> {
            // The camera finds its states by name: a nameless one could never be asked for.
            for (const TPCameraState& s : d.tpCameraStates)
                if (s.Name.empty()) return Invalid{"tpCameraStates", "every camera state needs a Name"};
            return std::nullopt;
        });
}

}  // namespace game
