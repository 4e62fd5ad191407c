/*
 * Declares the scene component that implements the SpellField interface over three references. Any
 * of them may be empty: HasArcher and HasCastle tell a spell what is there, and the other archer
 * and castle calls cope with a missing one by themselves. Targets go out as transforms, so the
 * spells need not know the enemy type.
 */
#pragma once
// The field as the spells see it: the archer, the castle and the enemies behind the
// spells' one interface. One lives in the game scene and claims itself as the current field.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "state/SpellField.h"

class Archer;
class EnemyMovement;
class LifeManager;

class SpellFieldBridge : public engine::Behaviour<SpellFieldBridge>, public SpellField {
public:
    engine::Ref<Archer> archer;
    engine::Ref<LifeManager> life;
    // Optional; when set, WorldParent returns it before looking elsewhere.
    engine::Ref<engine::Transform> worldParent;

    bool HasArcher() const override;
    engine::Transform* ArcherTransform() const override;
    engine::BigDouble ArcherFinalDamage() const override;
    bool HasAttackReadyTarget() override;
    void ApplyAttackSpeedBuff(float fraction, float seconds) override;
    void ApplyFreezingArrowBuff(float seconds, float slowSeconds, float aoeRadiusBonus, float slowMultiplier) override;

    bool HasCastle() const override;
    bool IsCastleAtFullHealth() const override;
    // Zero without a castle, so check HasCastle before dividing by it.
    engine::BigDouble CastleMaxHealth() const override;
    void HealCastle(const engine::BigDouble& amount) override;
    void HealCastleOverTime(const engine::BigDouble& total, float seconds) override;
    void ActivateInvulnerability(float seconds) override;
    void GainThornsStacks(int stacks) override;
    void ApplyDamageReduction(float fraction, float seconds) override;
    void ApplyTrueSelfDamagePercent(float fraction) override;

    bool AreEnemiesInBox(engine::Vector2 center, engine::Vector2 size) override;
    engine::Transform* GetPriorityEnemy(float radius) override;
    engine::Transform* ResolveLightningTarget(float range, engine::Transform* forced, bool strict) override;
    // The sum over the active enemies, cut at cap.
    int SumBurnStacks(int cap) override;
    void SnareAndSlowNonBosses(float snareSeconds, float slowSeconds, float speedMultiplier, engine::Color tint) override;
    engine::Transform* WorldParent() const override;

    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap&) override {}

private:
    engine::Routine SlowAfter(engine::Ref<EnemyMovement> enemy, float delay, float seconds, float multiplier,
                              engine::Color tint);
    // Working list shared by the enemy queries. Each refills it before reading, so its content
    // means nothing between calls, and its bare pointers must not be kept for later frames.
    std::vector<EnemyMovement*> enemies_;
};
