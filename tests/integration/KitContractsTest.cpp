// The kits reach the game's components by name only (kits/Contracts.h): each game type a kit
// drives must carry those fields and operations with the kinds the kit reads them as, or the kit
// would silently find nothing.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "kits/Contracts.h"
#include "platform/core/Registry.h"

using namespace kits::contract;
using platform::Kind;

namespace {

const platform::TypeInfo& typeNamed(const char* name) {
    const platform::TypeInfo* t = platform::Registry::instance().find(name);
    if (!t) throw std::runtime_error(std::string("no registered type ") + name);
    return *t;
}

// What `record` lacks of `fields`, one line each.
std::string missingFields(const platform::RecordInfo& record, std::span<const Field> fields) {
    std::string out;
    for (const Field& f : fields) {
        const platform::FieldInfo* info = record.field(f.name);
        if (!info)
            out += record.name + " has no field " + std::string(f.name) + "\n";
        else if (info->type->kind != f.kind)
            out += record.name + "." + std::string(f.name) + " is a " + info->type->name + "\n";
    }
    return out;
}

std::string missingOperations(const platform::TypeInfo& type, std::span<const Operation> ops) {
    std::string out;
    for (const Operation& o : ops) {
        const platform::OpInfo* info = type.op(o.name);
        if (!info) {
            out += type.name + " has no operation " + std::string(o.name) + "\n";
            continue;
        }
        bool same = info->arity == o.arity;
        for (size_t i = 0; same && i < o.arity; ++i) same = info->params[i]->kind == o.params[i];
        if (!same) out += type.name + "." + std::string(o.name) + " takes other arguments\n";
    }
    return out;
}

TEST(KitContracts, TheGameSeatsCarryWhatTheVehicleKitReads) {
    for (auto [type, enter] :
         {std::pair{"CarComponents", seat::kCarEnter}, {"BikeComponents", seat::kBikeEnter}}) {
        SCOPED_TRACE(type);
        const platform::TypeInfo& t = typeNamed(type);
        EXPECT_EQ(missingFields(t, seat::kFields), "");
        const platform::OpInfo* op = t.op(enter);
        ASSERT_NE(op, nullptr) << type << " has no " << enter;
        ASSERT_EQ(op->arity, 1u);
        EXPECT_EQ(op->params[0]->kind, Kind::Ref);
        const platform::FieldInfo* view = t.field(seat::kCameraViewSetting);
        ASSERT_TRUE(view && view->type->record);
        EXPECT_EQ(missingFields(*view->type->record, cameraView::kFields), "");
    }
}

TEST(KitContracts, TheGameCameraAndActionSpotsCarryWhatTheOnFootControllerReads) {
    EXPECT_EQ(missingOperations(typeNamed("TPCamera"), followCamera::kOperations), "");
    EXPECT_EQ(missingFields(typeNamed("TriggerAction"), actionSpot::kFields), "");
}

// The game sends these by name; the controller (and the ragdoll copy's link, for the contact
// records) must take them.
TEST(KitContracts, TheOnFootControllerTakesTheMessagesTheGameSends) {
    EXPECT_EQ(missingOperations(typeNamed("OnFootController"), character::kMessages), "");
    EXPECT_NE(typeNamed("RagdollLink").op(character::kRagdollCollision), nullptr);
}

}  // namespace
