/*
 * Turns the state of a running world into a list of hashes that two runs can compare, and turns a
 * position in that list back into a readable name. Both entry points drive the same walk over
 * scene, store and objects, so a slot number means the same to each as long as the world has not
 * changed in between. For each slot, walk hands its visitor the hash and a callable that builds
 * the name, and the visitor decides whether to go on. Component fields go through hashValue, which
 * recurses into records and lists.
 */
#include "engine/ReplayDigest.h"

#include <cstring>
#include <functional>

#include "engine/Values.h"
#include "engine/World.h"
#include "platform/core/Registry.h"

namespace engine {

namespace {

using platform::Kind;
using platform::TypeDesc;

// A running 64-bit hash: each byte is xored in and then multiplied, so the order of calls counts
// as much as the data. Adding, dropping or swapping a call changes the digests, and recorded ones
// no longer match.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the bytes of v as they lie in memory, so T must be a plain value without padding or
    // pointers. Its width counts too: the same number hashes differently as int and as int64_t.
    template <class T>
    void raw(const T& v) {
        bytes(&v, sizeof v);
    }
    // The length goes in first to keep neighbouring texts apart: "ab" then "c" must not hash like
    // "a" then "bc".
    void text(std::string_view s) {
        raw(s.size());
        bytes(s.data(), s.size());
    }
};

void hashValue(Hash& h, const TypeDesc& d, const void* v) {
    h.raw(static_cast<uint8_t>(d.kind));
    switch (d.kind) {
        case Kind::Bool:
        case Kind::Int:
        case Kind::Float:
        case Kind::String: {
            // Boxing gives the simple kinds a common form to test for; a value that boxes to none
            // of the four types below is hashed by its formatted text.
            const platform::Value boxed = d.box(v);
            const std::any& a = boxed.raw();
            if (auto* b = std::any_cast<bool>(&a))
                h.raw(*b);
            else if (auto* i = std::any_cast<int64_t>(&a))
                h.raw(*i);
            else if (auto* f = std::any_cast<double>(&a))
                h.raw(*f);
            else if (auto* s = std::any_cast<std::string>(&a))
                h.text(*s);
            else
                h.text(formatValue(d, v));
            return;
        }
        case Kind::Vector2:
            h.bytes(v, sizeof(platform::Vector2));
            return;
        case Kind::Vector3:
            h.bytes(v, sizeof(platform::Vector3));
            return;
        case Kind::Quaternion:
            h.bytes(v, sizeof(platform::Quaternion));
            return;
        case Kind::Color:
            h.bytes(v, sizeof(platform::Color));
            return;
        case Kind::Enum:
            h.raw(d.getEnum(v));
            return;
        case Kind::Ref: {
            platform::Object* o = d.getRef(v);
            if (!o) return h.raw(uint8_t{0});
            if (auto* go = dynamic_cast<platform::GameObject*>(o)) return h.text(go->name());
            if (auto* c = dynamic_cast<platform::Component*>(o)) {
                // The object's name alone would not tell two of its components apart, so the type
                // name follows it.
                h.text(c->gameObject().name());
                return h.text(c->typeName());
            }
            if (auto* a = dynamic_cast<platform::Asset*>(o)) return h.text(a->name());
            return;
        }
        case Kind::Template: {
            auto* t = static_cast<const platform::Template*>(v);
            // A template without a root hashes as an empty name, whatever its name field holds.
            return h.text(t->root ? t->name : "");
        }
        case Kind::Record:
            for (const platform::FieldInfo& f : d.record->fields)
                hashValue(h, *f.type, f.address(const_cast<void*>(v)));
            return;
        case Kind::Vector: {
            void* vec = const_cast<void*>(v);
            const size_t n = d.vectorSize(vec);
            // The count comes before the elements, so a list that grew or shrank differs even
            // before its first element is hashed.
            h.raw(n);
            for (size_t i = 0; i < n; ++i) hashValue(h, *d.element, d.vectorAt(vec, i));
            return;
        }
        case Kind::Event:
        case Kind::Opaque:
            return;  // designer bindings (fixed by the content) and what the registry cannot read
    }
}

// Walks the slots in order; `visit(hash, name)` gets each slot's hash and a way to name it, and
// returns false to stop.
template <class Visit>
void walk(World& world, Visit&& visit) {
    {
        Hash h;
        h.text(world.activeSceneName());
        h.raw(world.activeSceneIndex());
        // The name is built on demand: digestWorld never asks for it and so pays nothing for
        // formatting. The callables capture by reference and must not be kept after the visit
        // returns.
        if (!visit(h.h, [&] { return "the scene (" + world.activeSceneName() + ")"; })) return;
    }
    platform::KeyValueStore& store = world.store();
    for (const std::string& key : store.keys()) {
        Hash h;
        h.text(key);
        const platform::KeyType type = store.typeOf(key);
        // The type goes in before the value, so a key stored again under another type shows up
        // even where the value reads the same.
        h.raw(static_cast<int>(type));
        if (type == platform::KeyType::Int)
            h.raw(store.getInt(key));
        else if (type == platform::KeyType::Float)
            h.raw(store.getFloat(key));
        else
            h.text(store.viewString(key));
        if (!visit(h.h, [&] { return "store key " + key; })) return;
    }
    for (platform::GameObject* o : world.objects()) {
        Hash h;
        h.text(o->name());
        h.text(o->tag());
        h.raw(o->layer());
        h.raw(o->activeSelf());
        const platform::Transform* parent = o->transform().parent();
        h.text(parent ? parent->gameObject().name() : "");
        if (!visit(h.h, [&] { return "object " + o->path() + " (its name, tag, layer, active or parent)"; }))
            return;
        const platform::Transform& t = o->transform();
        const struct {
            const char* name;
            const void* p;
            size_t n;
            const TypeDesc* d;
        } pose[] = {
            {"localPosition", &t.localPosition(), sizeof(platform::Vector3),
             platform::typeDesc<platform::Vector3>()},
            {"localRotation", &t.localRotation(), sizeof(platform::Quaternion),
             platform::typeDesc<platform::Quaternion>()},
            {"localScale", &t.localScale(), sizeof(platform::Vector3),
             platform::typeDesc<platform::Vector3>()},
        };
        // One slot for each part lets a mismatch point at the position, the rotation or the scale
        // by itself.
        for (const auto& part : pose) {
            Hash ph;
            ph.bytes(part.p, part.n);
            if (!visit(ph.h, [&] {
                    return o->path() + " Transform." + part.name + " (now " + formatValue(*part.d, part.p) +
                           ")";
                }))
                return;
        }
        for (platform::Component* c : o->components()) {
            Hash ch;
            ch.text(c->typeName());
            ch.raw(c->flags());
            if (!visit(ch.h,
                       [&] { return o->path() + " " + c->typeName() + " (the component, or its enabled)"; }))
                return;
            for (const platform::FieldInfo& f : c->type().fields) {
                const void* addr = f.address(static_cast<platform::Object*>(c));
                Hash fh;
                hashValue(fh, *f.type, addr);
                if (!visit(fh.h, [&] {
                        return o->path() + " " + c->typeName() + "." + f.name + " (now " +
                               formatValue(*f.type, addr) + ")";
                    }))
                    return;
            }
        }
    }
}

}  // namespace

WorldDigest digestWorld(World& world) {
    WorldDigest d;
    Hash total;
    walk(world, [&](uint64_t h, auto&&) {
        total.raw(h);
        // Folds the four 16-bit quarters into one by xor, so each bit of the hash has a say:
        // 0x0001000200040008 becomes 0x000F. Two different hashes can fold to the same slot value,
        // which is why the total takes the full 64 bits.
        d.slots.push_back(static_cast<uint16_t>(h ^ (h >> 16) ^ (h >> 32) ^ (h >> 48)));
        return true;
    });
    total.raw(d.slots.size());
    d.total = total.h;
    return d;
}

std::string digestSlotName(World& world, size_t slot) {
    size_t i = 0;
    std::string name;
    walk(world, [&](uint64_t, auto&& nameOf) {
        // Slots before the wanted one are only counted. For slot 2 the visits with i at 0 and 1 go
        // on, and the third builds the name and stops the walk.
        if (i++ < slot) return true;
        name = nameOf();
        return false;
    });
    return name;
}

}  // namespace engine
