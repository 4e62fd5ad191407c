#pragma once
// What the spells ask of the field and do to it: the archer (its damage, a ready
// target, its buffs), the castle (health, healing, invulnerability, thorns) and the
// enemies (who is near, whom to aim at, burning, the sirens' song). The combat floor
// implements it with one bridge in the game scene; the spells reach it through
// Current(), which is none outside the game scene.
#include "engine/data/BigDouble.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Transform;
}

class SpellField {
public:
    static SpellField* Current() { return current_; }
    virtual ~SpellField() = default;

    // --- archer ---
    virtual bool HasArcher() const = 0;
    virtual engine::Transform* ArcherTransform() const = 0;
    virtual engine::BigDouble ArcherFinalDamage() const = 0;
    virtual bool HasAttackReadyTarget() = 0;
    virtual void ApplyAttackSpeedBuff(float fraction, float seconds) = 0;
    virtual void ApplyFreezingArrowBuff(float seconds, float slowSeconds, float aoeRadiusBonus, float slowMultiplier) = 0;

    // --- castle ---
    virtual bool HasCastle() const = 0;
    virtual bool IsCastleAtFullHealth() const = 0;
    virtual engine::BigDouble CastleMaxHealth() const = 0;
    virtual void HealCastle(const engine::BigDouble& amount) = 0;
    virtual void HealCastleOverTime(const engine::BigDouble& total, float seconds) = 0;
    virtual void ActivateInvulnerability(float seconds) = 0;
    virtual void GainThornsStacks(int stacks) = 0;
    virtual void ApplyDamageReduction(float fraction, float seconds) = 0;
    // A share of the current health, past every shield and invulnerability.
    virtual void ApplyTrueSelfDamagePercent(float fraction) = 0;

    // --- enemies ---
    // A targetable enemy has a collider inside the box.
    virtual bool AreEnemiesInBox(engine::Vector2 center, engine::Vector2 size) = 0;
    // The marked enemy within the radius of the archer, else the nearest targetable one.
    virtual engine::Transform* GetPriorityEnemy(float radius) = 0;
    // The enemy a lightning strike from the archer would hit: within `range` on x, the
    // forced one first (only it when strict), then the marked one, else the healthiest.
    virtual engine::Transform* ResolveLightningTarget(float range, engine::Transform* forced, bool strict) = 0;
    // The burn stacks of every live enemy, summed up to the cap.
    virtual int SumBurnStacks(int cap) = 0;
    // Every live non-boss enemy: snared, then (slowSeconds > 0) slowed right after.
    virtual void SnareAndSlowNonBosses(float snareSeconds, float slowSeconds, float speedMultiplier,
                                       engine::Color tint) = 0;
    // The field's world object, under which spell objects live (may be none).
    virtual engine::Transform* WorldParent() const = 0;

protected:
    static void SetCurrent(SpellField* field) { current_ = field; }

private:
    static inline SpellField* current_ = nullptr;
};
