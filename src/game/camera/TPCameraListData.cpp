/*
 * Exposes the list's name and its camera states to reflection under their member names.
 */
#include "game/camera/TPCameraListData.h"

namespace game {

using namespace platform;

void TPCameraListData::reflect(Reflect<TPCameraListData>& r) {
    r.field("Name", &TPCameraListData::Name).field("tpCameraStates", &TPCameraListData::tpCameraStates);
}

}  // namespace game
