/*
 * Builds small physics scenes and records, as text, the callbacks they cause. The builders put a
 * listener on each new object, which appends one line per call to a single shared list; a test
 * advances the world with a fixed step, then compares that list with the lines it expects. Order
 * matters within the list, and lines pile up across steps until someone clears it.
 */
#pragma once
// Small builders shared by the physics tests.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/EngineFixture.h"

namespace vtest {

// Records every trigger call as "self>kind:other".
class TriggerLog : public engine::Behaviour<TriggerLog> {
public:
    // One list for all listeners, so lines from different objects interleave in call order and
    // outlast the objects that wrote them.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    void OnTriggerEnter2D(engine::Collider2D* o) override { Add("enter", o); }
    void OnTriggerStay2D(engine::Collider2D* o) override { Add("stay", o); }
    void OnTriggerExit2D(engine::Collider2D* o) override { Add("exit", o); }
    void OnCollisionEnter2D(engine::Collider2D* o) override { Add("collide", o); }

    // One line in the log, for the suites' own listeners too.
    static void Note(const engine::GameObject* self, const char* kind, engine::Collider2D* o) {
        // Receiver first: when c enters zone and both listen, the two lines are "c>enter:zone" and
        // "zone>enter:c". The sync suite searches for '>' and ">stay:", so the separators matter.
        // The other collider must not be null.
        Lines().push_back(self->name() + ">" + kind + ":" + o->gameObject()->name());
    }

private:
    void Add(const char* kind, engine::Collider2D* o) { Note(gameObject(), kind, o); }
};

class PhysicsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The list is static and would otherwise carry lines over from the previous test.
        TriggerLog::Lines().clear();
    }
    static std::vector<std::string>& Log() { return TriggerLog::Lines(); }
    // One fixed step through the frame loop.
    static void Step() { Frame(engine::Time::fixedDeltaTime()); }

    static engine::GameObject* Object(const std::string& name, engine::Vector2 pos, bool log = true) {
        auto* g = engine::GameObject::Create(name);
        g->transform().SetPosition(pos);
        // Pass false for an object that should leave no lines of its own.
        if (log) g->AddComponent<TriggerLog>();
        return g;
    }
    static engine::CircleCollider2D* Circle(const std::string& name, engine::Vector2 pos, float r, bool trigger,
                                            bool body, int layer = 0) {
        auto* g = Object(name, pos);
        g->SetLayer(layer);
        // Without a body here, the collider moves with the nearest one above it, if any.
        if (body) g->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
        auto* c = g->AddComponent<engine::CircleCollider2D>();
        c->radius = r;
        c->isTrigger = trigger;
        return c;
    }
    static engine::BoxCollider2D* Box(const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                                      bool trigger, bool body, int layer = 0) {
        auto* g = Object(name, pos);
        g->SetLayer(layer);
        if (body) g->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
        auto* c = g->AddComponent<engine::BoxCollider2D>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    // N comes from the array itself, but n must not exceed it; slots from n on are never read, and
    // n = 0 gives an empty list.
    template <size_t N>
    static std::vector<std::string> Names(engine::Collider2D* const (&buf)[N], int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(buf[i]->gameObject()->name());
        return out;
    }
};

}  // namespace vtest
