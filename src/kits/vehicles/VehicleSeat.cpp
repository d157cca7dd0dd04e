/*
 * Finds a vehicle's seat component through the type registry, then reads, writes and calls it by
 * member name without knowing its C++ type. find stores the component and its enter operation
 * together, and the other methods start from that pair, giving null, nullopt or false on an empty
 * seat. Field reads and writes check the registered kind before casting a raw address, so a field
 * of another kind counts as absent.
 */
#include "kits/vehicles/VehicleSeat.h"

#include <exception>

#include "kits/Contracts.h"
#include "platform/core/Log.h"

namespace kits {

using platform::Component;
using platform::FieldInfo;
using platform::GameObject;
using platform::Kind;
using platform::Object;
using platform::OpInfo;
namespace seat = contract::seat;
namespace cameraView = contract::cameraView;

namespace {

// An operation of the right name but without an argument is passed over, which lets callEnter
// dereference enter_->arg unchecked.
const OpInfo* seatOp(const Component& c, std::string_view name) {
    const OpInfo* op = c.type().op(name);
    return op && op->arg ? op : nullptr;
}

// Both names are tried on an object before its children, so depth outranks the preferred name:
// with DriverEnter first, a root offering only DriverSend still wins over a child offering
// DriverEnter.
bool findIn(GameObject& o, std::string_view first, std::string_view second, Component*& outC,
            const OpInfo*& outOp) {
    for (std::string_view name : {first, second}) {
        for (Component* c : o.components())
            if (const OpInfo* op = seatOp(*c, name)) {
                outC = c;
                outOp = op;
                return true;
            }
    }
    for (platform::Transform* child : o.transform().children())
        if (findIn(child->gameObject(), first, second, outC, outOp)) return true;
    return false;
}

// Component fields are addressed from the Object base, while fields inside a record are addressed
// from the record's own start (see cameraView).
void* fieldAddress(Component* c, const FieldInfo& f) {
    return f.address(static_cast<Object*>(c));
}

}  // namespace

GameObject* objectOf(Object* o) {
    if (!o) return nullptr;
    if (auto* g = dynamic_cast<GameObject*>(o)) return g;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
    return nullptr;
}

VehicleSeat VehicleSeat::find(GameObject& vehicle, bool preferBike) {
    VehicleSeat s;
    if (preferBike)
        findIn(vehicle, seat::kBikeEnter, seat::kCarEnter, s.component_, s.enter_);
    else
        findIn(vehicle, seat::kCarEnter, seat::kBikeEnter, s.component_, s.enter_);
    return s;
}

// Null covers an empty seat, a missing or non-ref field and an unset ref alike; callers cannot
// tell them apart.
GameObject* VehicleSeat::objectField(std::string_view name) const {
    if (!component_) return nullptr;
    const FieldInfo* f = component_->type().field(name);
    if (!f || f->type->kind != Kind::Ref || !f->type->getRef) return nullptr;
    return objectOf(f->type->getRef(fieldAddress(component_, *f)));
}

std::optional<CameraView> VehicleSeat::cameraView() const {
    if (!component_) return std::nullopt;
    const FieldInfo* f = component_->type().field(seat::kCameraViewSetting);
    if (!f || f->type->kind != Kind::Record || !f->type->record) return std::nullopt;
    void* record = fieldAddress(component_, *f);
    // Starts from the struct's defaults, so a record with only a distance of 8 yields 8, height 1
    // and angle 20.
    CameraView view;
    auto readFloat = [&](std::string_view name, float& out) {
        const FieldInfo* x = f->type->record->field(name);
        if (x && x->type->kind == Kind::Float) out = *static_cast<const float*>(x->address(record));
    };
    readFloat(cameraView::kDistance, view.distance);
    readFloat(cameraView::kHeight, view.height);
    readFloat(cameraView::kAngle, view.angle);
    const FieldInfo* list = f->type->record->field(cameraView::kViews);
    if (list && list->type->kind == Kind::Vector && list->type->element->kind == Kind::Ref) {
        void* v = list->address(record);
        const size_t n = list->type->vectorSize(v);
        // Refs that lead to no object are dropped, so positions can shift: A, null, B becomes A,
        // B.
        for (size_t i = 0; i < n; ++i)
            if (GameObject* g = objectOf(list->type->element->getRef(list->type->vectorAt(v, i))))
                view.views.push_back(g);
    }
    return view;
}

// True means only that the operation returned without a std::exception, not that the driver was
// seated.
bool VehicleSeat::callEnter(GameObject* driver) const {
    if (!component_ || !enter_) return false;
    const platform::TypeDesc& arg = *enter_->arg;
    const std::string where =
        component_->gameObject().path() + "/" + component_->typeName() + "." + enter_->name;
    if (&arg == platform::typeDesc<GameObject*>()) {
        // An operation taking a plain object pointer gets the driver as one.
        try {
            enter_->call(*component_, platform::Value(driver));
        } catch (const std::exception& e) {
            platform::log(where + ": " + e.what());
            return false;
        }
        return true;
    }
    if (arg.kind != Kind::Ref || !arg.create || !arg.setRef || !arg.box) {
        platform::log(where + ": the kit passes an object, the operation takes " + arg.name);
        return false;
    }
    // The value the operation takes: the driver object itself, or its component of the ref's type.
    Object* target = nullptr;
    // The driver object is tried first, then its Transform, then its components in order; with no
    // match the operation gets an empty ref, as for a null driver.
    if (driver) {
        if (arg.accepts(driver))
            target = driver;
        else if (arg.accepts(&driver->transform()))
            target = &driver->transform();
        else
            for (Component* c : driver->components())
                if (arg.accepts(c)) {
                    target = c;
                    break;
                }
    }
    void* tmp = arg.create();
    arg.setRef(tmp, target);
    platform::Value value = arg.box(tmp);
    // The temporary goes before the call, so the boxed value must hold its own copy of the ref.
    arg.destroy(tmp);
    try {
        enter_->call(*component_, value);
    } catch (const std::exception& e) {
        platform::log(where + ": " + e.what());
        return false;
    }
    return true;
}

bool VehicleSeat::setDriving(bool driving) const {
    if (!component_) return false;
    const FieldInfo* f = component_->type().field(seat::kDriving);
    if (!f || f->type->kind != Kind::Bool) return false;
    *static_cast<bool*>(fieldAddress(component_, *f)) = driving;
    return true;
}

// An engaged optional may hold false, so test the value as well as its presence.
std::optional<bool> VehicleSeat::driving() const {
    if (!component_) return std::nullopt;
    const FieldInfo* f = component_->type().field(seat::kDriving);
    if (!f || f->type->kind != Kind::Bool) return std::nullopt;
    return *static_cast<const bool*>(fieldAddress(component_, *f));
}

}  // namespace kits
