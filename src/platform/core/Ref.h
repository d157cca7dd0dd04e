#pragma once
// Ref<T>: the only way game code holds another object. It reads as empty once its target is
// destroyed; using an empty Ref throws MissingReference, which the frame loop turns into one log
// line and the loss of exactly the step that used it.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/core/Object.h"
#include "platform/core/TypeName.h"

namespace platform {

class MissingReference : public std::runtime_error {
  public:
    explicit MissingReference(const std::string& typeName)
        : std::runtime_error("missing reference: " + typeName + " is not set or was destroyed"),
          typeName_(typeName) {}
    const std::string& typeName() const { return typeName_; }

  private:
    std::string typeName_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : handle_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}
    Ref(T& p) : handle_(static_cast<const Object&>(p).handle()) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.get()) {}

    // The target, or nullptr when unset or destroyed.
    T* get() const { return static_cast<T*>(HandleTable::resolve(handle_)); }
    explicit operator bool() const { return get() != nullptr; }

    T* operator->() const { return &require(); }
    T& operator*() const { return require(); }
    T& require() const {
        T* p = get();
        if (!p) throw MissingReference(typeName<T>());
        return *p;
    }

    void reset() { handle_ = {}; }
    // True when something was assigned, even if it has been destroyed since.
    bool assigned() const { return handle_.index != 0; }
    Handle handle() const { return handle_; }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

  private:
    Handle handle_;
};

}  // namespace platform
