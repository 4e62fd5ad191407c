#pragma once
// The bonus goblin on the field: it runs along its lane in front of the castle and
// leaves at the far end; a tap kills it once, and it pays its gold.
#include <vector>

#include "app/ui/ICollectable.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "state/BonusGoblin.h"

namespace engine {
class Transform;
}

class GoblinMovement : public engine::Behaviour<GoblinMovement>, public ICollectable, public BonusGoblin {
public:
    void OnCollectedByTouch() override { KillGoblin(); }
    static constexpr float RewardDelaySeconds = 1.0f;
    static constexpr float RemovalDelaySeconds = 1.2f;
    // The lane: from one edge to the other at this height, in field units.
    static constexpr float XEdge = 4.5f;
    static constexpr float LaneY = 0.69f;
    static constexpr float ArrivalDistance = 0.1f;

    static constexpr float ClickParticleRise = 1.042f;

    float speed = 2;
    bool isDead = false;
    // Shown where the goblin is caught; optional.
    engine::Ref<engine::GameObject> clickParticleSystem;
    // Declared for listeners; nothing raises it yet.
    static engine::Event<>& OnGoblinFound();
    bool movingLeftToRight = true;
    engine::Vector2 targetPosition{XEdge, LaneY};

    bool IsDead() const { return isDead; }
    bool IsTargetable() const override { return isActiveAndEnabled() && !isDead; }
    engine::GameObject* GoblinObject() override { return gameObject(); }

    // Ready for a new run from where it stands: alive, at its waking speed, heading for
    // the far edge, facing that way, its children and animation as when it woke.
    void ResetForSpawn(bool playSpawnSound);
    // Death animation and sound, then gold (not in the eternal slot) and the
    // quest credit after 1 s, and the goblin's removal 1.2 s later. Once only.
    void KillGoblin() override;

    void Awake() override;
    void OnEnable() override {
        ResetForSpawn(false);
        JoinField();
    }
    void OnDisable() override;
    void Update() override;

private:
    engine::Routine DeathSequence();
    void PlayClickParticles();
    void CacheHierarchyIfNeeded();

    float baseSpeed = 2;
    engine::Vector3 baseLocalScale{1, 1, 1};
    bool awoken_ = false;
    std::vector<engine::Ref<engine::GameObject>> cachedHierarchy_;
    std::vector<bool> cachedHierarchyActive_;
    engine::RoutineHandle deathRoutine_;
};
