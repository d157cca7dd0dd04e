#pragma once

// Text form of the math types: "(1, 2.5, 0)", each value with up to 6 significant digits,
// independent of the process locale.

#include <charconv>
#include <initializer_list>
#include <string>

namespace platform::detail {

inline std::string formatFloats(std::initializer_list<float> values) {
    std::string out = "(";
    bool first = true;
    for (float v : values) {
        if (!first) out += ", ";
        first = false;
        char buf[32];
        // Adding +0 turns -0 into 0, which reads better and compares the same.
        const auto res = std::to_chars(buf, buf + sizeof buf, v + 0.0f, std::chars_format::general, 6);
        out.append(buf, res.ptr);
    }
    out += ")";
    return out;
}

}  // namespace platform::detail
