#pragma once
// A portal on the field: an enemy that releases packs of enemies, each pack twice
// the last, drops each newcomer into place, breathes with a slow sprite pulse and
// leaves a bonus goblin when it dies. Dormant (the overflow portal) it releases
// nothing and leaves nothing.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
class SpriteRenderer;
class Transform;
}
class EnemyMovement;

class PortalEnemy : public engine::Behaviour<PortalEnemy> {
public:
    static constexpr const char* PulseVisualRootName = "__PortalPulseVisual";

    std::vector<engine::Ref<engine::GameObject>> enemiesToSpawnPrefabs;
    int basePackSize = 1;
    int numberOfPacks = 5;
    float maxTimeBetweenPacks = 4;
    float minTimeBetweenPacks = 1.5f;
    float spawnCurvePower = 2;
    float spawnedEnemySpeedMultiplier = 2;
    float spawnOffsetRadius = 0.0001f;
    engine::Ref<engine::GameObject> goblinOnDeathPrefab;
    // The goblin a portal leaves runs faster than one that walks on by itself.
    static constexpr float GoblinOnDeathSpeedMultiplier = 1.38f;
    bool enableVisualPulse = true;
    float visualPulseScale = 0.055f;
    float visualPulseCyclesPerSecond = 0.65f;

    // One pulsing copy of a sprite of the portal; the source stays hidden meanwhile.
    struct VisualPulseBinding {
        engine::Ref<engine::SpriteRenderer> Source;
        engine::Ref<engine::SpriteRenderer> Target;
        engine::Vector3 BaseLocalPosition;
        float BaseLocalRotation = 0;
        engine::Vector3 BaseLocalScale{1, 1, 1};
    };

    PortalEnemy() = default;
    // A copy starts without the original's run-time state.
    PortalEnemy(const PortalEnemy& other);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // Dormant: no packs now (a running one stops) and no goblin on death. Ends with the next disable.
    void SetExternalSpawnSuppressed(bool suppressed);
    bool IsExternalSpawnSuppressed() const { return externalSpawnSuppressed; }
    bool IsDead() const { return isDead; }
    void HandlePortalDeath(engine::GameObject* portal);

    // The wait before pack i (0-based): max lerped to min along (i / (packs - 1))^power.
    float GetWaitBeforePack(int packIndex) const;
    engine::Routine SpawnPacksCoroutine();
    void SpawnSingleEnemy();
    engine::Routine AnimateDropDown(engine::Ref<engine::GameObject> target, engine::Vector3 position);
    engine::GameObject* SpawnWithPoolingSupport(engine::GameObject* prefab, engine::Vector3 position,
                                                engine::Transform* parent) const;
    engine::Transform* ResolveWorldParent() const;

    // The sprite pulse.
    void EnsurePulseVisualRoot();
    void ActivateVisualPulse();
    void DeactivateVisualPulse();
    void BuildVisualPulseBindings();
    bool ShouldCloneForPulse(const engine::SpriteRenderer* source) const;
    static void CopySpriteRenderer(const engine::SpriteRenderer& source, engine::SpriteRenderer& target);
    void UpdateVisualPulse();
    const std::vector<VisualPulseBinding>& Bindings() const { return visualPulseBindings; }
    engine::Transform* PulseVisualRoot() const;

private:
    engine::Ref<EnemyMovement> enemyMovement;
    engine::RoutineHandle spawnCoroutine;
    bool isDead = false;
    bool externalSpawnSuppressed = false;
    engine::Ref<engine::GameObject> pulseVisualRoot;
    std::vector<VisualPulseBinding> visualPulseBindings;
    engine::Subscription deathSub_;
    void HookDeath();
};
