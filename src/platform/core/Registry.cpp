/*
 * Stores type entries and statics that the templates in Registry.h hand over, and answers lookups
 * by name or C++ type, with nullptr for a miss.
 */
#include "platform/core/Registry.h"

namespace platform {

std::string TypeDesc::enumName(int64_t v) const {
    for (const auto& [n, x] : enumValues)
        if (x == v) return n;
    // A value without a name comes back as its digits, so 7 gives "7".
    return std::to_string(v);
}

bool TypeDesc::enumValue(std::string_view name, int64_t& out) const {
    for (const auto& [n, x] : enumValues)
        if (n == name) {
            out = x;
            return true;
        }
    return false;
}

const FieldInfo* RecordInfo::field(std::string_view name) const {
    for (const auto& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

Registry& Registry::instance() {
    static Registry r;
    return r;
}

TypeInfo& Registry::insert(std::unique_ptr<TypeInfo> info) {
    // Taken before the move empties info; the entry stays on the heap, so this pointer survives
    // growth of owned_.
    TypeInfo* p = info.get();
    owned_.push_back(std::move(info));
    types_.push_back(p);
    byName_[p->name] = p;
    byType_[p->cppType] = p;
    return *p;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

void Registry::addStatic(StaticInfo info) {
    for (auto& s : statics_)
        if (s.fullName == info.fullName) {
            // Replacing in place keeps one entry, and so one reset, per full name.
            s = std::move(info);
            return;
        }
    // Growth can move the entries, so a pointer from findStatic must not be held across this.
    statics_.push_back(std::move(info));
}

const StaticInfo* Registry::findStatic(std::string_view fullName) const {
    for (const auto& s : statics_)
        if (s.fullName == fullName) return &s;
    return nullptr;
}

void Registry::resetStatics() {
    for (auto& s : statics_) s.reset();
}

std::vector<std::pair<std::string, int64_t>>* Registry::enumTable(std::type_index type) {
    auto it = enums_.find(type);
    // On nullptr makeDesc leaves enumValues empty, and enumeration() fills it later.
    return it == enums_.end() ? nullptr : &it->second.second;
}

}  // namespace platform
