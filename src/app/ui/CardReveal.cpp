/*
 * Animates a card's reveal around a remembered resting look. The caching methods store the card's
 * scales, colors and position, the step methods tint, pulse and shake it for each rarity, and
 * FinishReveal plays a last flash that settles on the stored colors. Colors and glow switches for
 * a step come from the host. Scale tweens of the icon and glow are keyed to their game objects and
 * color tweens to the images, so one kind can be stopped while the other runs. The resting look
 * must be cached before any step is played, since every effect is computed from it.
 */
#include "app/ui/CardReveal.h"

#include <algorithm>

#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using engine::Color;
using engine::Ease;
using engine::Sequence;
using engine::Vector2;
using engine::Vector3;
namespace Tw = engine::Tweens;

namespace {

}  // namespace

// Moves each channel the fraction w of its way to white and keeps alpha: 0.2 with w 0.5 becomes
// 0.6.
Color CardReveal::Whiten(Color c, float w) {
    return {c.r + (1 - c.r) * w, c.g + (1 - c.g) * w, c.b + (1 - c.b) * w, c.a};
}

// Keeps the alpha of a, so callers that want another one set it afterwards. The factor t is not
// clamped here.
Color CardReveal::LerpRgb(Color a, Color b, float t) {
    return Color::LerpUnclamped(a, b, t).WithAlpha(a.a);
}

float CardReveal::Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Points the clone at its own nodes; with the old references it would animate the card it was
// copied from.
void CardReveal::OnCloned(const engine::CloneMap& map) {
    rootRect = map.Map(rootRect);
    iconImage = map.Map(iconImage);
    rarityColorImage = map.Map(rarityColorImage);
    glowImage = map.Map(glowImage);
}

// Without a host every step shows the card's own base color, and the glow stays off.
Color CardReveal::StepColor(int rarity) const { return host ? host->RevealStepColor(rarity) : baseRarityColor; }

bool CardReveal::GlowEnabledAt(int rarity) const { return host && host->RevealGlowAt(rarity); }

bool CardReveal::GlowAtRest() const { return host && host->RevealGlowAt(host->RevealRestingRarity()); }

// The stronger of the two alphas, so a faint base glow still shows during the reveal: 0.2 against
// a tuned 0.8 gives 0.8.
float CardReveal::GlowAlpha() const { return std::max(baseGlowColor.a, tuning.revealGlowAlpha); }

// --- the resting look --------------------------------------------------------------------

void CardReveal::CacheBaseTransformScales() {
    if (!rootRect) rootRect = engine::RectTransform::Of(gameObject());
    // Each scale is captured once only. A second capture during a tween would take a squashed or
    // swollen size for the resting one.
    if (!hasBaseRootScale && rootRect) {
        baseRootScale = rootRect->transform().localScale();
        hasBaseRootScale = true;
    }
    if (!hasBaseIconScale && iconImage) {
        // The multiplier goes into the stored base, and ResetRevealPresentation writes that base
        // to the node. Capturing again would then apply it twice: 1.1 would become 1.21.
        baseIconScale = iconImage->transform().localScale() * tuning.iconBaseScaleMultiplier;
        hasBaseIconScale = true;
    }
    if (!hasBaseGlowScale && glowImage) {
        baseGlowScale = glowImage->transform().localScale();
        hasBaseGlowScale = true;
    }
}

// Unlike the scales, the position is taken anew on each call, so a card that has been moved can be
// captured again. Call it while the card rests in its place, not during a lift or shake.
void CardReveal::CaptureAnchoredPosition() {
    if (!rootRect) rootRect = engine::RectTransform::Of(gameObject());
    if (engine::RectTransform* r = rootRect.get()) {
        baseAnchoredPosition = r->anchoredPosition;
        hasBaseAnchoredPosition = true;
    }
}

// Colors are read again on every call, so the images must show their resting colors at that
// moment; a silhouette would otherwise become the base. A missing image counts as white.
void CardReveal::CacheBaseVisualState() {
    CacheBaseTransformScales();
    baseIconColor = iconImage ? iconImage->color : Color::White();
    baseRarityColor = rarityColorImage ? rarityColorImage->color : Color::White();
    baseGlowColor = glowImage ? glowImage->color : Color::White();
}

void CardReveal::KillRoot() {
    if (engine::RectTransform* r = rootRect.get()) {
        engine::Tween::Kill(r);
        engine::Tween::Kill(r->gameObject());
    }
}

// Reaches the icon's scale and rotation tweens only; its tint is keyed to the image and is stopped
// by KillGraphic.
void CardReveal::KillIcon() {
    if (engine::Image* i = iconImage.get()) engine::Tween::Kill(i->gameObject());
}

void CardReveal::KillGlowRect() {
    if (engine::Image* g = glowImage.get()) engine::Tween::Kill(g->gameObject());
}

void CardReveal::KillGraphic(engine::Image* image) {
    if (image) engine::Tween::Kill(image);
}

// Stops every reveal tween but writes no values back; ResetRevealPresentation does that. The host
// is told last, once the card's own tweens are gone.
void CardReveal::ResetRevealTweens() {
    KillRoot();
    KillGraphic(iconImage.get());
    KillIcon();
    KillGraphic(rarityColorImage.get());
    KillGraphic(glowImage.get());
    KillGlowRect();
    if (host) host->OnRevealTweensStopped();
}

void CardReveal::ResetRevealPresentation() {
    // The tweens go first, or they would write over the restored values on their next update.
    ResetRevealTweens();
    if (engine::Image* i = iconImage.get()) i->color = baseIconColor;
    if (engine::Image* f = rarityColorImage.get()) f->color = baseRarityColor;
    if (engine::Image* g = glowImage.get()) {
        g->SetEnabled(GlowAtRest());
        g->color = baseGlowColor;
        g->transform().SetLocalScale(baseGlowScale);
    }
    if (engine::RectTransform* r = rootRect.get()) {
        r->transform().SetLocalScale(baseRootScale);
        r->transform().SetLocalRotationZ(0);
        // A card whose position was never captured goes to 0,0 here, whereas
        // PlayRevealAnticipation and FinishReveal fall back to its current position.
        r->anchoredPosition = hasBaseAnchoredPosition ? baseAnchoredPosition : Vector2{0, 0};
    }
    if (engine::Image* i = iconImage.get()) {
        i->transform().SetLocalScale(baseIconScale);
        i->transform().SetLocalRotationZ(0);
    }
}

// --- the steps -----------------------------------------------------------------------------

void CardReveal::ApplyRarityStepVisual(int step, bool hidden) {
    // Sets the still look of one step. Hidden, the icon is a flat silhouette with a dimmed frame
    // and a smaller glow; shown, the icon takes on some of the step's color.
    ResetRevealTweens();
    const Color c = StepColor(step);
    const CardRevealTuning& t = tuning;
    if (engine::Image* i = iconImage.get())
        i->color = hidden ? t.revealSilhouetteColor : LerpRgb(baseIconColor, c, Clamp01(t.revealIconBrightenAmount));
    if (engine::Image* f = rarityColorImage.get()) {
        const float a = frameAlphaFromColor ? c.a : 1.0f;
        // The floor keeps a hidden frame faintly visible: an alpha of 1 times a tuned 0.02 would
        // give 0.02, and 0.05 is used.
        f->color = c.WithAlpha(hidden ? std::max(0.05f, a * t.revealRarityAlpha) : a);
    }
    if (engine::Image* g = glowImage.get()) {
        const bool on = GlowEnabledAt(step);
        g->SetEnabled(on);
        if (on) {
            // LerpRgb keeps the base glow's alpha, so the reveal alpha has to be set after the
            // blend.
            g->color = LerpRgb(baseGlowColor, c, Clamp01(t.stepGlowBlend)).WithAlpha(GlowAlpha());
            g->transform().SetLocalScale(baseGlowScale * (hidden ? 0.94f : t.revealGlowScale));
        }
    }
}

// One beat of p seconds while the card is still hidden: the glow swells to m times its base scale
// and sinks back, each in half the time. A zero or negative p plays nothing.
void CardReveal::PulseHiddenReveal(float m, float p) {
    if (p <= 0) return;
    const float h = 0.5f * p;
    if (engine::Image* g = glowImage.get(); g && g->enabled()) {
        KillGlowRect();
        // The same 0.94 that ApplyRarityStepVisual gives a hidden glow, so the first pulse starts
        // without a jump.
        g->transform().SetLocalScale(baseGlowScale * 0.94f);
        Sequence::Create()
            .Append(Tw::Scale(g->transform(), baseGlowScale * m, h).SetEase(Ease::OutQuad))
            .Append(Tw::Scale(g->transform(), baseGlowScale, h).SetEase(Ease::InQuad))
            .SetTarget(g->gameObject());
        KillGraphic(g);
        g->color = baseGlowColor.WithAlpha(GlowAlpha());
        Tw::Fade(*g, baseGlowColor.a, p).SetEase(Ease::OutQuad);
    }
    if (engine::Image* i = iconImage.get()) {
        KillGraphic(i);
        const Color to =
            Color::LerpUnclamped(tuning.revealSilhouetteColor, baseIconColor, Clamp01(tuning.revealIconBrightenAmount));
        // Two yoyo loops of half the time each go towards the real icon color and back, so the
        // hint of the art fades out as the beat ends.
        Tw::Tint(*i, to, h).SetLoops(2, engine::LoopType::Yoyo).SetEase(Ease::InOutSine);
    }
}

// The wind-up before a reveal: the card squashes and lifts for 36 percent of d, then springs back.
// With d 0.5 that is 0.18 and 0.32 seconds. The 0.04 floor lets very short calls run slightly
// over: 0.05 becomes 0.058.
void CardReveal::PlayRevealAnticipation(float d) {
    engine::RectTransform* r = rootRect.get();
    if (!r || d <= 0) return;
    // The captured position is preferred, so an interrupted lift cannot become the place the card
    // returns to.
    const Vector2 p = hasBaseAnchoredPosition ? baseAnchoredPosition : r->anchoredPosition;
    KillRoot();
    r->transform().SetLocalRotationZ(0);
    const float d1 = 0.36f * d, d2 = std::max(0.04f, d - d1);
    const CardRevealTuning& t = tuning;
    const Vector3 squash{baseRootScale.x * t.anticipationSquashScale, baseRootScale.y * t.anticipationStretchScale,
                         baseRootScale.z};
    // The root ends at 1.025 times its base scale; ResetRevealPresentation is the method here that
    // sets the exact base.
    Sequence::Create()
        .Append(Tw::Scale(r->transform(), squash, d1).SetEase(Ease::InQuad))
        .Join(Tw::AnchorPos(*r, p + Vector2{0, t.anticipationLift}, d1).SetEase(Ease::InQuad))
        .Append(Tw::Scale(r->transform(), baseRootScale * 1.025f, d2).SetEase(Ease::OutBack))
        .Join(Tw::AnchorPos(*r, p, d2).SetEase(Ease::OutCubic))
        .SetTarget(r);
    if (engine::Image* g = glowImage.get(); g && g->enabled()) {
        KillGlowRect();
        g->transform().SetLocalScale(baseGlowScale * 0.92f);
        Sequence::Create()
            .Append(Tw::Scale(g->transform(), baseGlowScale * (t.revealGlowScale + 0.4f * t.stepGlowScaleBoost), d1)
                        .SetEase(Ease::OutQuad))
            .Append(Tw::Scale(g->transform(), baseGlowScale * 0.98f, d2).SetEase(Ease::InQuad))
            .SetTarget(g->gameObject());
        KillGraphic(g);
        // Starts at four fifths of the reveal alpha and climbs to it over the whole wind-up: 0.9
        // starts at 0.72.
        g->color = baseGlowColor.WithAlpha(std::min(1.0f, 0.8f * GlowAlpha()));
        Tw::Fade(*g, GlowAlpha(), d).SetEase(Ease::OutQuad);
    }
}

// The color side of a step: frame and icon flash towards white and settle on the step's color, and
// a lit glow swells. It uses the same duration as PlayStepShake, so both end together when started
// together with the same strong flag.
void CardReveal::PlayStepAccent(int step, bool strong) {
    const CardRevealTuning& t = tuning;
    const float D = strong ? t.strongStepShakeDuration : t.normalStepShakeDuration;
    const float B = strong ? t.strongStepGlowScaleBoost : t.stepGlowScaleBoost;
    const float W = Clamp01(strong ? t.finalFlashToWhite : t.stepFlashToWhite);
    Color c = StepColor(step);
    // Matches the frame alpha of a shown step in ApplyRarityStepVisual, so the flash settles on
    // the same value.
    if (!frameAlphaFromColor) c.a = 1;
    const Color L = Whiten(c, W);
    if (engine::Image* f = rarityColorImage.get()) {
        KillGraphic(f);
        // Rise and fall share D as 0.32 and 0.68: with D 0.25 the flash peaks after 0.08 seconds
        // and fades for 0.17.
        Sequence::Create()
            .Append(Tw::Tint(*f, L, 0.32f * D).SetEase(Ease::OutQuad))
            .Append(Tw::Tint(*f, c, 0.68f * D).SetEase(Ease::OutQuad))
            .SetTarget(f);
    }
    if (engine::Image* i = iconImage.get()) {
        KillGraphic(i);
        Sequence::Create()
            .Append(Tw::Tint(*i, Whiten(baseIconColor, strong ? 0.72f : 0.48f), 0.28f * D).SetEase(Ease::OutQuad))
            .Append(Tw::Tint(*i, Color::LerpUnclamped(baseIconColor, c, Clamp01(t.revealIconBrightenAmount)),
                             0.72f * D)
                        .SetEase(Ease::OutQuad))
            .SetTarget(i);
    }
    if (engine::Image* g = glowImage.get(); g && g->enabled()) {
        KillGlowRect();
        Sequence::Create()
            .Append(Tw::Scale(g->transform(), baseGlowScale * (t.revealGlowScale + B), 0.35f * D).SetEase(Ease::OutQuad))
            .Append(Tw::Scale(g->transform(), baseGlowScale * t.revealGlowScale, 0.65f * D).SetEase(Ease::InOutQuad))
            .SetTarget(g->gameObject());
        KillGraphic(g);
        // The glow starts at the flash color and only fades, while the frame and icon need time to
        // reach theirs.
        g->color = L.WithAlpha(GlowAlpha());
        Tw::Tint(*g, LerpRgb(baseGlowColor, c, Clamp01(t.stepGlowBlend)).WithAlpha(GlowAlpha()), D)
            .SetEase(Ease::OutQuad);
    }
}

// Returns the shake's length so that the caller can wait for it, or 0 when there is no root to
// shake.
float CardReveal::PlayStepShake(bool strong) {
    engine::RectTransform* r = rootRect.get();
    if (!r) return 0;
    const CardRevealTuning& t = tuning;
    const float D = strong ? t.strongStepShakeDuration : t.normalStepShakeDuration;
    const float S = strong ? t.strongStepShakeScale : t.normalStepShakeScale;
    const float O = strong ? t.strongStepShakeOffset : t.normalStepShakeOffset;
    // Less than half of the tuned angle is used: 10 gives swings of 4.5 degrees, and the last,
    // weaker swing reaches 2.025.
    const float A = 0.45f * (strong ? t.strongStepShakeAngle : t.normalStepShakeAngle);
    KillRoot();
    // A shake cut short can leave the card tilted, and the new one has to begin upright.
    r->transform().SetLocalRotationZ(0);
    const Vector2 p = r->anchoredPosition;
    // The first swing changes side on every call, so steps in a row do not all kick the same way.
    const float e = shakeStartsPositive ? 1.0f : -1.0f;
    shakeStartsPositive = !shakeStartsPositive;
    engine::Transform& tr = r->transform();
    // Scaled with the base, the punch is the same share of any card. At base scale 0.5, S 0.1
    // gives a punch of 0.05, a tenth of the size; unscaled, 0.1 would be a fifth.
    const Vector3 punch = punchScalesWithBase ? baseRootScale * S : Vector3{S, S, S};
    // The three swings take 0.24, 0.3 and 0.24 of D and the return the remaining 0.22, so D 0.5
    // gives 0.12, 0.15, 0.12 and 0.11 seconds. The punch is inserted at 0 and runs alongside them
    // for all of D.
    Sequence::Create()
        .Append(Tw::AnchorPos(*r, p + Vector2{O * e, 0}, 0.24f * D).SetEase(Ease::OutSine))
        .Join(Tw::RotateZ(tr, A * e, 0.24f * D).SetEase(Ease::OutQuad))
        .Append(Tw::AnchorPos(*r, p - Vector2{O * e, 0}, 0.3f * D).SetEase(Ease::InOutSine))
        .Join(Tw::RotateZ(tr, -A * e, 0.3f * D).SetEase(Ease::InOutQuad))
        .Append(Tw::AnchorPos(*r, p + Vector2{0.45f * O * e, 0}, 0.24f * D).SetEase(Ease::InOutSine))
        .Join(Tw::RotateZ(tr, 0.45f * A * e, 0.24f * D).SetEase(Ease::InOutQuad))
        .Append(Tw::AnchorPos(*r, p, std::max(0.01f, D - 0.78f * D)).SetEase(Ease::OutSine))
        .Join(Tw::RotateZ(tr, 0, std::max(0.01f, D - 0.78f * D)).SetEase(Ease::OutQuad))
        .Insert(0, Tw::PunchScale(tr, punch, D, 10, 0.85f).SetEase(Ease::OutQuad))
        .SetTarget(r);
    return D;
}

// Plays the last flash, with 22 percent of the time for the rise and 78 for the settling. The
// tints end on the cached base colors, the icon and glow scales on their bases. A larger k makes
// the icon swell more: 0.2 takes it to 1.18 times its base.
void CardReveal::FinishReveal(float revealDuration, float k) {
    // Clears what the last step left running, which would otherwise compete for the same values.
    ResetRevealTweens();
    const CardRevealTuning& t = tuning;
    const float R = std::max(0.05f, revealDuration);
    const float d1 = 0.22f * R, d2 = 0.78f * R;
    if (engine::RectTransform* r = rootRect.get()) {
        const Vector2 p = hasBaseAnchoredPosition ? baseAnchoredPosition : r->anchoredPosition;
        const float s = t.finalRootPunchScale;
        const Vector3 punch = punchScalesWithBase ? baseRootScale * s : Vector3{s, s, s};
        Sequence::Create()
            .Append(Tw::AnchorPos(*r, p + Vector2{0, t.finalLift}, d1).SetEase(Ease::OutQuad))
            .Append(Tw::AnchorPos(*r, p, d2).SetEase(Ease::OutBack))
            .Insert(0, Tw::PunchScale(r->transform(), punch, R, 8, 0.8f).SetEase(Ease::OutQuad))
            .SetTarget(r);
    }
    if (engine::Image* i = iconImage.get()) {
        Sequence::Create()
            .Append(Tw::Tint(*i, Whiten(baseIconColor, Clamp01(t.finalFlashToWhite + 0.2f)).WithAlpha(baseIconColor.a), d1)
                        .SetEase(Ease::OutQuad))
            .Append(Tw::Tint(*i, baseIconColor, d2).SetEase(Ease::OutQuad))
            .SetTarget(i);
        // This stops only tweens keyed to the game object, so the tint just started on the image
        // keeps running.
        KillIcon();
        Sequence::Create()
            .Append(Tw::Scale(i->transform(), baseIconScale * (1 + 0.9f * k), d1).SetEase(Ease::OutQuad))
            .Append(Tw::Scale(i->transform(), baseIconScale, d2).SetEase(Ease::OutBack))
            .Insert(0, Tw::PunchRotation(i->transform(), {0, 0, 8}, 0.38f * R, 8, 0.85f).SetEase(Ease::OutQuad))
            .SetTarget(i->gameObject());
    }
    if (engine::Image* f = rarityColorImage.get()) {
        // The frame jumps to the flash and fades over all of R, while the icon rises to its own
        // flash first.
        f->color = Whiten(baseRarityColor, Clamp01(t.finalFlashToWhite)).WithAlpha(baseRarityColor.a);
        Tw::Tint(*f, baseRarityColor, R).SetEase(Ease::OutQuad);
    }
    if (engine::Image* g = glowImage.get()) {
        // From here the glow follows the host's resting rarity, not the last step shown, so a glow
        // lit only for a step goes out.
        const bool on = GlowAtRest();
        g->SetEnabled(on);
        if (on) {
            g->color = Whiten(baseGlowColor, Clamp01(t.finalFlashToWhite)).WithAlpha(GlowAlpha());
            KillGlowRect();
            // The glow starts at its overshoot size, passes through a middle size in the first
            // quarter of R and springs to its base in the rest.
            g->transform().SetLocalScale(baseGlowScale * t.finalGlowOvershootScale);
            Sequence::Create()
                .Append(Tw::Scale(g->transform(), baseGlowScale * (t.revealGlowScale + 0.5f * t.stepGlowScaleBoost),
                                  0.25f * R)
                            .SetEase(Ease::OutQuad))
                .Append(Tw::Scale(g->transform(), baseGlowScale, 0.75f * R).SetEase(Ease::OutBack))
                .SetTarget(g->gameObject());
            KillGraphic(g);
            Tw::Tint(*g, baseGlowColor, R).SetEase(Ease::OutQuad);
        }
    }
}
