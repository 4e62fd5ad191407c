#pragma once
// The archer as its scene part sets it up: its base values and fixed caps, the attack
// loop's numbers, the range drawing's look, the upgrade panel's labels and the scene
// objects it shoots and draws with. Archer inherits them, so they keep their names.
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class GameObject;
class Label;
class Light2D;
class LineRenderer;
class SpriteRenderer;
}  // namespace engine

class LifeManager;
class SkillTreeManager;

struct ArcherParts {
    static constexpr float baseArcherRange = 1.5f;
    static constexpr float SplitArrowChanceCap = 0.25f;
    static constexpr float SplitVolleyChanceCap = 0.2f;
    static constexpr int SplitArrowCountPerProc = 2;
    static constexpr const char* ArrowPoolTag = "Arrow";
    static constexpr const char* DefaultIceArrowPoolTag = "IceArrow";

    // --- the archer's own base values (designer data) ---
    engine::BigDouble baseDamage = engine::BigDouble::One;
    float baseCriticalChance = 0;
    float baseCriticalDamage = 0.2f;
    float archerRange = 3;  // before the gold upgrades; see ArcherRange()
    float markedASStackStep = 0.01f;
    float markedASDuration = 5;
    float baseFireRate = 1;
    engine::Vector3 rangeOffset{0, -0.7f, 0};
    float yScale = 0.7f;
    engine::Ref<LifeManager> lifeManager;
    engine::Ref<SkillTreeManager> skillTreeManager;  // looked up again when gone

    // --- attack loop (ArcherAttack.cpp) ---
    int enemyLayer = 0;                          // layer mask searched around the archer
    float awarenessRadius = 30;
    float facingRefresh = 0.1f;
    engine::Ref<engine::GameObject> ArrowPrefab;
    engine::Ref<engine::GameObject> freezingArrowPrefab;
    std::string freezingArrowPoolTag = DefaultIceArrowPoolTag;
    float freezingArrowAoeRadius = 0.25f;
    engine::Ref<engine::GameObject> firePoint;
    float arrowSpeed = 2;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Animator> shadowAnimator;
    std::shared_ptr<engine::AudioClip> shotSoundClip;
    engine::Ref<engine::AudioSource> audioSource;
    float attackRangeOffset = 0.1f;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::Ref<engine::SpriteRenderer> shadowSpriteRenderer;
    engine::Ref<engine::LineRenderer> lineRenderer;
    std::string rangeSortingLayerName = "-1";
    engine::Color rangeColor{0.8f, 0.8f, 0.8f, 0.3f};
    int segments = 100;
    float lineWidth = 0.05f;
    engine::Ref<engine::GameObject> rangeOrigin;  // the archer itself when none
    engine::Ref<engine::Light2D> archerSpotlight;
    engine::Vector3 baseSpotlightScale{3.054634f, 1.5445005f, 2.0045547f};

    // --- stat labels of the upgrade panel (ArcherStatTexts.cpp) ---
    static constexpr float StatUpgradeDeltaVisibleSeconds = 0.85f;
    static constexpr const char* StatUpgradeDeltaColor = "#77F58B";
    engine::Ref<engine::Label> damageText, attackSpeedText, critChanceText, critDamageText, rangeText;
};
