#pragma once
// Waiting routines: C++20 coroutines owned by a behaviour.
//
//   Routine NotEnoughCash() { messageText->setActive(true); co_await waitSeconds(10);
//                             messageText->setActive(false); }
//   startRoutine(NotEnoughCash());
//
// startRoutine runs the body at once up to its first wait. `waitSeconds` counts game time (it
// stretches under a time scale below 1 and never ends at time scale 0); `nextFrame` resumes in the
// next frame. A routine ends with its behaviour, or when the behaviour's object is deactivated.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace platform {

using RoutineId = uint64_t;

class Routine {
  public:
    struct promise_type {
        RoutineId id = 0;  // assigned when the runtime takes the routine over
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    explicit operator bool() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over to its new owner (the runtime).
    Handle release() { return std::exchange(handle_, {}); }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(float seconds) {
    return {seconds};
}
inline NextFrame nextFrame() {
    return {};
}

}  // namespace platform
