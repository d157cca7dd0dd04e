/*
 * Fires an event from copies of its two lists, bound calls first and listeners second. Each call
 * has its own try block, which catches only std::exception; anything else thrown leaves invoke()
 * and ends the run.
 */
#include "platform/core/Event.h"

#include <exception>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace platform {

void Event::invoke() const {
    // Copies: a call may rebind the event or remove its own target.
    const std::vector<BoundCall> bound = calls;
    for (const BoundCall& c : bound) {
        Component* target = c.target.get();
        if (!target || !c.op) {
            log("event: a bound call's target is missing; call skipped");
            continue;
        }
        try {
            c.op->call(*target, c.arg);
        } catch (const std::exception& e) {
            log(target->gameObject().path() + ": " + target->typeName() + "." + c.op->name + ": " + e.what());
        }
    }
    // Copied after the bound calls, so a listener added by one of them still runs this time, while
    // one added by a listener waits for the next invoke().
    const auto listeners = listeners_;
    for (const auto& l : listeners) {
        try {
            l();
        } catch (const std::exception& e) {
            log(std::string("event listener: ") + e.what());
        }
    }
}

}  // namespace platform
