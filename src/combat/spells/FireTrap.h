#pragma once
// A planted fire trap: armed after a short delay, it starts burning when an enemy steps
// in and deals its damage in half-second ticks to every enemy inside for its burn time,
// optionally snaring them and covering more ground. Where traps overlap an enemy burns
// in one of them at a time: the first to tick on it owns it until it leaves.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "armory/SpellRarity.h"

namespace engine {
class Collider2D;
class CircleCollider2D;
class BoxCollider2D;
class CapsuleCollider2D;
}  // namespace engine
class EnemyMovement;

class FireTrap final : public engine::Behaviour<FireTrap> {
public:
    static constexpr float SnareDelaySeconds = 0.2f;
    static constexpr float SizeReapplyDelaySeconds = 1.55f;
    static constexpr float ArmingSeconds = 1.5f;
    float trapDurationAfterTrigger = 4;
    engine::Ref<engine::GameObject> fireParticleEffect;
    engine::Ref<engine::GameObject> visuals;
    engine::BigDouble damagePerTick = 0;  // the whole damage over the burn time
    float snareDuration = 0;
    float sizeMultiplier = 1;
    std::string sourceId;
    std::optional<SpellRarity> rarity;

    void ApplyBonuses(const engine::BigDouble& dmg, float bonusSeconds, std::string spellName, SpellRarity spellRarity);
    bool CanDealDamageTo(EnemyMovement* enemy);
    void ReleaseDamageClaim(EnemyMovement* enemy);
    void ReleaseAllDamageClaims();
    static void CleanupInactiveDamageOwners();
    // The trap that owns the enemy's burning now, if any.
    static FireTrap* OwnerOf(const EnemyMovement* enemy);
    static void ResetStatics();

    bool isActivated() const { return isActivated_; }
    bool canActivate() const { return canActivate_; }
    int enemiesInside() const { return static_cast<int>(enemiesInTrap_.size()); }
    bool HasSnared(const EnemyMovement* enemy) const;

    void OnCloned(const engine::CloneMap& map) override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;

private:
    using Refs = std::vector<engine::Ref<engine::GameObject>>;
    struct PendingSnare {
        engine::Ref<engine::GameObject> enemy;
        engine::RoutineHandle routine;
    };
    struct Owner {
        engine::Ref<engine::GameObject> enemy;
        engine::Ref<FireTrap> trap;
    };
    static std::vector<Owner>& Owners();
    static bool Has(const Refs& list, const engine::GameObject* g);
    static void Remove(Refs& list, const engine::GameObject* g);

    void ActivateTrap();
    void TrySnare(EnemyMovement* enemy);
    void CancelSnare(const engine::GameObject* g);
    void ApplySizeScaling();
    void ScheduleSizeMaintenance();
    engine::Routine Arming();
    engine::Routine DoDamageOverTime();
    engine::Routine SnareAfterDelay(engine::Ref<engine::GameObject> enemy);
    engine::Routine SizeMaintenance();

    bool isActivated_ = false, canActivate_ = false, armingStarted_ = false;
    Refs enemiesInTrap_, soundPlayed_, claimed_, snared_, tickScratch_;
    std::vector<PendingSnare> pendingSnares_;
    engine::CircleCollider2D* circle_ = nullptr;
    engine::BoxCollider2D* box_ = nullptr;
    engine::CapsuleCollider2D* capsule_ = nullptr;
    float baseCircleRadius_ = 0;
    engine::Vector2 baseBoxSize_{}, baseCapsuleSize_{};
    engine::Vector3 baseVisualsScale_{1, 1, 1};
    engine::RoutineHandle sizeRoutine_;
};
