#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

using Lines = std::vector<std::string>;

class GravityAndCollisionTest : public vtest::PhysicsTest {
protected:
    // A dynamic body with a solid circle, falling from where it starts.
    static Rigidbody2D* Falling(const std::string& name, Vector2 at, float radius = 0.25f) {
        auto* c = Circle(name, at, radius, false, true);
        auto* rb = c->GetComponent<Rigidbody2D>();
        rb->bodyType = RigidbodyType2D::Dynamic;
        return rb;
    }
};

TEST_F(GravityAndCollisionTest, DynamicBodiesFallByGravityTimesTheirScaleAndKinematicOnesDoNot) {
    EXPECT_FLOAT_EQ(Physics2D::gravity().y, -9.81f);
    auto* heavy = Falling("heavy", {0, 10});
    heavy->gravityScale = 2;
    auto* floaty = Falling("floaty", {5, 10});
    floaty->gravityScale = 0;
    auto* still = Circle("still", {-5, 10}, 0.25f, false, true)->GetComponent<Rigidbody2D>();
    const int steps = static_cast<int>(std::lround(1.0f / Time::fixedDeltaTime()));
    for (int i = 0; i < steps; ++i) Step();
    EXPECT_NEAR(heavy->velocity.y, -19.62f, 1e-3f);
    // Semi-implicit: each step adds the speed first, then moves by it.
    EXPECT_LT(heavy->position().y, 10 - 9.81f);
    EXPECT_GT(heavy->position().y, 10 - 9.81f - 19.62f * Time::fixedDeltaTime());
    EXPECT_FLOAT_EQ(floaty->position().y, 10);
    EXPECT_FLOAT_EQ(still->position().y, 10);
    EXPECT_FLOAT_EQ(still->velocity.y, 0);

    Physics2D::SetGravity({1, 0});
    const Vector2 before = floaty->velocity;
    Step();
    EXPECT_EQ(floaty->velocity, before) << "scale 0 ignores any gravity";
    EXPECT_NEAR(heavy->velocity.x, 2 * Time::fixedDeltaTime(), 1e-5f);
    Physics2D::Reset();
    EXPECT_FLOAT_EQ(Physics2D::gravity().y, -9.81f) << "a reset restores the default";
}

// A pool switches bodies off and on all the time: each switch must leave every other
// body moving, also after the list sweeps the places the switched-off ones left.
TEST_F(GravityAndCollisionTest, BodiesSwitchedOffStopMovingAndTheRestKeepMovingThroughManySwitches) {
    std::vector<Rigidbody2D*> bodies;
    for (int i = 0; i < 16; ++i) {
        auto* rb = Circle(std::to_string(i), {static_cast<float>(i) * 3, 0}, 0.25f, false, true)
                       ->GetComponent<Rigidbody2D>();
        rb->velocity = {0, 1};
        bodies.push_back(rb);
    }
    for (int round = 0; round < 12; ++round) {
        // A different mix off each round: neighbours, every third, the first and the last.
        for (size_t i = 0; i < bodies.size(); ++i) {
            const bool off = (i + static_cast<size_t>(round)) % 3 == 0 || (round % 4 == 0 && i == bodies.size() - 1);
            bodies[i]->gameObject()->SetActive(!off);
        }
        std::vector<float> before;
        for (auto* rb : bodies) before.push_back(rb->position().y);
        Step();
        for (size_t i = 0; i < bodies.size(); ++i) {
            const bool on = bodies[i]->gameObject()->activeSelf();
            EXPECT_EQ(bodies[i]->position().y > before[i], on) << "round " << round << ", body " << i;
        }
    }
}

TEST_F(GravityAndCollisionTest, ASolidDynamicBodyHearsOneEnterPerTouchAndIsNotPushed) {
    Box("ground", {0, 0}, {4, 1}, false, false);  // solid, no body
    auto* rock = Falling("rock", {0, 0.9f});
    rock->gravityScale = 0;
    rock->velocity = {0, -5};  // 0.1 a step
    Step();                    // y 0.8: its bottom still above the top at 0.5
    EXPECT_TRUE(Log().empty());
    Step();  // y 0.7: overlapping
    EXPECT_EQ(Log(), (Lines{"ground>collide:rock", "rock>collide:ground"}));  // lower id first
    EXPECT_EQ(Physics2D::CollisionCount(), 1);
    Log().clear();
    Step();
    Step();
    EXPECT_TRUE(Log().empty()) << "only the start of a touch is told";
    EXPECT_NEAR(rock->position().y, 0.5f, 1e-4f) << "no push response";

    // Out the bottom and back in from below: a second touch.
    for (int i = 0; i < 15; ++i) Step();
    EXPECT_EQ(Physics2D::CollisionCount(), 0);
    rock->velocity = {0, 5};
    for (int i = 0; i < 4 && Log().empty(); ++i) Step();
    EXPECT_EQ(Log(), (Lines{"ground>collide:rock", "rock>collide:ground"}));  // lower id first
}

TEST_F(GravityAndCollisionTest, OnlySolidPairsWithADynamicBodyCount) {
    struct Case {
        const char* what;
        bool otherTrigger;
        bool otherBody;
        bool otherDynamic;
        bool selfTrigger;
        bool ignoreLayers;
        bool told;
    };
    const Case cases[] = {
        {"against a solid without a body", false, false, false, false, false, true},
        {"against a kinematic solid", false, true, false, false, false, true},
        {"against another dynamic solid", false, true, true, false, false, true},
        {"against a trigger", true, false, false, false, false, false},
        {"a dynamic trigger", false, false, false, true, false, false},
        {"layers that never pair", false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Physics2D::Reset();
        Log().clear();
        auto* other = Circle("other", {0, 0}, 0.5f, c.otherTrigger, c.otherBody, 9);
        if (c.otherDynamic) other->GetComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Dynamic;
        if (auto* rb = other->GetComponent<Rigidbody2D>()) rb->gravityScale = 0;
        auto* self = Circle("self", {0.4f, 0}, 0.5f, c.selfTrigger, true, 8);
        auto* rb = self->GetComponent<Rigidbody2D>();
        rb->bodyType = RigidbodyType2D::Dynamic;
        rb->gravityScale = 0;
        Physics2D::IgnoreLayerCollision(8, 9, c.ignoreLayers);
        Step();
        int collides = 0;
        for (const std::string& line : Log()) collides += line.find(">collide:") != std::string::npos;
        EXPECT_EQ(collides, c.told ? 2 : 0);
        Destroy(self->gameObject());
        Destroy(other->gameObject());
        Step();
    }
}

// Explodes on its first touch by switching its object off, as pooled projectiles do.
class OffOnTouch : public Behaviour<OffOnTouch> {
public:
    int touches = 0;
    void OnCollisionEnter2D(Collider2D*) override {
        ++touches;
        gameObject()->SetActive(false);
    }
};

TEST_F(GravityAndCollisionTest, AnObjectSwitchedOffByItsEnterIsToldAgainWhenReusedStillTouching) {
    Box("wall", {0, 0}, {1, 4}, false, false);
    auto* shell = Falling("shell", {0.2f, 0}, 0.2f);
    shell->gravityScale = 0;
    auto* off = shell->gameObject()->AddComponent<OffOnTouch>();
    Step();
    EXPECT_EQ(off->touches, 1);
    EXPECT_FALSE(shell->gameObject()->activeSelf());
    EXPECT_EQ(Log(), (Lines{"wall>collide:shell", "shell>collide:wall"}));
    Step();
    shell->gameObject()->SetActive(true);  // back from the pool on the same spot
    Step();
    EXPECT_EQ(off->touches, 2);
}

}  // namespace
