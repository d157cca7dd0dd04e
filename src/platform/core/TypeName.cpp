/*
 * Turns a type_info into a short name by demangling it and cutting the namespaces in front.
 */
#include "platform/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace platform {

std::string demangle(const std::type_info& type) {
    int status = 0;
    // The buffer comes from malloc, so it must be released with std::free rather than delete.
    std::unique_ptr<char, void (*)(void*)> p(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                             std::free);
    // If demangling fails, the raw name is used instead.
    std::string full = status == 0 && p ? p.get() : type.name();
    // Drop namespaces ("game::GameManager" -> "GameManager") but keep template arguments intact.
    size_t depth = 0, cut = 0;
    // Only a "::" outside angle brackets moves the cut: "a::B<c::D>" ends with cut 3 and gives
    // "B<c::D>".
    for (size_t i = 0; i < full.size(); ++i) {
        char c = full[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':')
            cut = i + 2;
    }
    return full.substr(cut);
}

}  // namespace platform
