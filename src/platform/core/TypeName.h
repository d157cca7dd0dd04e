#pragma once
// Readable, namespace-free names of C++ types for diagnostics.
#include <string>
#include <typeinfo>

namespace platform {

std::string demangle(const std::type_info& type);

template <class T>
const std::string& typeName() {
    static const std::string name = demangle(typeid(T));
    return name;
}

}  // namespace platform
