// Trigger-world cost: 300 moving colliders (enemies, arrows, zones) on the
// fixed step, a standing crowd with arrows flying through it, and overlap
// queries over the same field.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using namespace engine;

// Times physics steps and circle queries over fields laid out from a fixed random seed, so a
// benchmark meets the same starting layout on every run. Each benchmark resets the application,
// switches automatic simulation off and builds its objects, so the explicit Simulate calls alone
// set how far the world has moved. Before timing it checks that the world yields contacts or hits,
// and skips with an error if not, so an empty field cannot pass as a fast one. Counter goes on
// every object built here, which gives the trigger callbacks a receiver and makes their dispatch
// part of the step's cost.
struct Counter : Behaviour<Counter> {
    int events = 0;
    void OnTriggerEnter2D(Collider2D*) override { ++events; }
    void OnTriggerStay2D(Collider2D*) override { ++events; }
    void OnTriggerExit2D(Collider2D*) override { ++events; }
};

// 250 enemies and 30 arrows moving through 20 trigger zones over a 24 x 14 field.
std::vector<Rigidbody2D*> BuildField() {
    Application::ResetForTests();
    Physics2D::SetAutoSimulation(false);
    Random::InitState(42);
    std::vector<Rigidbody2D*> bodies;
    // Braced initialisers evaluate left to right, so x is drawn before y. Adding, dropping or
    // reordering any draw shifts the random sequence and changes the field for everything built
    // after it.
    auto spot = [] { return Vector3{Random::Range(-12.0f, 12.0f), Random::Range(-7.0f, 7.0f), 0}; };
    for (int i = 0; i < 250; ++i) {
        auto* g = GameObject::Create("enemy");
        g->transform().SetPosition(spot());
        g->AddComponent<Counter>();
        auto* rb = g->AddComponent<Rigidbody2D>();
        rb->bodyType = RigidbodyType2D::Kinematic;
        rb->velocity = {Random::Range(-2.0f, 2.0f), Random::Range(-2.0f, 2.0f)};
        g->AddComponent<CircleCollider2D>()->radius = 0.35f;
        bodies.push_back(rb);
    }
    for (int i = 0; i < 30; ++i) {
        auto* g = GameObject::Create("arrow");
        g->transform().SetPosition(spot());
        g->AddComponent<Counter>();
        auto* rb = g->AddComponent<Rigidbody2D>();
        // Arrows keep the default body type, unlike the enemies, so gravity is turned off to leave
        // their vertical speed as drawn.
        rb->gravityScale = 0;
        rb->velocity = {Random::Range(-8.0f, 8.0f), Random::Range(-8.0f, 8.0f)};
        auto* box = g->AddComponent<BoxCollider2D>();
        box->size = {0.6f, 0.1f};
        box->isTrigger = true;
        bodies.push_back(rb);
    }
    // Zones get no Rigidbody2D and are not in the returned list: 250 + 30 + 20 makes 300 colliders
    // but 280 bodies.
    for (int i = 0; i < 20; ++i) {
        auto* g = GameObject::Create("zone");
        g->transform().SetPosition(spot());
        g->AddComponent<Counter>();
        auto* c = g->AddComponent<CircleCollider2D>();
        c->radius = Random::Range(0.5f, 2.5f);
        c->isTrigger = true;
    }
    return bodies;
}

void BM_PhysicsStep300Colliders(benchmark::State& state) {
    auto bodies = BuildField();
    // Benchmark arguments are integers, so the cell size is passed in tenths: 10, 20 and 40 give
    // 1.0, 2.0 and 4.0 units.
    Physics2D::SetCellSize(static_cast<float>(state.range(0)) / 10.0f);
    Physics2D::Simulate(0.02f);
    if (bodies.size() != 280 || Physics2D::ContactCount() == 0) {
        state.SkipWithError("the field does not hold its 280 moving bodies in contact with the zones");
        return;
    }
    // The step before the loop and the first 99 in it make 100 steps, or 2 s, before the first
    // reversal, so a body moving at 8 units/s travels 16 units out, then as far back over the next
    // 100.
    int step = 0;
    for (auto _ : state) {
        // Turn everyone round now and then so the field stays populated.
        if (++step % 100 == 0)
            for (auto* b : bodies) b->velocity = b->velocity * -1.0f;
        Physics2D::Simulate(0.02f);
    }
    state.counters["contacts"] = Physics2D::ContactCount();
    Application::ResetForTests();
}
BENCHMARK(BM_PhysicsStep300Colliders)->Arg(10)->Arg(20)->Arg(40)->ArgName("cell_x10")->Unit(benchmark::kMicrosecond);

// 600 enemies standing packed at a wall (still kinematic bodies) and 60 arrows flying
// through them, wrapping round: a step reads again only the arrows' shapes.
void BM_PhysicsStepStandingCrowd(benchmark::State& state) {
    Application::ResetForTests();
    Physics2D::SetAutoSimulation(false);
    Random::InitState(7);
    for (int i = 0; i < 600; ++i) {
        auto* g = GameObject::Create("enemy");
        g->transform().SetPosition({Random::Range(0.0f, 6.0f), Random::Range(-7.0f, 7.0f), 0});
        g->AddComponent<Counter>();
        g->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
        g->AddComponent<CircleCollider2D>()->radius = 0.35f;
    }
    auto* wall = GameObject::Create("wall");
    wall->AddComponent<Counter>();
    auto* box = wall->AddComponent<BoxCollider2D>();
    box->size = {1, 14};
    box->isTrigger = true;
    // Transforms are kept rather than bodies because the timed loop wraps arrows by position and
    // leaves their velocity alone.
    std::vector<Transform*> arrows;
    for (int i = 0; i < 60; ++i) {
        auto* g = GameObject::Create("arrow");
        g->transform().SetPosition({Random::Range(-12.0f, 12.0f), Random::Range(-7.0f, 7.0f), 0});
        g->AddComponent<Counter>();
        auto* rb = g->AddComponent<Rigidbody2D>();
        rb->bodyType = RigidbodyType2D::Kinematic;
        rb->velocity = {-9, 0};
        auto* c = g->AddComponent<BoxCollider2D>();
        c->size = {0.6f, 0.1f};
        c->isTrigger = true;
        arrows.push_back(&g->transform());
    }
    // One simulated second without wrapping carries each arrow 9 units left, so those that began
    // left of x = -3 are past -12 and are all wrapped in the first timed iteration.
    for (int i = 0; i < 50; ++i) Physics2D::Simulate(0.02f);
    if (Physics2D::ContactCount() < 50) {
        state.SkipWithError("the crowd does not stand in contact with the wall");
        return;
    }
    for (auto _ : state) {
        // Wrapping is inside the timer. An arrow moves 0.18 units a step, so a crossing from 12 to
        // -12 takes about 134 steps; y is kept.
        for (Transform* t : arrows)
            if (t->position().x < -12) t->SetPosition({12, t->position().y, 0});
        Physics2D::Simulate(0.02f);
    }
    state.counters["contacts"] = Physics2D::ContactCount();
    Application::ResetForTests();
}
BENCHMARK(BM_PhysicsStepStandingCrowd)->Unit(benchmark::kMicrosecond);

void BM_OverlapCircle300Colliders(benchmark::State& state) {
    // The returned bodies are not needed: no step is simulated here, so the queries see the layout
    // as built.
    BuildField();
    Physics2D::SetAutoSyncTransforms(state.range(0) != 0);
    // Synced once by hand so that the autosync:0 run also starts from the placed positions.
    Physics2D::SyncTransforms();
    Collider2D* buf[64];
    float x = -10;
    long found = 0;
    // An untimed sweep of 55 queries along y = 0, from -10 to about 9.98.
    for (float at = -10; at <= 10; at += 0.37f) found += Physics2D::OverlapCircle({at, 0}, 2.0f, buf);
    if (found == 0) {
        state.SkipWithError("the queries along the field find nothing");
        return;
    }
    // Cleared so that hits_per_query averages the timed queries alone.
    found = 0;
    for (auto _ : state) {
        // x advances before the query, so the first is at -9.63; the sweep runs on to about 10.35
        // before returning to -10.
        x = x > 10 ? -10 : x + 0.37f;
        found += Physics2D::OverlapCircle({x, 0}, 2.0f, buf);
    }
    state.counters["hits_per_query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    Application::ResetForTests();
}
BENCHMARK(BM_OverlapCircle300Colliders)->Arg(1)->Arg(0)->ArgName("autosync")->Unit(benchmark::kMicrosecond);

}  // namespace
