#pragma once
// The rarity reveal of a collection card (spell cards, pet cards): a hidden silhouette, the
// anticipation squash, a step per rarity with an accent flash and a shake, and the final
// punch back to the card's resting look. The card owning it says which colour a step takes,
// how opaque the frame is and when the glow shows; the tunables are the card's own.
//
// Elements: the root rectangle (position, scale, z rotation), the icon (colour; its
// rectangle's scale and rotation), the frame (colour) and the glow (colour; its scale).
// Every operation stops the tweens of the elements it is about to animate, so a later
// call always wins; tweens run in game time.
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

// How the owning card reads a rarity (an int: each card kind has its own enum).
class CardRevealHost {
public:
    virtual ~CardRevealHost() = default;
    virtual engine::Color RevealStepColor(int rarity) const = 0;
    // Whether the glow shows at a step of this rarity (spells ignore the step and ask for an
    // owned, high-rarity spell; pets ask the step's rarity).
    virtual bool RevealGlowAt(int rarity) const = 0;
    // The rarity the card rests at (the final reveal's glow rule).
    virtual int RevealRestingRarity() const = 0;
    // The reveal tweens stopped (a pet card's count-up stops with them).
    virtual void OnRevealTweensStopped() {}
};

struct CardRevealTuning {
    engine::Color revealSilhouetteColor{0.05f, 0.05f, 0.05f, 0.96f};
    float revealRarityAlpha = 0.34f;
    float revealGlowScale = 1.16f;
    float revealGlowAlpha = 0.95f;
    float revealIconBrightenAmount = 0.18f;
    float stepGlowBlend = 0.85f;
    float anticipationSquashScale = 0.91f;
    float anticipationStretchScale = 1.06f;
    float anticipationLift = 14;
    float stepFlashToWhite = 0.42f;
    float stepGlowScaleBoost = 0.12f;
    float strongStepGlowScaleBoost = 0.2f;
    float finalFlashToWhite = 0.6f;
    float finalGlowOvershootScale = 1.34f;
    float finalRootPunchScale = 0.14f;
    float finalLift = 18;
    float normalStepShakeDuration = 0.12f;
    float strongStepShakeDuration = 0.17f;
    float normalStepShakeAngle = 5.5f;
    float strongStepShakeAngle = 9;
    float normalStepShakeScale = 0.05f;
    float strongStepShakeScale = 0.09f;
    float normalStepShakeOffset = 12;
    float strongStepShakeOffset = 18;
    float iconBaseScaleMultiplier = 0.69f;
};

class CardReveal : public engine::Behaviour<CardReveal> {
public:
    CardRevealTuning tuning;

    engine::Ref<engine::RectTransform> rootRect;
    engine::Ref<engine::Image> iconImage, rarityColorImage, glowImage;

    // The owning card (it points this at itself whenever it drives the reveal).
    CardRevealHost* host = nullptr;
    // Spells: the frame keeps the step colour's alpha; pets: always opaque.
    bool frameAlphaFromColor = true;
    // Pets punch by the base scale times the amount; spells by the amount alone.
    bool punchScalesWithBase = false;

    // --- the resting look ---
    engine::Color baseIconColor = engine::Color::White();
    engine::Color baseGlowColor = engine::Color::White();
    engine::Color baseRarityColor = engine::Color::White();
    engine::Vector3 baseRootScale{1, 1, 1}, baseIconScale{1, 1, 1}, baseGlowScale{1, 1, 1};
    bool hasBaseRootScale = false, hasBaseIconScale = false, hasBaseGlowScale = false;
    bool shakeStartsPositive = true;
    engine::Vector2 baseAnchoredPosition{0, 0};
    bool hasBaseAnchoredPosition = false;

    static engine::Color Whiten(engine::Color c, float w);
    static engine::Color LerpRgb(engine::Color a, engine::Color b, float t);  // alpha of a
    static float Clamp01(float v);

    // Once per card: the root, icon (× iconBaseScaleMultiplier) and glow scales.
    void CacheBaseTransformScales();
    void CaptureAnchoredPosition();
    // The scales, then the current colours of icon, frame and glow.
    void CacheBaseVisualState();
    // Back to the resting look at once.
    void ResetRevealPresentation();
    void ResetRevealTweens();
    // The glow's state at rest (the owner's rule at its resting rarity).
    bool GlowAtRest() const;

    void ApplyRarityStepVisual(int stepRarity, bool hiddenSilhouette);
    void PulseHiddenReveal(float scaleMultiplier, float pulseDuration);
    void PlayRevealAnticipation(float duration);
    void PlayStepAccent(int stepRarity, bool strong);
    // Seconds the shake lasts; 0 without a root rectangle.
    float PlayStepShake(bool strong);
    void FinishReveal(float revealDuration, float iconPunchScale);

    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Color StepColor(int rarity) const;
    bool GlowEnabledAt(int rarity) const;
    float GlowAlpha() const;
    void KillRoot();
    void KillIcon();
    void KillGlowRect();
    void KillGraphic(engine::Image* image);
};
