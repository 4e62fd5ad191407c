#include <gtest/gtest.h>

#include "combat/feedback/DamageText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "support/EngineFixture.h"

namespace {

class DamageNumbers : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
};

TEST_F(DamageNumbers, CountStaysRightThroughDoubleDisablesAndReturns) {
    auto* a = engine::GameObject::Create("A")->AddComponent<DamageText>();
    auto* b = engine::GameObject::Create("B")->AddComponent<DamageText>();
    EXPECT_EQ(DamageText::ActiveCount(), 2);
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(false);
    a->ReturnToPool();
    EXPECT_EQ(DamageText::ActiveCount(), 1);
    Frames(61);  // after its lifetime the other returns itself
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(DamageText::ActiveCount(), 0);
}

TEST_F(DamageNumbers, EachDisplayHasItsTextAndColour) {
    auto* n = engine::GameObject::Create("N")->AddComponent<DamageText>();
    n->ShowDodge();
    EXPECT_EQ(n->text(), "Dodged");
    EXPECT_EQ(n->color(), n->dodgeColor);  // exact, no jitter
    n->ShowImmune();
    EXPECT_EQ(n->text(), "(Immune)");
    n->SetDamage(12, false, false);
    EXPECT_EQ(n->text(), "12");
    EXPECT_LE(n->color().r, 1.0f);
    EXPECT_GE(n->color().r, 0.95f);  // white may come out slightly grey, never above 1
    EXPECT_FLOAT_EQ(n->color().a, 1.0f);
}

}  // namespace
