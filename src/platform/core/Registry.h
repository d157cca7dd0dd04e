#pragma once
// The type registry: every component, asset and plain record type describes its fields,
// operations and statics once, in declaration order:
//
//   void GameManager::reflect(Reflect<GameManager>& r) {
//       r.field("move", &GameManager::move)
//        .op("gamepause", &GameManager::gamepause)
//        .statics("GameOver", &GameManager::GameOver, false);
//   }
//
// Scene files set fields by name through it, timed calls and messages find operations by name,
// designer-bound events call them, instantiate copies fields through it, scenarios read and set
// fields and statics, and `streetline list` prints it.
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/OpKey.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Template.h"
#include "platform/core/TypeName.h"
#include "platform/core/Value.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

// Lets hash maps keyed by std::string be searched with a string_view.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

enum class Kind {
    Bool,
    Int,
    Float,
    String,
    Vector2,
    Vector3,
    Quaternion,
    Color,
    Enum,
    Ref,
    Template,
    Record,
    Vector,
    Event,
    Opaque
};
enum class RefTarget { GameObject, Component, Asset };

struct RecordInfo;

// How to read, write, copy and compare one C++ type without knowing it statically.
struct TypeDesc {
    Kind kind = Kind::Opaque;
    std::string name;
    // Enum: names and values in declaration order.
    std::vector<std::pair<std::string, int64_t>> enumValues;
    int64_t (*getEnum)(const void*) = nullptr;
    void (*setEnum)(void*, int64_t) = nullptr;
    // Ref: what it may point at.
    RefTarget refTarget = RefTarget::GameObject;
    bool (*accepts)(Object*) = nullptr;
    void (*setRef)(void*, Object*) = nullptr;
    Object* (*getRef)(const void*) = nullptr;
    // Record: its fields.
    const RecordInfo* record = nullptr;
    // Vector: element type and access.
    const TypeDesc* element = nullptr;
    size_t (*vectorSize)(const void*) = nullptr;
    void (*vectorResize)(void*, size_t) = nullptr;
    void* (*vectorAt)(void*, size_t) = nullptr;
    // Every kind but Opaque.
    void (*assign)(void* dst, const void* src) = nullptr;
    bool (*equal)(const void*, const void*) = nullptr;
    Value (*box)(const void*) = nullptr;
    bool (*unbox)(void* dst, const Value&) = nullptr;
    void* (*create)() = nullptr;  // a default value on the heap, freed with destroy
    void (*destroy)(void*) = nullptr;

    std::string enumName(int64_t v) const;
    bool enumValue(std::string_view name, int64_t& out) const;
};

struct FieldInfo {
    std::string name;
    const TypeDesc* type = nullptr;
    // From the object's address (an Object* for components and assets, the record itself
    // otherwise) to the field's.
    std::function<void*(void*)> address;
    // Content may give this float field NaN or an infinity (see Reflect::acceptsNonFinite).
    bool nonFinite = false;
};

struct RecordInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    std::vector<FieldInfo> fields;
    const FieldInfo* field(std::string_view name) const;
};

struct OpInfo {
    std::string name;
    const TypeDesc* arg = nullptr;  // the argument of a one-argument operation, else nullptr
    OpKey key;                      // set for operations without an argument
    bool returnsRoutine = false;
    // The number of arguments and their types. Designer-bound events, messages and timed calls
    // reach only operations with no argument or one; code and scenarios can call any.
    size_t arity = 0;
    std::vector<const TypeDesc*> params;
    // Calls an operation with no argument or one; `arg` must convert to the argument's type.
    // Throws std::invalid_argument for an operation of two or more arguments.
    std::function<void(Component&, const Value& arg)> call;
    // Calls the operation with exactly `arity` values, each converting to its parameter's type.
    std::function<void(Component&, const std::vector<Value>& args)> callWith;
};

// Which hooks a behaviour type overrides: the runtime only walks those.
enum HookMask : uint32_t {
    kHookUpdate = 1,
    kHookLateUpdate = 2,
    kHookFixedUpdate = 4,
    kHookGui = 8,
    kHookTrigger = 16,
    kHookCollision = 32,
};

enum class TypeKind { Component, Asset, Record };

// What a validator found wrong with a component or asset read from content: the field at fault
// (empty: the whole entry) and the message.
struct Invalid {
    std::string field;
    std::string message;
};

// What a component needs of the mission scene it is in (or that spawns it): an object with a tag
// (holding a component), or one of its own fields set. `streetline check` refuses a mission scene
// that lacks one, at the component; loading does not, so tests may build a scene in pieces.
struct SceneNeed {
    enum class What { Tagged, Field };
    What what = What::Tagged;
    std::string name;       // the tag, or the field
    std::string component;  // Tagged: the component the tagged object holds (empty: any)
    std::string why;        // what fails without it
    // The scenes it is needed in, by name (empty: every mission scene), and those it is not; the
    // tags its own object must have one of for it (empty: any); a component type the scene must
    // hold for it (empty: any scene); and a bool field of its own that, set, takes the component
    // off the path that needs it (empty: none).
    std::vector<std::string> onlyIn, notIn;
    std::vector<std::string> ownTags;
    std::string sceneHolds;
    std::string unless;
    bool appliesTo(std::string_view scene) const {
        auto named = [&](const std::vector<std::string>& list) {
            for (const auto& n : list)
                if (n == scene) return true;
            return false;
        };
        return (onlyIn.empty() || named(onlyIn)) && !named(notIn);
    }
};

// Where a need holds: `{.onlyIn = {"Level3"}}`, `{.notIn = {"Level6"}}`, `{.ownTags = {"Target"}}`
// (only for a component on an object with one of those tags), `{.sceneHolds = "RunPoint"}` (only
// in a scene holding one: a person fleeing through a run point runs on from it), `{.unless =
// "standing"}` (not while that bool field of its own is set: a person who stands walks no route).
struct InScenes {
    std::vector<std::string> onlyIn, notIn;
    std::vector<std::string> ownTags;
    std::string sceneHolds;
    std::string unless;
};

struct TypeInfo : RecordInfo {
    TypeKind typeKind = TypeKind::Component;
    bool isBehaviour = false;
    uint32_t hooks = 0;
    // What the UI runtime makes of the type (platform/ui/UiRole.h fills it in on first sight).
    mutable uint32_t uiRole = 0;
    std::string assetSection;  // assets: the list in assets.yaml
    std::function<Object*()> create;
    std::function<void(Object*)> destroy;
    std::vector<OpInfo> ops;
    std::unordered_map<std::string, size_t, StringHash, std::equal_to<>> opIndex;
    // Checks a component or asset once its fields were read from a scene or asset file; the file
    // is refused at the field at fault. Empty: every value is accepted.
    std::function<std::optional<Invalid>(const Object&)> validate;
    // What a scene holding it must have. A scene holding a type that holds scenes to needs is
    // held to the needs of all its components.
    std::vector<SceneNeed> sceneNeeds;
    bool holdsSceneToNeeds = false;

    const OpInfo* op(std::string_view name) const {
        auto it = opIndex.find(name);
        return it == opIndex.end() ? nullptr : &ops[it->second];
    }
    Component* createComponent() const { return static_cast<Component*>(create()); }
};

struct StaticInfo {
    std::string owner;
    std::string name;
    std::string fullName;  // "GameManager.GameOver"
    const TypeDesc* type = nullptr;
    void* address = nullptr;
    std::function<void()> reset;
};

template <class T>
class Reflect;

class Registry {
  public:
    static Registry& instance();

    // Registers a component type under `name` and runs T::reflect if T has one. Registering the
    // same type again returns the existing entry.
    template <class T>
    TypeInfo& component(std::string name);
    // Registers an asset type read from the `section` list of assets.yaml.
    template <class T>
    TypeInfo& asset(std::string name, std::string section);
    // Registers an enum's names.
    template <class E>
    void enumeration(std::string name, std::vector<std::pair<std::string, E>> values);

    // The entry of a C++ type, registering it under its C++ name if it has none yet.
    template <class T>
    TypeInfo& ensure();

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    const std::vector<TypeInfo*>& types() const { return types_; }

    void addStatic(StaticInfo info);
    const StaticInfo* findStatic(std::string_view fullName) const;
    const std::vector<StaticInfo>& statics() const { return statics_; }
    // Puts every registered static back to its initial value.
    void resetStatics();

    // Used by the descriptors: the table of enum names by C++ type.
    std::vector<std::pair<std::string, int64_t>>* enumTable(std::type_index type);

  private:
    TypeInfo& insert(std::unique_ptr<TypeInfo> info);
    std::vector<TypeInfo*> types_;
    std::vector<std::unique_ptr<TypeInfo>> owned_;
    std::unordered_map<std::string, TypeInfo*, StringHash, std::equal_to<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<StaticInfo> statics_;
    std::unordered_map<std::type_index, std::pair<std::string, std::vector<std::pair<std::string, int64_t>>>>
        enums_;
};

// ---- type descriptors ------------------------------------------------------------------------

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
concept Reflectable = requires(Reflect<T>& r) {
    T::reflect(r);
};

template <class T>
const TypeDesc* typeDesc();

namespace detail {

template <class T>
void fillCommon(TypeDesc& d) {
    d.assign = [](void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); };
    if constexpr (requires(const T& a, const T& b) { a == b; })
        d.equal = [](const void* a, const void* b) {
            return *static_cast<const T*>(a) == *static_cast<const T*>(b);
        };
    d.box = [](const void* p) { return Value(*static_cast<const T*>(p)); };
    if constexpr (std::is_default_constructible_v<T>) {
        d.create = []() -> void* { return new T(); };
        d.destroy = [](void* p) { delete static_cast<T*>(p); };
    }
    d.unbox = [](void* dst, const Value& v) {
        auto x = v.to<T>();
        if (!x) return false;
        *static_cast<T*>(dst) = *x;
        return true;
    };
}

template <class T>
RecordInfo* recordInfoFor();

template <class T>
TypeDesc* makeDesc() {
    auto* d = new TypeDesc();
    if constexpr (std::is_same_v<T, bool>) {
        d->kind = Kind::Bool;
        d->name = "bool";
    } else if constexpr (std::is_same_v<T, int32_t>) {
        d->kind = Kind::Int;
        d->name = "int32";
    } else if constexpr (std::is_same_v<T, float>) {
        d->kind = Kind::Float;
        d->name = "float";
    } else if constexpr (std::is_same_v<T, std::string>) {
        d->kind = Kind::String;
        d->name = "string";
    } else if constexpr (std::is_same_v<T, Vector2>) {
        d->kind = Kind::Vector2;
        d->name = "Vector2";
    } else if constexpr (std::is_same_v<T, Vector3>) {
        d->kind = Kind::Vector3;
        d->name = "Vector3";
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        d->kind = Kind::Quaternion;
        d->name = "Quaternion";
    } else if constexpr (std::is_same_v<T, Color>) {
        d->kind = Kind::Color;
        d->name = "Color";
    } else if constexpr (std::is_same_v<T, Template>) {
        d->kind = Kind::Template;
        d->name = "Template";
    } else if constexpr (std::is_same_v<T, Event>) {
        d->kind = Kind::Event;
        d->name = "Event";
    } else if constexpr (std::is_enum_v<T>) {
        d->kind = Kind::Enum;
        d->name = typeName<T>();
        if (auto* table = Registry::instance().enumTable(typeid(T))) d->enumValues = *table;
        d->getEnum = [](const void* p) { return static_cast<int64_t>(*static_cast<const T*>(p)); };
        d->setEnum = [](void* p, int64_t v) { *static_cast<T*>(p) = static_cast<T>(v); };
    } else if constexpr (IsRef<T>::value) {
        using U = typename IsRef<T>::Target;
        d->kind = Kind::Ref;
        d->name = "Ref<" + typeName<U>() + ">";
        if constexpr (std::is_same_v<U, GameObject>)
            d->refTarget = RefTarget::GameObject;
        else if constexpr (std::is_base_of_v<Asset, U>)
            d->refTarget = RefTarget::Asset;
        else
            d->refTarget = RefTarget::Component;
        d->accepts = [](Object* o) { return o == nullptr || dynamic_cast<U*>(o) != nullptr; };
        d->setRef = [](void* p, Object* o) { *static_cast<T*>(p) = T(dynamic_cast<U*>(o)); };
        d->getRef = [](const void* p) -> Object* { return static_cast<const T*>(p)->get(); };
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        d->kind = Kind::Vector;
        d->element = typeDesc<E>();
        d->name = "vector<" + d->element->name + ">";
        d->vectorSize = [](const void* p) { return static_cast<const T*>(p)->size(); };
        d->vectorResize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
        d->vectorAt = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    } else if constexpr (Reflectable<T>) {
        d->kind = Kind::Record;
        d->record = recordInfoFor<T>();
        d->name = d->record->name;
    } else {
        d->kind = Kind::Opaque;
        // A Value argument takes whatever its caller passes (a record the receiver does not know).
        d->name = std::is_same_v<T, Value> ? std::string("any") : typeName<T>();
    }
    if constexpr (std::is_copy_assignable_v<T>) {
        if (d->kind != Kind::Opaque) fillCommon<T>(*d);
    }
    return d;
}

}  // namespace detail

template <class T>
const TypeDesc* typeDesc() {
    static const TypeDesc* d = detail::makeDesc<T>();
    return d;
}

// ---- the builder ----------------------------------------------------------------------------

template <class T>
class Reflect {
  public:
    explicit Reflect(RecordInfo& info) : info_(info) {}

    template <class F, class C>
    Reflect& field(const char* name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        info_.fields.push_back(
            {name, typeDesc<F>(), [member](void* o) -> void* { return &(self(o)->*member); }});
        return *this;
    }

    // The field declared last may be given NaN or an infinity in content; every other float field
    // refuses them.
    Reflect& acceptsNonFinite() {
        if (!info_.fields.empty()) info_.fields.back().nonFinite = true;
        return *this;
    }

    // An operation callable by name. Buttons, animation events, timed calls and messages call
    // those with no argument or one; code (and scenarios) can also call those with more.
    template <class R, class C, class... A>
    Reflect& op(const char* name, R (C::*fn)(A...)) {
        static_assert(std::is_base_of_v<Component, T>, "operations belong to components");
        auto& info = static_cast<TypeInfo&>(info_);
        OpInfo o;
        o.name = name;
        o.returnsRoutine = std::is_same_v<R, Routine>;
        o.arity = sizeof...(A);
        o.params = {typeDesc<std::decay_t<A>>()...};
        {
            std::string opName = name;
            o.callWith = [fn, opName](Component& c, const std::vector<Value>& args) {
                if (args.size() != sizeof...(A))
                    throw std::invalid_argument(opName + " takes " + std::to_string(sizeof...(A)) +
                                                " argument(s), not " + std::to_string(args.size()));
                callWithArgs<R, A...>(static_cast<T&>(c), fn, args, opName, std::index_sequence_for<A...>{});
            };
        }
        if constexpr (sizeof...(A) > 1) {
            std::string opName = name;
            o.call = [opName](Component&, const Value&) {
                throw std::invalid_argument(opName + " takes " + std::to_string(sizeof...(A)) +
                                            " arguments and cannot be called with one");
            };
        } else if constexpr (sizeof...(A) == 0) {
            o.key = OpKey::of(static_cast<R (T::*)()>(fn));
            o.call = [fn](Component& c, const Value&) { callAndKeep(static_cast<T&>(c), fn); };
        } else {
            using Arg = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
            o.arg = typeDesc<Arg>();
            std::string opName = name;
            o.call = [fn, opName](Component& c, const Value& v) {
                auto a = v.to<Arg>();
                if (!a) {
                    throw std::invalid_argument(opName + " takes " + typeDesc<Arg>()->name + ", not " +
                                                v.typeName());
                }
                callAndKeep(static_cast<T&>(c), fn, *a);
            };
        }
        info.opIndex[o.name] = info.ops.size();
        info.ops.push_back(std::move(o));
        return *this;
    }

    // A static of the class with its initial value, restored by Registry::resetStatics().
    template <class F, class I>
    Reflect& statics(const char* name, F* address, I initial) {
        StaticInfo s;
        s.owner = info_.name;
        s.name = name;
        s.fullName = info_.name + "." + name;
        s.type = typeDesc<F>();
        s.address = address;
        s.reset = [address, initial]() { *address = F(initial); };
        Registry::instance().addStatic(std::move(s));
        return *this;
    }

    // Refuses content that sets this type's fields to values it cannot work with (a negative
    // size, ...): `check` returns what is wrong, or nullopt.
    template <class F>
    Reflect& validate(F check) {
        static_assert(std::is_base_of_v<Object, T>, "validators belong to components and assets");
        static_cast<TypeInfo&>(info_).validate = [check](const Object& o) -> std::optional<Invalid> {
            return check(static_cast<const T&>(o));
        };
        return *this;
    }

    // Needs of a mission scene (see SceneNeed): an object tagged `tag` (holding `component`, if
    // given), or this type's reference, template or list `field` set: an object field its main
    // path uses, which stops that path when left empty; `why` says what fails without it.
    Reflect& needsTagged(const char* tag, const char* component, const char* why, InScenes in = {}) {
        return need(SceneNeed::What::Tagged, tag, component, why, std::move(in));
    }
    Reflect& needsField(const char* field, const char* why, InScenes in = {}) {
        return need(SceneNeed::What::Field, field, "", why, std::move(in));
    }
    // A scene holding this component is held to the needs of all its components.
    Reflect& holdsSceneToNeeds() {
        static_cast<TypeInfo&>(info_).holdsSceneToNeeds = true;
        return *this;
    }

    // Pulls in the fields and operations a base class declares.
    template <class B>
    Reflect& inherit() {
        static_assert(std::is_base_of_v<B, T>);
        Reflect<B> base(info_);
        B::reflect(base);
        return *this;
    }

  private:
    Reflect& need(SceneNeed::What what, const char* name, const char* component, const char* why,
                  InScenes in) {
        static_assert(std::is_base_of_v<Component, T>, "scene needs belong to components");
        static_cast<TypeInfo&>(info_).sceneNeeds.push_back({what, name, component, why, std::move(in.onlyIn),
                                                            std::move(in.notIn), std::move(in.ownTags),
                                                            std::move(in.sceneHolds), std::move(in.unless)});
        return *this;
    }

    template <class R, class... A, class F, size_t... I>
    static void callWithArgs(T& c, F fn, const std::vector<Value>& args, const std::string& opName,
                             std::index_sequence<I...>) {
        std::tuple<std::optional<std::decay_t<A>>...> converted{args[I].template to<std::decay_t<A>>()...};
        const bool ok = (std::get<I>(converted).has_value() && ... && true);
        if (!ok) {
            std::string why = opName + ": argument";
            ((std::get<I>(converted)
                  ? void()
                  : void(why += " " + std::to_string(I + 1) + " should be " +
                                typeDesc<std::decay_t<A>>()->name + ", not " + args[I].typeName())),
             ...);
            throw std::invalid_argument(why);
        }
        callAndKeep(c, fn, *std::get<I>(converted)...);
    }
    static T* self(void* o) {
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<T*>(static_cast<Object*>(o));
        else
            return static_cast<T*>(o);
    }
    template <class F, class... Args>
    static void callAndKeep(T& c, F fn, Args&&... args) {
        using R = decltype((c.*fn)(std::forward<Args>(args)...));
        if constexpr (std::is_same_v<R, Routine>) {
            // A routine called by name runs on its component, as if the component had started it.
            if constexpr (std::is_base_of_v<Behaviour, T>)
                c.startRoutine((c.*fn)(std::forward<Args>(args)...));
        } else {
            (c.*fn)(std::forward<Args>(args)...);
        }
    }
    RecordInfo& info_;
};

namespace detail {
template <class T>
RecordInfo* recordInfoFor() {
    static RecordInfo* info = [] {
        auto* r = new RecordInfo();
        r->name = typeName<T>();
        r->cppType = typeid(T);
        Reflect<T> b(*r);
        T::reflect(b);
        return r;
    }();
    return info;
}

template <class T>
constexpr uint32_t hookMask() {
    uint32_t m = 0;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        if (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>) m |= kHookUpdate;
        if (!std::is_same_v<decltype(&T::lateUpdate), void (Behaviour::*)()>) m |= kHookLateUpdate;
        if (!std::is_same_v<decltype(&T::fixedUpdate), void (Behaviour::*)()>) m |= kHookFixedUpdate;
        if (!std::is_same_v<decltype(&T::onGui), void (Behaviour::*)(Gui&)>) m |= kHookGui;
        if (!std::is_same_v<decltype(&T::onTriggerEnter), void (Behaviour::*)(Collider&)>) m |= kHookTrigger;
        if (!std::is_same_v<decltype(&T::onTriggerStay), void (Behaviour::*)(Collider&)>) m |= kHookTrigger;
        if (!std::is_same_v<decltype(&T::onTriggerExit), void (Behaviour::*)(Collider&)>) m |= kHookTrigger;
        if (!std::is_same_v<decltype(&T::onCollisionEnter), void (Behaviour::*)(const Collision&)>)
            m |= kHookCollision;
    }
    return m;
}

// Components of one type live side by side in chunks, in creation order while nothing is freed, so
// the frame loop walks memory mostly in sequence.
template <class T>
class Pool {
  public:
    static Pool& instance() {
        static Pool p;
        return p;
    }
    void* allocate() {
        if (free_.empty()) grow();
        void* p = free_.back();
        free_.pop_back();
        return p;
    }
    // Never allocates (the free list has room for every slot): objects are freed while errors,
    // a failed allocation among them, unwind.
    void release(void* p) noexcept { free_.push_back(p); }

  private:
    static constexpr size_t kChunk = 256;
    struct alignas(T) Slot {
        unsigned char bytes[sizeof(T)];
    };
    void grow() {
        free_.reserve((chunks_.size() + 1) * kChunk);
        chunks_.reserve(chunks_.size() + 1);
        chunks_.push_back(std::make_unique<Slot[]>(kChunk));
        Slot* c = chunks_.back().get();
        for (size_t i = kChunk; i-- > 0;) free_.push_back(&c[i]);
    }
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::vector<void*> free_;
};
}  // namespace detail

template <class T>
TypeInfo& Registry::component(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    if (auto it = byType_.find(typeid(T)); it != byType_.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->cppType = typeid(T);
    info->typeKind = TypeKind::Component;
    info->isBehaviour = std::is_base_of_v<Behaviour, T>;
    info->hooks = detail::hookMask<T>();
    if constexpr (std::is_default_constructible_v<T> && !std::is_same_v<T, Transform>) {
        info->create = []() -> Object* { return new (detail::Pool<T>::instance().allocate()) T(); };
        info->destroy = [](Object* o) {
            T* t = static_cast<T*>(o);
            t->~T();
            detail::Pool<T>::instance().release(t);
        };
    }
    TypeInfo& ref = insert(std::move(info));
    if constexpr (Reflectable<T>) {
        Reflect<T> r(ref);
        T::reflect(r);
    }
    return ref;
}

template <class T>
TypeInfo& Registry::asset(std::string name, std::string section) {
    static_assert(std::is_base_of_v<Asset, T>);
    if (auto it = byType_.find(typeid(T)); it != byType_.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->cppType = typeid(T);
    info->typeKind = TypeKind::Asset;
    info->assetSection = std::move(section);
    info->create = []() -> Object* { return new T(); };
    info->destroy = [](Object* o) { delete static_cast<T*>(o); };
    TypeInfo& ref = insert(std::move(info));
    if constexpr (Reflectable<T>) {
        Reflect<T> r(ref);
        T::reflect(r);
    }
    return ref;
}

template <class E>
void Registry::enumeration(std::string name, std::vector<std::pair<std::string, E>> values) {
    auto& entry = enums_[typeid(E)];
    entry.first = std::move(name);
    entry.second.clear();
    for (auto& [n, v] : values) entry.second.emplace_back(n, static_cast<int64_t>(v));
    // A descriptor made before the names were known picks them up now.
    const_cast<TypeDesc*>(typeDesc<E>())->enumValues = entry.second;
    const_cast<TypeDesc*>(typeDesc<E>())->name = entry.first;
}

template <class T>
TypeInfo& Registry::ensure() {
    if (auto it = byType_.find(typeid(T)); it != byType_.end()) return *it->second;
    return component<T>(typeName<T>());
}

template <class T>
T& GameObject::addComponent() {
    return static_cast<T&>(addComponent(Registry::instance().ensure<T>()));
}

template <class T>
T* Component::getComponent() const {
    return gameObject().getComponent<T>();
}

template <class T>
T& Component::requireComponent() const {
    return gameObject().requireComponent<T>();
}

}  // namespace platform
