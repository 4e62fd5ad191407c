#pragma once
// A pooled floating number over the field: white hits, red crits, green thorns,
// cyan "Dodged", orange "(Immune)" or another short status word. It returns to
// its pool after its lifetime; a global count of the visible ones lets the
// spawner keep at most MaxVisible on screen.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Label;
class RectTransform;
}
struct EffectivePerformanceProfile;

class DamageText : public engine::Behaviour<DamageText> {
public:
    enum class Display { None, Damage, Crit, Dodge, Status };

    // Replaced by the active performance profile's cap: the "CombatFeedback" scene part
    // points PerformanceRuntime::profileApplied at TakeProfileCap.
    static inline int MaxVisible = 40;
    static void TakeProfileCap(const EffectivePerformanceProfile& profile);
    static int ActiveCount() { return s_activeCount; }
    // The profile may turn off numbers of ordinary hits (crits and thorns still show).
    static bool AllowNormalNumbers();
    static void ResetStatics();

    float lifetime = 1;
    float floatSpeed = 50;
    engine::Color normalColor{1, 1, 1, 1};
    engine::Color critBaseColor{168.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1};
    engine::Color dodgeColor{0, 1, 1, 1};
    engine::Color thornsColor{124.0f / 255.0f, 252.0f / 255.0f, 0, 1};
    engine::Color immuneColor{255.0f / 255.0f, 176.0f / 255.0f, 106.0f / 255.0f, 1};
    std::string critPrefix = "<b><size=100%><color=#FFD54A>CRIT!</color></size></b> ";
    engine::Vector3 randomMoveDirection{};
    bool countedActive = false;
    engine::Ref<engine::Label> damageText;  // the label on the number's object
    engine::Ref<engine::RectTransform> rectTransformCache;  // own box when the number is a widget

    void SetDamage(const engine::BigDouble& amount, bool isCritical, bool isThorns);
    void ShowDodge();
    void ShowImmune();
    void ShowStatus(std::string_view text, engine::Color color);
    void ReturnToPool();

    // What the number shows now.
    const std::string& text() const { return text_; }
    engine::Color color() const { return color_; }
    Display display() const { return display_; }

    void Awake() override;
    void OnCloned(const engine::CloneMap& map) override;
    void OnEnable() override;
    void Update() override;
    // Update only drifts the number across the screen.
    unsigned ShownOnlyPhases() const override { return kUpdatePhase; }
    void OnDisable() override;

    static engine::Color Jitter(engine::Color c, float j);

private:
    void Apply(std::string text, engine::Color color, Display display);
    // Kills the tweens of the number, its object and its label.
    void StopAnimations();
    // Stops the running animation; whether a new one is to be made.
    bool StartAnimation();
    void PlayCritPop();
    void PlayFloatIn();
    void PlayDodge();
    void PlayStatus();
    static inline int s_activeCount = 0;
    std::string text_;
    engine::Color color_{1, 1, 1, 1};
    Display display_ = Display::None;
};
