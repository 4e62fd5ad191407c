#pragma once
// One lightning strike: a pooled jagged bolt from the sky (or from a relay point after
// a pause) onto one enemy. It damages the enemy, lights the impact, may fork into a
// chain lightning and, on a kill, cuts the casting spell copy's remaining cooldown.
// The strike ends `duration` seconds after it ran.
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"
#include "spells/SpellEffect.h"
#include "spells/SpellInstance.h"

namespace engine {
class Light2D;
class LineRenderer;
}  // namespace engine
class Archer;
class DualVolumeControl;
class EnemyMovement;
class SpellManager;

class LightningController final : public engine::Behaviour<LightningController>, public SpellEffect {
public:
    float spawnHeight = 7;
    float searchRange = 3;  // horizontal reach, and the spread of the start point
    float duration = 1;
    engine::BigDouble baseDamage = 50;
    int jaggedness = 5;
    float maxOffset = 1;
    engine::AnimationCurve widthOverTime{{{0, 0}, {0.5f, 1}, {1, 0}}};
    float maxWidth = 0.242f;
    float minWidth = 0.169f;
    // The one-off flash at the start point (skipped where cosmetic objects are not made).
    float flashRange = 10;
    float flashIntensity = 3;

    // Found when the copy is made.
    engine::Ref<DualVolumeControl> soundPlayer;
    engine::Ref<Archer> archer;
    SpellManager* spellManager = nullptr;
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<engine::Light2D> lightningLight;

    // This strike.
    engine::Ref<engine::GameObject> target;
    engine::Ref<EnemyMovement> forcedTarget;
    bool requireForcedTarget = false;
    bool hasRelayPoint = false;
    engine::Vector3 relayPoint{};
    float relayPauseSeconds = 0;
    bool retargetOnImpactLoss = false;
    float elapsedTime = 0;
    bool activated = false;
    int lightAttachmentVersion = 0;
    float cooldownReductionOnKillPct = 0;
    SpellInstanceRef spellInstance;

    // Runs the strike once; later calls do nothing until the copy is enabled again.
    void Activate();
    void SetForcedTarget(EnemyMovement* enemy, bool strict);
    void SetRelayPoint(engine::Vector3 point, float pauseSeconds);
    void SetRetargetOnImpactLoss(bool enabled) { retargetOnImpactLoss = enabled; }
    void SetDamageFromManager(const engine::BigDouble& finalDamage) { baseDamage = finalDamage; }
    void SetSpellInstance(SpellInstanceRef instance) { spellInstance = std::move(instance); }
    void SetScaling(int level);
    // The cast's numbers, then Activate.
    void Launch(const SpellEffectLaunch& launch) override;

    // Strict: the forced enemy or none. Otherwise the forced enemy, the marked one, else
    // the one with the most health; valid means targetable within `range` on x alone.
    static EnemyMovement* ResolveLightningTarget(const engine::Transform* source, float range, EnemyMovement* forced,
                                                 bool strictForcedTarget);

    void Awake() override;
    void OnCloned(const engine::CloneMap& map) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    const engine::Transform* Source() const;
    void RunLightning();
    engine::Routine RelaySequence(engine::Ref<EnemyMovement> first, uint32_t firstLife);
    engine::Routine ActivateIfUncalled();
    void GenerateZigZagPositions(engine::Vector3 from, engine::Vector3 to);
    void AttachImpactLight(EnemyMovement* enemy);
    void ApplyImpactDamage(EnemyMovement* enemy);
    void PutLightBack();
    void End();

    static inline std::vector<EnemyMovement*> s_enemyBuffer;
};
