#pragma once
// OpKey: the identity of an operation (a member function with no argument), used to cancel timed
// calls by operation. A call scheduled through a member pointer and one scheduled by name through
// the registry carry the same key, so either form cancels the other.
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>

namespace platform {

struct OpKey {
    std::array<unsigned char, 16> bytes{};

    template <class T, class R>
    static OpKey of(R (T::*op)()) {
        static_assert(sizeof(op) <= sizeof(bytes), "member pointer too large");
        OpKey k;
        std::memcpy(k.bytes.data(), &op, sizeof(op));
        return k;
    }
    template <class T, class R>
    R (T::*as() const)
    () {
        R (T::*op)();
        std::memcpy(&op, bytes.data(), sizeof(op));
        return op;
    }
    bool operator==(const OpKey&) const = default;
};

struct OpKeyHash {
    size_t operator()(const OpKey& k) const {
        size_t h = 1469598103934665603ull;
        for (unsigned char c : k.bytes) h = (h ^ c) * 1099511628211ull;
        return h;
    }
};

}  // namespace platform
