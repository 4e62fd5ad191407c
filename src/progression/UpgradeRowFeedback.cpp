/*
 * Shows a purchase on its row in two independent parts that Play starts together. The border is
 * driven by a routine that moves borderAlpha towards a target and ends itself once it has faded
 * out, while the wisps are moved by Update for as long as their objects are active. Play first
 * finds or makes the child objects, because the other methods use borderRoot, wispRoot and the
 * segment lists without creating them. Wisps come from a pool in which an inactive object means
 * free, so activating and deactivating is all the bookkeeping it needs. Times are unscaled, so the
 * effect also runs while game time is slowed or stopped.
 */
#include "progression/UpgradeRowFeedback.h"

#include <algorithm>
#include <cmath>

#include "app/perf/PerformanceRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/LayerMask.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

namespace {

// Looks the child up by name first, so the repeated calls from Play reuse the same objects instead
// of stacking new ones. An existing child that has no RectTransform gets one.
engine::RectTransform* FindOrCreateChild(engine::Transform& parent, const char* name) {
    if (engine::Transform* existing = parent.Find(name)) {
        auto* rect = engine::RectTransform::Of(existing->gameObject());
        return rect ? rect : existing->gameObject()->AddComponent<engine::RectTransform>();
    }
    auto* go = engine::GameObject::Create(name, &parent);
    go->SetLayer(engine::LayerMask::NameToLayer("UI"));
    return go->AddComponent<engine::RectTransform>();
}

// Never a touch target: neither the graphic nor anything under the group.
void MakeNonBlocking(engine::GameObject* go) {
    if (auto* g = go->GetComponent<engine::Graphic>()) g->raycastTarget = false;
    auto* group = go->GetComponent<engine::PanelGroup>();
    if (!group) group = go->AddComponent<engine::PanelGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;
}

// Leaves the image fully transparent, also when it already existed. Whoever calls this must set
// the colour afterwards: ApplyBorderAlpha does so for the lines, Update for the wisps.
engine::Image* PlainImage(engine::GameObject* go) {
    auto* image = go->GetComponent<engine::Image>();
    if (!image) image = go->AddComponent<engine::Image>();
    image->spriteName.clear();
    image->raycastTarget = false;
    image->color.a = 0;
    return image;
}

}  // namespace

// One more wisp for each power of ten: 1 level gives 2, 10 and 50 give 3, 100 gives 4, and 1000
// would give 5 but is capped at 4. Zero or negative levels count as 1, which keeps the logarithm
// defined. The inner max keeps the clamp's bounds in order if the maximum is set below the
// minimum.
int UpgradeRowFeedback::WispCountFor(int purchasedLevels) const {
    int count = minWispsPerBurst + static_cast<int>(std::floor(std::log10(std::max(1, purchasedLevels))));
    return std::clamp(count, minWispsPerBurst, std::max(minWispsPerBurst, maxWispsPerBurst));
}

int UpgradeRowFeedback::FlyingWisps() const {
    int n = 0;
    for (const Wisp& w : wispPool)
        if (w.rect && w.rect->gameObject()->activeSelf()) ++n;
    return n;
}

void UpgradeRowFeedback::Play(int purchasedLevels) {
    if (!isActiveAndEnabled()) return;
    EnsureVisuals();
    // EnsureVisuals has just set the lines' alpha to 0. Without this a purchase made while the
    // border glows would make it blink.
    ApplyBorderAlpha();
    float now = engine::Time::unscaledTime();
    // A running routine reads this time again each frame, so another purchase just prolongs the
    // glow and needs no second routine.
    borderActiveUntil = now + borderHoldTime;
    if (!borderRoutine) borderRoutine = StartRoutine(AnimateBorder());
    // The cooldown limits bursts during fast buying: with 0.095 s, a purchase 0.05 s after a burst
    // extends the border but sends up no wisps.
    if (PerformanceRuntime::ActiveProfile().allowUpgradeFeedbackWisps && now >= nextBurstTime) {
        nextBurstTime = now + wispBurstCooldown;
        SpawnWisps(purchasedLevels);
    }
}

void UpgradeRowFeedback::EnsureVisuals() {
    engine::Transform& row = transform();
    borderRoot = FindOrCreateChild(row, BorderRootName);
    borderRoot->StretchToParent();
    borderRoot->pivot = {0.5f, 0.5f};
    MakeNonBlocking(borderRoot->gameObject());
    legacyBorderImage = borderRoot->gameObject()->GetComponent<engine::Image>();
    legacyBorderOutline = borderRoot->gameObject()->GetComponent<engine::Outline>();
    if (legacyBorderImage) {
        legacyBorderImage->SetEnabled(false);
        legacyBorderImage->raycastTarget = false;
    }
    if (legacyBorderOutline) legacyBorderOutline->SetEnabled(false);
    borderRoot->gameObject()->transform().SetAsLastSibling();

    // Rebuilt on each Play, so the lists must be emptied or they would grow by four entries a
    // time.
    borderSegments.clear();
    borderGlowSegments.clear();
    for (const char* name : {"Top", "Bottom", "Left", "Right"}) borderSegments.push_back(FindOrCreateLine(name, false));
    for (const char* name : {"TopGlow", "BottomGlow", "LeftGlow", "RightGlow"})
        borderGlowSegments.push_back(FindOrCreateLine(name, true));

    wispRoot = FindOrCreateChild(row, WispRootName);
    wispRoot->StretchToParent();
    wispRoot->pivot = {0.5f, 0.5f};
    MakeNonBlocking(wispRoot->gameObject());
    wispRoot->gameObject()->ForEachInSubtree([](engine::GameObject* g) {
        if (auto* graphic = g->GetComponent<engine::Graphic>()) graphic->raycastTarget = false;
    });
    wispRoot->gameObject()->transform().SetAsLastSibling();
}

engine::Image* UpgradeRowFeedback::FindOrCreateLine(const char* name, bool glow) {
    engine::RectTransform* r = FindOrCreateChild(borderRoot->gameObject()->transform(), name);
    std::string_view n(name);
    float i = borderInset;
    float t = glow ? borderGlowThickness : borderThickness;
    if (n.starts_with("Top")) {
        r->anchorMin = {0, 1}, r->anchorMax = {1, 1}, r->pivot = {0.5f, 1};
        r->anchoredPosition = {0, -i}, r->sizeDelta = {-2 * i, t};
    } else if (n.starts_with("Bottom")) {
        r->anchorMin = {0, 0}, r->anchorMax = {1, 0}, r->pivot = {0.5f, 0};
        r->anchoredPosition = {0, i}, r->sizeDelta = {-2 * i, t};
    } else if (n.starts_with("Left")) {
        r->anchorMin = {0, 0}, r->anchorMax = {0, 1}, r->pivot = {0, 0.5f};
        r->anchoredPosition = {i, 0}, r->sizeDelta = {t, -2 * i};
    } else {
        r->anchorMin = {1, 0}, r->anchorMax = {1, 1}, r->pivot = {1, 0.5f};
        r->anchoredPosition = {-i, 0}, r->sizeDelta = {t, -2 * i};
    }
    // Glow behind the plain lines.
    if (glow)
        r->gameObject()->transform().SetAsFirstSibling();
    else
        r->gameObject()->transform().SetAsLastSibling();
    engine::Image* image = PlainImage(r->gameObject());
    return image;
}

void UpgradeRowFeedback::ApplyBorderAlpha() {
    engine::Color plain = borderColor, glow = borderColor;
    plain.a = borderAlpha;
    glow.a = borderAlpha * 0.34f;
    for (auto& s : borderSegments)
        if (s) s->color = plain;
    for (auto& s : borderGlowSegments)
        if (s) s->color = glow;
}

// The hold time counts from the purchase and includes the fade-in. At 1.8 per second the alpha
// reaches about 0.43 of its 0.44 peak in the 0.24 s of a single purchase, then falls at the same
// speed.
engine::Routine UpgradeRowFeedback::AnimateBorder() {
    while (true) {
        float now = engine::Time::unscaledTime();
        if (now >= borderActiveUntil && borderAlpha <= 0) break;
        float target = now < borderActiveUntil ? borderMaxAlpha : 0.0f;
        float step = borderFadeSpeed * engine::Time::unscaledDeltaTime();
        // The last, shorter step lands exactly on the target; otherwise the alpha would swing
        // around the peak while the border is held.
        if (std::fabs(target - borderAlpha) <= step)
            borderAlpha = target;
        else
            borderAlpha += target > borderAlpha ? step : -step;
        ApplyBorderAlpha();
        co_await engine::NextFrame{};
    }
    // An empty handle is how the next Play knows it has to start a new routine.
    borderRoutine.reset();
}

// Returns a resting wisp, or adds one to the pool when all are flying. The reference points into
// the vector, so it is good only until the next call that may grow the pool. The wisp comes back
// inactive, and the caller must activate it before asking for another or it would get the same one
// again.
UpgradeRowFeedback::Wisp& UpgradeRowFeedback::TakeWisp() {
    for (Wisp& w : wispPool)
        if (w.rect && !w.rect->gameObject()->activeSelf()) return w;
    Wisp w;
    auto* go = engine::GameObject::Create(WispName, &wispRoot->gameObject()->transform());
    go->SetLayer(engine::LayerMask::NameToLayer("UI"));
    w.rect = go->AddComponent<engine::RectTransform>();
    w.rect->sizeDelta = {wispGlowSize, wispGlowSize};
    auto part = [&](const char* name, float size) {
        auto* child = engine::GameObject::Create(name, &go->transform());
        child->SetLayer(go->layer());
        auto* r = child->AddComponent<engine::RectTransform>();
        r->sizeDelta = {size, size};
        return PlainImage(child);
    };
    w.glow = part("Glow", wispGlowSize);
    w.core = part("Core", wispCoreSize);
    go->SetActive(false);
    wispPool.push_back(w);
    return wispPool.back();
}

void UpgradeRowFeedback::SpawnWisps(int purchasedLevels) {
    int count = WispCountFor(purchasedLevels);
    auto* rowRect = engine::RectTransform::Of(gameObject());
    float width = rowRect ? rowRect->rect().width : 0;
    // Half the width of the starting strip: a row 100 wide gives 42 to either side of the centre.
    // The floor of 18 also covers a row whose width is still 0.
    float spread = std::max(18.0f, width * 0.42f);
    for (int i = 0; i < count; ++i) {
        Wisp& w = TakeWisp();
        w.start = {engine::Random::Range(-spread, spread), engine::Random::Range(-3.0f, 3.0f)};
        float rise = engine::Random::Range(0.72f, 1.18f) * wispTravel;
        float drift = engine::Random::Range(-wispDrift, wispDrift);
        w.end = {w.start.x + drift, w.start.y + rise};
        w.elapsed = 0;
        w.duration = engine::Random::Range(0.86f, 1.16f) * wispLifetime;
        w.rect->anchoredPosition = w.start;
        w.rect->gameObject()->transform().SetLocalScale({1, 1, 1});
        w.rect->gameObject()->SetActive(true);
    }
}

// Wisp flights; nothing to do while none flies.
void UpgradeRowFeedback::Update() {
    float dt = engine::Time::unscaledDeltaTime();
    for (Wisp& w : wispPool) {
        if (!w.rect || !w.rect->gameObject()->activeSelf()) continue;
        // Tested before the time advances, so a finished wisp is drawn once at its end, fully
        // transparent, and rests a frame later. It also keeps a duration of 0 away from the
        // division below.
        if (w.elapsed >= w.duration) {
            w.rect->gameObject()->SetActive(false);
            continue;
        }
        w.elapsed += dt;
        float t = std::clamp(w.elapsed / w.duration, 0.0f, 1.0f);
        // Fast at first, then slowing: at half the time the wisp has covered 0.75 of its way.
        float ease = 1 - (1 - t) * (1 - t);
        w.rect->anchoredPosition = w.start + (w.end - w.start) * ease;
        float scale = 0.9f + 0.26f * std::clamp(std::sin(3.14159265f * t), 0.0f, 1.0f);
        w.rect->gameObject()->transform().SetLocalScale({scale, scale, 1});
        // Brightness climbs during the first 18 percent of the flight and then falls evenly to 0.
        // At t = 0.59 it is 0.5, which gives the halo an alpha of 0.13 and the core 0.39.
        float e = t < 0.18f ? t / 0.18f : 1 - (t - 0.18f) / 0.82f;
        e = std::clamp(e, 0.0f, 1.0f);
        engine::Color halo = wispColor, core = wispColor;
        halo.a = e * 0.26f;
        core.a = e * 0.78f;
        if (w.glow) w.glow->color = halo;
        if (w.core) w.core->color = core;
    }
}

// Clears the effect at once, so a row that is shown again has no half-faded border or halted
// wisps. The emptied handle lets the next Play start its routine afresh.
void UpgradeRowFeedback::OnDisable() {
    borderRoutine.reset();
    borderAlpha = 0;
    ApplyBorderAlpha();
    for (Wisp& w : wispPool)
        if (w.rect) w.rect->gameObject()->SetActive(false);
}
