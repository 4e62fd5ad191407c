/*
 * Shows a floating combat number or word that drifts, animates and goes back to its pool. OnEnable
 * resets what the last use left behind, scatters the position and tilt, and starts the lifetime
 * timer. One of the Show methods or SetDamage then sets text and colour through Apply and plays
 * the matching animation, while Update moves the number along its tilted path. The timer, not the
 * end of an animation, leads to ReturnToPool. OnEnable and OnDisable also keep the shared count of
 * active numbers, with countedActive pairing each increment with one decrement.
 */
#include "combat/feedback/DamageText.h"

#include <algorithm>
#include <cmath>

#include "app/format/NumberFormatter.h"
#include "app/perf/PerformanceRuntime.h"
#include "app/pools/PoolUtils.h"
#include "engine/anim/Ease.h"
#include "engine/anim/Tween.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace {
// Restores the static cap and count at startup, so values from an earlier session don't carry
// over.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "DamageText.Reset",
                              [] { DamageText::ResetStatics(); });
}

void DamageText::ResetStatics() {
    MaxVisible = 40;
    s_activeCount = 0;
}

void DamageText::TakeProfileCap(const EffectivePerformanceProfile& profile) { MaxVisible = profile.damageTextMaxVisible; }

bool DamageText::AllowNormalNumbers() { return PerformanceRuntime::ActiveProfile().allowNormalDamageText; }

// Shifts each channel by its own random amount up to j either way and clamps it: 0.98 shifted by
// 0.05 becomes 1, not 1.03. The input's alpha is ignored and the result is opaque.
engine::Color DamageText::Jitter(engine::Color c, float j) {
    auto channel = [j](float v) { return engine::Mathf::Clamp01(v + engine::Random::Range(-j, j)); };
    float r = channel(c.r);
    float g = channel(c.g);
    float b = channel(c.b);
    return {r, g, b, 1};
}

void DamageText::Awake() {
    // A reference that is already set is kept; the lookup fills in a missing one.
    if (!damageText) damageText = GetComponent<engine::Label>();
    if (!rectTransformCache) rectTransformCache = engine::RectTransform::Of(gameObject());
}

void DamageText::OnCloned(const engine::CloneMap& map) {
    damageText = map.Map(damageText);
    rectTransformCache = map.Map(rectTransformCache);
}

// Tweens are killed by target, so the component, its object and the label are each covered; the
// sequences below take the component as theirs.
void DamageText::StopAnimations() {
    engine::Tween::Kill(this);
    engine::Tween::Kill(gameObject());
    if (damageText) engine::Tween::Kill(damageText.get());
}

// The values are stored even when there is no label to show them.
void DamageText::Apply(std::string text, engine::Color color, Display display) {
    text_ = std::move(text);
    color_ = color;
    display_ = display;
    if (engine::Label* label = damageText.get()) {
        label->SetText(text_);
        label->color = color_;
    }
}

void DamageText::SetDamage(const engine::BigDouble& amount, bool isCritical, bool isThorns) {
    // A headless step draws no number, so none is formatted; the colour's random draws stay.
    const bool shown = !engine::Engine::headlessStep();
    std::string number = shown ? NumberFormatter::FormatCurrency(amount) : std::string();
    // A critical hit takes precedence: with both flags set, isThorns has no effect on colour or
    // animation.
    if (isCritical) {
        Apply(shown ? critPrefix + number : std::string(), Jitter(critBaseColor, 0.06f), Display::Crit);
        PlayCritPop();
    } else {
        Apply(number, isThorns ? Jitter(thornsColor, 0.04f) : Jitter(normalColor, 0.05f), Display::Damage);
        PlayFloatIn();
    }
}

// Uses dodgeColor as it stands, without the random shift the other displays get.
void DamageText::ShowDodge() {
    Apply("Dodged", dodgeColor, Display::Dodge);
    PlayDodge();
}

void DamageText::ShowImmune() {
    Apply("(Immune)", Jitter(immuneColor, 0.03f), Display::Status);
    PlayStatus();
}

void DamageText::ShowStatus(std::string_view text, engine::Color color) {
    Apply(std::string(text), Jitter(color, 0.03f), Display::Status);
    PlayStatus();
}

// --- animations --------------------------------------------------------------------
// One display per spawn; a second call replaces the running animation instead of
// fighting it over the same scale and alpha.

bool DamageText::StartAnimation() {
    StopAnimations();
    // The animations only scale and fade the number: a headless step makes none (the
    // number still goes back to its pool on its own clock).
    return !engine::Engine::headlessStep();
}

void DamageText::PlayCritPop() {
    using engine::Ease;
    if (!StartAnimation()) return;
    engine::Transform& t = transform();
    t.SetLocalScale({0.8f, 0.8f, 0.8f});
    auto seq = engine::Sequence::Create();
    seq.Append(engine::Tweens::Scale(t, 1.3f, 0.1f).SetEase(Ease::OutBack))
        .Append(engine::Tweens::Scale(t, 1.0f, 0.08f).SetEase(Ease::InBack))
        .Join(engine::Tweens::PunchRotation(t, {0, 0, 3}, 0.2f, 4, 0.5f));
    if (damageText) seq.Append(engine::Tweens::Fade(*damageText, 0.0f, 0.25f).SetEase(Ease::InQuad));
    seq.SetTarget(this);
}

// Has no fade-out, so the number stays visible until the lifetime timer removes it.
void DamageText::PlayFloatIn() {
    using engine::Ease;
    if (!StartAnimation()) return;
    engine::Transform& t = transform();
    t.SetLocalScale({1.1f, 1.1f, 1.1f});
    auto seq = engine::Sequence::Create();
    seq.Append(engine::Tweens::Scale(t, 1.0f, 0.15f).SetEase(Ease::OutQuad));
    if (damageText) seq.Join(engine::Tweens::Fade(*damageText, 1.0f, 0.1f).SetEase(Ease::OutQuad));
    seq.SetTarget(this);
}

void DamageText::PlayDodge() {
    using engine::Ease;
    if (!StartAnimation()) return;
    transform().SetLocalScale({1, 1, 1});
    if (!damageText) return;
    auto seq = engine::Sequence::Create();
    // The steps last 0.1 s plus 0.9 of the lifetime. A lifetime of 1 s is just filled, while a
    // shorter one returns the number before the fade ends.
    seq.Append(engine::Tweens::Fade(*damageText, 1.0f, 0.1f))
        .AppendInterval(lifetime * 0.5f)
        .Append(engine::Tweens::Fade(*damageText, 0.0f, lifetime * 0.4f).SetEase(Ease::InQuad));
    seq.SetTarget(this);
}

void DamageText::PlayStatus() {
    using engine::Ease;
    if (!StartAnimation()) return;
    engine::Transform& t = transform();
    t.SetLocalScale({0.95f, 0.95f, 0.95f});
    auto seq = engine::Sequence::Create();
    seq.Append(engine::Tweens::Scale(t, 1.1f, 0.08f).SetEase(Ease::OutQuad))
        .Append(engine::Tweens::Scale(t, 1.0f, 0.12f).SetEase(Ease::InOutSine));
    if (damageText) {
        // Holding and fading out take 0.75 of the lifetime, which leaves the remaining quarter for
        // the pop and the fade-in.
        seq.Join(engine::Tweens::Fade(*damageText, 1.0f, 0.08f))
            .AppendInterval(lifetime * 0.45f)
            .Append(engine::Tweens::Fade(*damageText, 0.0f, lifetime * 0.3f).SetEase(Ease::InQuad));
    }
    seq.SetTarget(this);
}

void DamageText::OnEnable() {
    // A timer left from an earlier use would send the reused number back too soon.
    CancelInvoke("ReturnToPool");
    StopAnimations();
    // An earlier animation may have faded the label out, which would leave the reused number
    // invisible.
    if (engine::Label* label = damageText.get()) label->color.a = 1;
    if (!countedActive) {
        countedActive = true;
        ++s_activeCount;
    }
    transform().SetLocalScale({1, 1, 1});
    const float dx = engine::Random::Range(-0.3f, 0.3f);
    const float dy = engine::Random::Range(-0.3f, 0.3f);
    if (engine::RectTransform* rect = rectTransformCache.get()) {
        // The scatter is added to the position the number already has, so a position assigned
        // after enabling replaces it.
        rect->anchoredPosition += engine::Vector2{dx, dy};
    } else {
        engine::Vector3 p = transform().localPosition();
        transform().SetLocalPosition({p.x + dx, p.y + dy, p.z});
    }
    transform().SetLocalRotationZ(engine::Random::Range(-15.0f, 15.0f));
    engine::Vector3 dir{engine::Random::Range(-0.5f, 0.5f), engine::Random::Range(0.8f, 1.2f), 0};
    float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // Normalising gives all numbers the same drift speed whatever direction was drawn.
    randomMoveDirection = len > 1e-5f ? dir / len : engine::Vector3{};
    Invoke("ReturnToPool", lifetime, [this] { ReturnToPool(); });
}

void DamageText::Update() {
    // Drift along the direction turned by the number's own tilt.
    engine::Vector3 d = randomMoveDirection * (floatSpeed * engine::Time::deltaTime());
    // Rotates the step by the tilt: at 15 degrees a straight upward step of 1 becomes about
    // (-0.26, 0.97).
    float a = transform().localRotationZ() * engine::Mathf::Deg2Rad;
    engine::Vector3 turned{d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a), 0};
    if (engine::RectTransform* rect = rectTransformCache.get()) rect->anchoredPosition += engine::Vector2{turned.x, turned.y};
    else transform().SetLocalPosition(transform().localPosition() + turned);
}

void DamageText::OnDisable() {
    CancelInvoke("ReturnToPool");
    StopAnimations();
    if (countedActive) {
        countedActive = false;
        // ResetStatics may zero the count while numbers are still enabled, so the floor keeps it
        // from going negative.
        s_activeCount = std::max(0, s_activeCount - 1);
    }
}

void DamageText::ReturnToPool() {
    CancelInvoke("ReturnToPool");
    StopAnimations();
    engine::GameObject* self = gameObject();
    // An inactive number is left alone, so a second call doesn't despawn it again.
    if (!self || !self->activeSelf()) return;
    // A copy is free again only as a child of the pool manager; a number left under
    // the damage-text layer would be lost to the pool for good.
    if (!PoolUtils::TryDespawn(self)) self->SetActive(false);
}
