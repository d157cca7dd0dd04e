/*
 * Builds the objects the physics tests use and records what the simulation tells them. box() makes
 * a static collider, body() gives it a dynamic or kinematic body, and recorder() attaches a
 * PhRecorder that logs trigger and contact callbacks in the order they arrive, stamped with the
 * physics step. Tests read that log by count or as one summary string, and set it beside the pair
 * log of the Bullet backend behind the test world. They register PhRecorder before they attach
 * one.
 */
#pragma once
// Small builders and an event recorder for the physics tests.
#include <string>
#include <vector>

#include "engine/physics/BulletPhysics.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "support/TestWorld.h"

namespace physics_test {

using namespace platform;

// Writes every trigger and contact event it hears, with the physics step it came in.
struct PhRecorder : Behaviour {
    struct Entry {
        std::string kind;   // enter, stay, exit, contact
        std::string other;  // the other collider's object
        uint64_t step = 0;
    };
    std::vector<Entry> events;
    std::vector<Collision> contacts;

    // Falls back to 0 when no runtime is current, so the stamp never needs a running world.
    static uint64_t stepNow() {
        return Runtime::current() ? Runtime::current()->timeState().physicsSteps : 0;
    }
    void onTriggerEnter(Collider& o) override {
        events.push_back({"enter", o.gameObject().name(), stepNow()});
    }
    void onTriggerStay(Collider& o) override { events.push_back({"stay", o.gameObject().name(), stepNow()}); }
    void onTriggerExit(Collider& o) override { events.push_back({"exit", o.gameObject().name(), stepNow()}); }
    void onCollisionEnter(const Collision& c) override {
        // A contact without an object is still logged, under "?", so the contact count stays
        // right.
        events.push_back({"contact", c.gameObject ? c.gameObject->name() : "?", stepNow()});
        contacts.push_back(c);
    }
    int count(const std::string& kind) const {
        int n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }
    // The kinds in order, stays folded into "stay*N".
    std::string summary() const {
        std::string s;
        // Each pass takes one run of equal kind and object, whatever the kind: two stays at Wall
        // become "stay:Wall*2", while a stay at another object in between starts a new run.
        for (size_t i = 0; i < events.size();) {
            size_t j = i;
            while (j < events.size() && events[j].kind == events[i].kind &&
                   events[j].other == events[i].other)
                ++j;
            if (!s.empty()) s += " ";
            s += events[i].kind + ":" + events[i].other;
            if (j - i > 1) s += "*" + std::to_string(j - i);
            i = j;
        }
        return s;
    }
};

inline void registerTypes() {
    Registry::instance().component<PhRecorder>("PhRecorder");
}

inline GameObject& box(const std::string& name, Vector3 pos, Vector3 size = Vector3::one(),
                       bool trigger = false) {
    GameObject& o = GameObject::create(name);
    o.transform().setPosition(pos);
    auto& c = o.addComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return o;
}

inline Rigidbody& body(GameObject& o, bool gravity = true, bool kinematic = false) {
    auto& rb = o.addComponent<Rigidbody>();
    rb.useGravity = gravity;
    rb.isKinematic = kinematic;
    return rb;
}

inline PhRecorder& recorder(GameObject& o) {
    return o.addComponent<PhRecorder>();
}

inline engine::BulletPhysics& backend(testing_support::TestWorld& w) {
    // The world must run on the Bullet backend: the pointer is dereferenced as it comes.
    return *engine::BulletPhysics::of(w.world());
}

}  // namespace physics_test
