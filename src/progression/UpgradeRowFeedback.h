#pragma once
// What a purchase looks like on its row: a thin golden border with a soft
// glow that fades in, stays while purchases go on and fades out, and on
// capable devices a few glowing wisps rising from the row, more for bigger
// purchases. Everything is plain coloured boxes made under the row itself, so
// the row needs no art for it, and none of it ever catches a touch.
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Image;
class Outline;
class RectTransform;
}  // namespace engine

class UpgradeRowFeedback : public engine::Behaviour<UpgradeRowFeedback> {
public:
    static constexpr const char* BorderRootName = "UpgradeFeedbackBorder";
    static constexpr const char* WispRootName = "UpgradeFeedbackWisps";
    static constexpr const char* WispName = "UpgradeWispParticle";

    engine::Color borderColor{1, 0.72f, 0.25f, 1};
    float borderMaxAlpha = 0.44f;
    float borderHoldTime = 0.24f;
    float borderFadeSpeed = 1.8f;
    float borderThickness = 0.42f;
    float borderGlowThickness = 1.2f;
    float borderInset = 0.7f;
    engine::Color wispColor{1, 0.76f, 0.32f, 1};
    int minWispsPerBurst = 2;
    int maxWispsPerBurst = 4;
    float wispBurstCooldown = 0.095f;
    float wispTravel = 9;
    float wispLifetime = 0.82f;
    float wispCoreSize = 1.25f;
    float wispGlowSize = 4.2f;
    float wispDrift = 5.5f;

    // One wisp in flight (or resting in the pool when its object is inactive).
    struct Wisp {
        engine::Ref<engine::RectTransform> rect;
        engine::Ref<engine::Image> glow, core;
        engine::Vector2 start{}, end{};
        float elapsed = 0, duration = 0;
    };

    engine::Ref<engine::Image> legacyBorderImage;
    engine::Ref<engine::Outline> legacyBorderOutline;
    engine::Ref<engine::RectTransform> borderRoot, wispRoot;
    std::vector<engine::Ref<engine::Image>> borderSegments, borderGlowSegments;
    std::vector<Wisp> wispPool;
    engine::RoutineHandle borderRoutine;
    float borderAlpha = 0;
    float borderActiveUntil = 0, nextBurstTime = 0;

    // Feedback for one purchase of that many levels.
    void Play(int purchasedLevels);
    void SetArrowFont(const void*) {}
    // Wisps in a volley for that many levels, within the limits.
    int WispCountFor(int purchasedLevels) const;
    int FlyingWisps() const;

    void Update() override;
    void OnDisable() override;

private:
    void EnsureVisuals();
    engine::Image* FindOrCreateLine(const char* name, bool glow);
    void ApplyBorderAlpha();
    engine::Routine AnimateBorder();
    void SpawnWisps(int purchasedLevels);
    Wisp& TakeWisp();
};
