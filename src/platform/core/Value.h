#pragma once
// Value: the argument of an operation called by name (messages, designer-bound events, timed
// calls, scenario calls). It holds any copyable value; `to<A>()` hands it to an operation that takes
// an A, converting between the arithmetic types and from string literals.
//
// Values up to the size of a string (numbers, vectors, colours, refs, strings) are held inside the
// Value itself: making, copying and passing one allocates nothing beyond what copying the held
// value does (a short string: nothing). Larger ones live on the heap.
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/core/TypeName.h"

namespace platform {

class Value {
  public:
    Value() = default;
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, Value>) Value(T&& v) { emplace(normalise(std::forward<T>(v))); }
    Value(const Value& o) {
        if (o.ops_) o.ops_->copy(storage_, o.storage_), ops_ = o.ops_;
    }
    Value(Value&& o) noexcept { take(o); }
    Value& operator=(const Value& o) {
        if (this != &o) {
            Value copy(o);
            *this = std::move(copy);
        }
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            reset();
            take(o);
        }
        return *this;
    }
    ~Value() { reset(); }

    bool empty() const { return ops_ == nullptr; }
    const std::type_info& type() const { return ops_ ? ops_->type() : typeid(void); }
    std::string typeName() const { return empty() ? "nothing" : demangle(type()); }

    template <class A>
    std::optional<A> to() const {
        using D = std::decay_t<A>;
        if constexpr (std::is_same_v<D, Value>) return *this;  // an operation that takes anything
        if (const D* p = get<D>()) return *p;
        if constexpr (std::is_arithmetic_v<D>) {
            if (auto* p = get<int64_t>()) return static_cast<D>(*p);
            if (auto* p = get<double>()) return static_cast<D>(*p);
            if (auto* p = get<bool>()) return static_cast<D>(*p);
            if (auto* p = get<int32_t>()) return static_cast<D>(*p);
            if (auto* p = get<float>()) return static_cast<D>(*p);
        }
        if constexpr (std::is_enum_v<D>) {
            if (auto* p = get<int64_t>()) return static_cast<D>(*p);
        }
        return std::nullopt;
    }

    // The held value if it is exactly a T, else nullptr.
    template <class T>
    const T* get() const {
        if (!ops_ || ops_->type() != typeid(T)) return nullptr;
        return static_cast<const T*>(ops_->address(storage_));
    }

  private:
    static constexpr size_t kInline = sizeof(std::string);
    template <class T>
    static constexpr bool kFitsInline =
        sizeof(T) <= kInline &&
        alignof(T) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<T>;

    struct Ops {
        const std::type_info& (*type)();
        const void* (*address)(const unsigned char* storage);
        void (*copy)(unsigned char* to, const unsigned char* from);
        void (*move)(unsigned char* to, unsigned char* from) noexcept;  // leaves `from` destroyed
        void (*destroy)(unsigned char* storage) noexcept;
    };

    template <class T>
    static const Ops* opsFor() {
        if constexpr (kFitsInline<T>) {
            static constexpr Ops ops{
                []() -> const std::type_info& { return typeid(T); },
                [](const unsigned char* s) -> const void* {
                    return std::launder(reinterpret_cast<const T*>(s));
                },
                [](unsigned char* to, const unsigned char* from) {
                    ::new (to) T(*std::launder(reinterpret_cast<const T*>(from)));
                },
                [](unsigned char* to, unsigned char* from) noexcept {
                    T* f = std::launder(reinterpret_cast<T*>(from));
                    ::new (to) T(std::move(*f));
                    f->~T();
                },
                [](unsigned char* s) noexcept { std::launder(reinterpret_cast<T*>(s))->~T(); }};
            return &ops;
        } else {
            // The storage holds a pointer to a heap copy.
            static constexpr Ops ops{
                []() -> const std::type_info& { return typeid(T); },
                [](const unsigned char* s) -> const void* { return *reinterpret_cast<T* const*>(s); },
                [](unsigned char* to, const unsigned char* from) {
                    *reinterpret_cast<T**>(to) = new T(**reinterpret_cast<T* const*>(from));
                },
                [](unsigned char* to, unsigned char* from) noexcept {
                    *reinterpret_cast<T**>(to) = *reinterpret_cast<T**>(from);
                },
                [](unsigned char* s) noexcept { delete *reinterpret_cast<T**>(s); }};
            return &ops;
        }
    }

    template <class T>
    void emplace(T&& v) {
        using D = std::decay_t<T>;
        if constexpr (kFitsInline<D>)
            ::new (storage_) D(std::forward<T>(v));
        else
            *reinterpret_cast<D**>(storage_) = new D(std::forward<T>(v));
        ops_ = opsFor<D>();
    }

    // Moves `o`'s value here (this one empty); `o` is left empty.
    void take(Value& o) noexcept {
        if (!o.ops_) return;
        o.ops_->move(storage_, o.storage_);
        ops_ = std::exchange(o.ops_, nullptr);
    }

    void reset() noexcept {
        if (ops_) ops_->destroy(storage_);
        ops_ = nullptr;
    }

    // String literals become std::string, small integers int64 so that conversions stay few.
    template <class T>
    static auto normalise(T&& v) {
        using D = std::decay_t<T>;
        if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
            return std::string(v);
        else if constexpr (std::is_integral_v<D> && !std::is_same_v<D, bool>)
            return static_cast<int64_t>(v);
        else if constexpr (std::is_same_v<D, float>)
            return static_cast<double>(v);
        else
            return D(std::forward<T>(v));
    }

    alignas(std::max_align_t) unsigned char storage_[kInline];
    const Ops* ops_ = nullptr;
};

}  // namespace platform
