/*
 * Shows and hides a map panel and its camera, and keeps a marker object over whatever the player
 * currently is. The marker is looked up afresh through the type registry on every use, so a
 * replaced or missing marker needs no notice. Opening centres the camera once; after that only the
 * marker is moved each late step.
 */
#include "kits/vehicles/BigMapView.h"

#include <cmath>

#include "kits/vehicles/VehicleKitManager.h"

namespace kits {

using platform::GameObject;
using platform::Vector3;

void BigMapView::reflect(platform::Reflect<BigMapView>& r) {
    r.field("mapPanel", &BigMapView::mapPanel)
        .field("mapCamera", &BigMapView::mapCamera)
        .field("playerIcon", &BigMapView::playerIcon)
        .field("markerHeight", &BigMapView::markerHeight)
        .field("zoomStep", &BigMapView::zoomStep)
        .op("OpenMap", &BigMapView::OpenMap)
        .op("CloseMap", &BigMapView::CloseMap)
        .op("ZoomIn", &BigMapView::ZoomIn)
        .op("ZoomOut", &BigMapView::ZoomOut)
        .validate([](const BigMapView& v) -> std::optional<platform::Invalid> {
            // The finite test comes first because NaN < 0 is false and would slip through the
            // second test.
            if (!std::isfinite(v.zoomStep) || v.zoomStep < 0.0f)
                return platform::Invalid{"zoomStep", "must be a finite number of 0 or more"};
            return std::nullopt;
        });
}

GameObject* BigMapView::marker() const {
    const platform::StaticInfo* s = platform::Registry::instance().findStatic(playerIcon);
    // Only a static of reference kind has a getRef to read the object with; an unknown name gives
    // no marker, not an error.
    if (!s || s->type->kind != platform::Kind::Ref || !s->type->getRef) return nullptr;
    platform::Object* o = s->type->getRef(s->address);
    if (auto* g = dynamic_cast<GameObject*>(o)) return g;
    // The static may hold a component instead of an object; the object carrying it is then the
    // marker.
    if (auto* c = dynamic_cast<platform::Component*>(o)) return &c->gameObject();
    return nullptr;
}

void BigMapView::centre() {
    GameObject* m = marker();
    if (!m || !mapCamera) return;
    platform::Transform& cam = mapCamera->transform();
    const Vector3 at = m->transform().position();
    cam.setPosition({at.x, cam.position().y, at.z});
}

void BigMapView::OpenMap() {
    if (mapPanel) mapPanel->setActive(true);
    if (mapCamera) mapCamera->setEnabled(true);
    centre();
}

void BigMapView::CloseMap() {
    if (mapPanel) mapPanel->setActive(false);
    if (mapCamera) mapCamera->setEnabled(false);
}

void BigMapView::ZoomIn() {
    if (!mapCamera) return;
    float& size = mapCamera->orthographicSize;
    // With a step of 100, 250 goes to 150, 50 and then 0, and -250 goes to -150, -50 and then 0.
    size = size >= 0.0f ? std::max(0.0f, size - zoomStep) : std::min(0.0f, size + zoomStep);
}

void BigMapView::ZoomOut() {
    if (!mapCamera) return;
    float& size = mapCamera->orthographicSize;
    size = size >= 0.0f ? size + zoomStep : size - zoomStep;
}

void BigMapView::lateUpdate() {
    GameObject* m = marker();
    if (!m) return;
    GameObject* followed = nullptr;
    if (VehicleKitManager* k = VehicleKitManager::instance()) {
        followed = k->drivenVehicle();
        if (!followed) followed = k->playerObject();
    }
    if (!followed) followed = platform::findWithTag("Player");
    // Were the marker itself the followed object, the lines below would force the player to
    // markerHeight and flatten its tilt.
    if (!followed || followed == m) return;
    const platform::Transform& t = followed->transform();
    const Vector3 p = t.position();
    m->transform().setPosition({p.x, markerHeight, p.z});
    m->transform().setRotation(platform::Quaternion::euler(0.0f, t.eulerAngles().y, 0.0f));
}

}  // namespace kits
