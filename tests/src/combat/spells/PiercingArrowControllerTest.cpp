/*
 * Fires piercing arrows at held enemies and checks whom they hit, how they look and when they end.
 * An arrow takes its direction from the target's position, flies on through whatever lies on that
 * line and remembers whom it has hit. Its two trails are sorted in front of and behind the action
 * by flight direction, and are released when the arrow goes back to its pool.
 */
#include "combat/spells/PiercingArrowController.h"

#include <gtest/gtest.h>

#include "combat/enemy/EnemyBody.h"
#include "combat/spells/FieldEffectTemplates.h"
#include "engine/render/Renderer2D.h"
#include "spells/SpellManagerBody.h"
#include "SpellActorsTestSupport.h"

using engine::Vector3;

namespace {

class PiercingArrowTest : public spellfxtest::SpellActors {
protected:
    // Spawning only places the arrow; Initialize gives it its direction, damage base of 100 and
    // level, so both get the same starting point.
    PiercingArrowController* Fire(Vector3 from, engine::Transform* target, int level = 1) {
        auto* a = Spawn(spellfx::PiercingArrowTemplate(), from)->GetComponent<PiercingArrowController>();
        a->Initialize(from, target, 100, level, "Piercing Arrow", SpellRarity::Rare);
        return a;
    }
    static std::string LayerOf(engine::GameObject* trail) {
        auto* r = trail ? trail->GetComponent<engine::Renderer2D>() : nullptr;
        return r ? r->sortingLayerName : std::string("(none)");
    }
};

TEST_F(PiercingArrowTest, ItHitsEachEnemyOnItsLineOnceWithTheArmourPiercedFirstAndIgnoresTheDead) {
    engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    EnemyBody* target = At(Still({0, 1, 0}), {0, 1, 0});
    EnemyBody* behind = At(Still({0.05f, 2.2f, 0}), {0.05f, 2.2f, 0});
    EnemyBody* aside = At(Still({1.5f, 1.5f, 0}), {1.5f, 1.5f, 0});
    EnemyBody* dead = At(Still({0, 1.6f, 0}), {0, 1.6f, 0});
    // Only the flag is set, so the body still stands on the line between the two living enemies
    // and the arrow itself has to pass over it.
    dead->isDead = true;
    PiercingArrowController* a = Fire({0, 0, 0}, &target->transform(), 8);  // 10 % armour penetration at level 8
    Run(0.4f);
    // The debuff must be applied before the damage is worked out: 100 * 1.1 = 110. In the other
    // order the first hit would be 100.
    EXPECT_NEAR(Taken(target), 110, 1e-3) << "the arrow's own hit already pierces";
    EXPECT_NEAR(Taken(behind), 110, 1e-3) << "on past its target";
    EXPECT_EQ(Taken(aside), 0);
    EXPECT_FALSE(a->HasHit(dead)) << "the dead are not recorded";
    EXPECT_FLOAT_EQ(target->armorPenDebuff, 0.1f);

    // Once per flight, even when an enemy's collider comes back in its way.
    target->transform().SetPosition(a->transform().position() + Vector3{0, 0.5f, 0});
    Run(0.2f);
    EXPECT_NEAR(Taken(target), 110, 1e-3);
    EXPECT_FLOAT_EQ(target->armorPenDebuff, 0.1f);
    // The target and the one behind it; the enemy at the side was never touched.
    EXPECT_EQ(a->hitCount(), 2);
}

TEST_F(PiercingArrowTest, ItsTrailsSwapLayersWhenItFliesLeft) {
    struct Case {
        float targetX;
        const char* front;
        const char* back;
    };
    // A target straight above, with x = 0, counts as flying right.
    for (const Case& k : {Case{2, "ProjectilesFront", "ProjectilesBack"}, Case{-2, "ProjectilesBack", "ProjectilesFront"},
                          Case{0, "ProjectilesFront", "ProjectilesBack"}}) {
        SCOPED_TRACE(k.targetX);
        EnemyBody* e = At(Still({k.targetX, 1, 0}), {k.targetX, 1, 0});
        PiercingArrowController* a = Fire({0, 0, 0}, &e->transform());
        EXPECT_EQ(LayerOf(a->frontTrail()), k.front);
        EXPECT_EQ(LayerOf(a->backTrail()), k.back);
        // The arrow's picture points up, hence the 90 degrees taken off: a target at (2, 1) gives
        // 26.6 - 90 = -63.4, one straight above gives 0.
        EXPECT_NEAR(a->transform().rotationZ(), std::atan2(1.0f, k.targetX) * 57.29578f - 90, 1e-3f);
        a->ReturnToPool();
        e->ReturnToPool();
        // Lets the released trails run out before the next case fires into the same field.
        Run(0.5f);
    }
}

TEST_F(PiercingArrowTest, ItFliesForThreeSecondsThenLetsItsTrailsGoAndReturns) {
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    EnemyBody* e = At(Still({0, 0, 0}), {0, 0, 0});
    PiercingArrowController* a = Fire({0, 0, 0}, &e->transform());  // the target on the spawn point
    spells->Register(SpellManager::FieldKind::PiercingArrow, a->gameObject());
    engine::GameObject* front = a->frontTrail();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(a->direction(), (engine::Vector2{}));
    // 2.9 s and then 0.15 s more bracket the three seconds of flight from both sides.
    Run(2.9f);
    EXPECT_TRUE(a->gameObject()->activeInHierarchy());
    EXPECT_NEAR(a->transform().position().y, 0, 1e-6f) << "no direction: it stays";
    Run(0.15f);
    EXPECT_FALSE(a->gameObject()->activeInHierarchy());
    EXPECT_TRUE(spells->Tracked(SpellManager::FieldKind::PiercingArrow).empty());
    EXPECT_EQ(a->frontTrail(), nullptr);
    EXPECT_TRUE(front->activeInHierarchy()) << "its trail fades on its own";
    Run(0.5f);
    EXPECT_FALSE(front->activeInHierarchy());
}

}  // namespace
