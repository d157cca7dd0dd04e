#pragma once
// Value: the argument of an operation called by name (messages, designer-bound events, timed
// calls, scenario calls). It holds any copyable value; `to<A>()` hands it to an operation that takes
// an A, converting between the arithmetic types and from string literals.
#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/core/TypeName.h"

namespace platform {

class Value {
  public:
    Value() = default;
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, Value>) Value(T&& v) : any_(normalise(std::forward<T>(v))) {}

    bool empty() const { return !any_.has_value(); }
    const std::type_info& type() const { return any_.type(); }
    std::string typeName() const { return empty() ? "nothing" : demangle(any_.type()); }

    template <class A>
    std::optional<A> to() const {
        using D = std::decay_t<A>;
        if constexpr (std::is_same_v<D, Value>) return *this;  // an operation that takes anything
        if (const D* p = std::any_cast<D>(&any_)) return *p;
        if constexpr (std::is_arithmetic_v<D>) {
            if (auto* p = std::any_cast<int64_t>(&any_)) return static_cast<D>(*p);
            if (auto* p = std::any_cast<double>(&any_)) return static_cast<D>(*p);
            if (auto* p = std::any_cast<bool>(&any_)) return static_cast<D>(*p);
            if (auto* p = std::any_cast<int32_t>(&any_)) return static_cast<D>(*p);
            if (auto* p = std::any_cast<float>(&any_)) return static_cast<D>(*p);
        }
        if constexpr (std::is_enum_v<D>) {
            if (auto* p = std::any_cast<int64_t>(&any_)) return static_cast<D>(*p);
        }
        return std::nullopt;
    }

    const std::any& raw() const { return any_; }

  private:
    // String literals become std::string, small integers int64 so that conversions stay few.
    template <class T>
    static std::any normalise(T&& v) {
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
    std::any any_;
};

}  // namespace platform
