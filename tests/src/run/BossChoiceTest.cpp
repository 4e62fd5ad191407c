// The eternal boss pool: a pair is two different bosses whatever the pool repeats, a pool
// without two different bosses makes no pair (and draws nothing), and nothing is kept
// between draws.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "run/BossChoice.h"
#include "support/EngineFixture.h"

namespace {

class BossChoiceTest : public vtest::EngineTest {
protected:
    // Made after the fixture's reset: objects made before it would be freed by it.
    void SetUp() override {
        EngineTest::SetUp();
        a = engine::GameObject::Create("A");
        b = engine::GameObject::Create("B");
    }
    engine::GameObject* a = nullptr;
    engine::GameObject* b = nullptr;
    BossChoice choice;
};

TEST_F(BossChoiceTest, APairIsTwoDifferentBossesWhateverThePoolRepeats) {
    const BossChoice::TemplateList pool = {a, a, nullptr, b, a};
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        engine::Random::InitState(seed);
        engine::GameObject* first = nullptr;
        engine::GameObject* second = nullptr;
        ASSERT_TRUE(choice.TrySelectPair(pool, first, second)) << seed;
        EXPECT_NE(first, second) << seed;
        EXPECT_TRUE((first == a || first == b) && (second == a || second == b)) << seed;
        EXPECT_TRUE(choice.Idle());
    }
}

TEST_F(BossChoiceTest, APoolWithoutTwoDifferentBossesMakesNoPairAndDrawsNothing) {
    for (const BossChoice::TemplateList& pool :
         {BossChoice::TemplateList{}, BossChoice::TemplateList{a, a}, BossChoice::TemplateList{nullptr, b}}) {
        engine::Random::InitState(5);
        const float expected = engine::Random::value();
        engine::Random::InitState(5);
        engine::GameObject* first = a;
        engine::GameObject* second = b;
        EXPECT_FALSE(choice.TrySelectPair(pool, first, second));
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(second, nullptr);
        EXPECT_FALSE(choice.TryPreview(pool, first));
        EXPECT_FLOAT_EQ(engine::Random::value(), expected) << "no draw was taken";
        EXPECT_TRUE(choice.Idle());
    }
    engine::GameObject* first = nullptr;
    EXPECT_TRUE(choice.TryPreview({b, a}, first));
    EXPECT_EQ(first, b) << "the preview is the pool's first boss";
}

}  // namespace
