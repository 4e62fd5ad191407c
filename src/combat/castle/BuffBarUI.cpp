/*
 * Keeps one icon per running buff in the map `active` and makes the row's spacing, scale and
 * visibility follow that map. Thorns and the regeneration debuff arrive through two LifeManager
 * events, the attack-speed buff through ShowAttackSpeed with a timer routine. New icons go through
 * GetOrCreate and leave through Hide; both then adjust the spacing and refresh visibility. The
 * life manager has to be set before OnEnable, because that is where the bar subscribes. When no
 * debuff picture is named, the bar paints one pixel by pixel and registers it under a fixed name.
 */
#include "combat/castle/BuffBarUI.h"

#include <algorithm>
#include <cmath>

#include "combat/castle/BuffIconUI.h"
#include "combat/castle/LifeManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/data/TextFormat.h"
#include "engine/math/Mathf.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/Texture.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace {

// Hard-edged pixel shapes for the drawn debuff icon; writes outside the texture are dropped.
void FillDisc(engine::Texture& t, int cx, int cy, int radius, engine::Color c) {
    // Squared distances are compared, so no square root is needed. Centre 32 with radius 28 covers
    // pixels 4 to 60 on each axis.
    const int outer = radius * radius;
    for (int y = std::max(0, cy - radius); y <= std::min(t.height() - 1, cy + radius); ++y)
        for (int x = std::max(0, cx - radius); x <= std::min(t.width() - 1, cx + radius); ++x) {
            const int dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy <= outer) t.SetPixel(x, y, c);
        }
}

void FillRing(engine::Texture& t, int cx, int cy, int radius, int thickness, engine::Color c) {
    // A thickness above the radius gives an inner bound of 0 and so a full disc. Radius 28 with
    // thickness 2 keeps squared distances from 676 to 784.
    const int inner = std::max(0, radius - thickness);
    const int outer = radius * radius;
    for (int y = std::max(0, cy - radius); y <= std::min(t.height() - 1, cy + radius); ++y)
        for (int x = std::max(0, cx - radius); x <= std::min(t.width() - 1, cx + radius); ++x) {
            const int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
            if (d2 >= inner * inner && d2 <= outer) t.SetPixel(x, y, c);
        }
}

// Inclusive on both ends.
void FillBox(engine::Texture& t, int x0, int x1, int y0, int y1, engine::Color c) {
    for (int y = std::max(0, y0); y <= std::min(t.height() - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(t.width() - 1, x1); ++x) t.SetPixel(x, y, c);
}

// Every pixel within `thickness` of the segment a-b.
void DrawSegment(engine::Texture& t, float ax, float ay, float bx, float by, float thickness, engine::Color c) {
    const float ex = bx - ax, ey = by - ay;
    const float len2 = ex * ex + ey * ey;
    // Skips segments of almost no length, which also keeps the division by `len2` below away from
    // zero.
    if (std::sqrt(len2) < 0.01f) return;
    // The scan covers just the segment's bounding box grown by the thickness and cut to the
    // texture. For 15,49 to 49,15 with thickness 6 that is 9 to 55 on both axes.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - thickness)));
    const int x1 = std::min(t.width() - 1, static_cast<int>(std::ceil(std::max(ax, bx) + thickness)));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - thickness)));
    const int y1 = std::min(t.height() - 1, static_cast<int>(std::ceil(std::max(ay, by) + thickness)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) - ax, py = static_cast<float>(y) - ay;
            // Position of the pixel's projection along the segment, 0 at a and 1 at b. The clamp
            // measures pixels past an end to that end point, which rounds the caps.
            const float along = std::clamp((px * ex + py * ey) / len2, 0.0f, 1.0f);
            const float dx = px - ex * along, dy = py - ey * along;
            // The thickness counts to each side of the line, so 6 draws a stroke about 12 pixels
            // wide.
            if (dx * dx + dy * dy <= thickness * thickness) t.SetPixel(x, y, c);
        }
}

// A dark disc with a pale rim, a green plus struck through in red: regeneration cut.
std::shared_ptr<engine::Texture> DrawLifeRegenDebuffTexture() {
    auto tex = engine::Texture::Create(64, 64, engine::Color::Clear());
    tex->name = BuffBarUI::GeneratedLifeRegenDebuffName;
    tex->filterMode = engine::FilterMode::Bilinear;  // edges always clamp in this engine
    const engine::Color rim{0.66f, 0.78f, 0.82f, 1};
    const engine::Color plus{0.24f, 0.82f, 0.46f, 1};
    // The shapes are layered in call order: disc, rim, plus, then the strike. Moving a call
    // changes which shape lies on top.
    FillDisc(*tex, 32, 32, 28, engine::Color{0.09f, 0.12f, 0.14f, 0.96f});
    FillRing(*tex, 32, 32, 28, 2, rim);
    // Both ends are inclusive, so each arm of the plus is 28 pixels long and 8 wide.
    FillBox(*tex, 28, 35, 18, 45, plus);
    FillBox(*tex, 18, 45, 28, 35, plus);
    DrawSegment(*tex, 15, 49, 49, 15, 6, engine::Color{0.91f, 0.23f, 0.18f, 1});
    // A thin pale line along the middle of the red strike, one pixel longer at each end.
    DrawSegment(*tex, 14, 50, 50, 14, 2, rim);
    tex->Apply();
    return tex;
}
}  // namespace

std::string BuffBarUI::AttackSpeedText(float percentAs01) {
    // Halves go to the even neighbour: 0.125 is 12.5 and gives "+12%", while 0.375 is 37.5 and
    // gives "+38%".
    const auto n = static_cast<int64_t>(engine::Mathf::RoundHalfToEven(static_cast<double>(percentAs01) * 100.0));
    std::string text = "+";
    text += engine::text::FormatInt(n);
    text += '%';
    return text;
}

void BuffBarUI::Awake() {
    // A bar that fails to claim the instance skips the whole setup.
    if (!ClaimInstance()) return;
    if (!content) content = gameObject();
    if (!panelCanvasGroup) panelCanvasGroup = GetComponent<engine::PanelGroup>();
    // Reads the layout's own spacing before anything widens it; RefreshVisibility then hides the
    // row while it has no icons.
    EnsureLayout();
    RefreshVisibility();
}

void BuffBarUI::OnEnable() {
    if (!lifeManager) {
        RefreshVisibility();
        return;
    }
    // The Active checks keep a second OnEnable from subscribing twice, which would run each
    // handler twice per change.
    if (!thornsSub_.Active())
        thornsSub_ = lifeManager->OnThornsStacksChanged.Subscribe([this](int c, int m) { HandleThornsChanged(c, m); });
    if (!debuffSub_.Active())
        debuffSub_ = lifeManager->OnEternalBossLifeRegenDebuffChanged.Subscribe(
            [this](float f) { HandleLifeRegenDebuffChanged(f); });
    // The events were not heard while the bar was disabled, so the current values are read once to
    // create, update or remove the two icons.
    HandleThornsChanged(lifeManager->GetCurrentThornsStacks(), lifeManager->GetMaxThornsStacks());
    HandleLifeRegenDebuffChanged(lifeManager->GetEternalBossLifeRegenDebuff01());
}

void BuffBarUI::OnDisable() {
    thornsSub_.Reset();
    debuffSub_.Reset();
}

void BuffBarUI::OnDestroy() {
    ReleaseInstance();
    ReleaseGeneratedSprite();
}

void BuffBarUI::OnCloned(const engine::CloneMap& map) {
    content = map.Map(content);
    panelCanvasGroup = map.Map(panelCanvasGroup);
    contentLayout = map.Map(contentLayout);
    contentRect = map.Map(contentRect);
    // These entries belong to the source bar. If they were kept, Hide on the copy would destroy
    // the source's icons.
    active.clear();
    // A copy draws its own picture, so neither releases the other's.
    generatedLifeRegenDebuffSprite.reset();
    generatedLifeRegenDebuffTexture.reset();
    // The source's handlers capture the source bar. With empty subscriptions, the copy's next
    // OnEnable subscribes handlers of its own.
    thornsSub_ = {};
    debuffSub_ = {};
}

float BuffBarUI::CurrentIconScaleMultiplier() const {
    // A configured multiplier below 1 counts as 1, so expanding cannot shrink the icons.
    return expanded ? std::max(1.0f, expandedIconScaleMultiplier) : 1.0f;
}

BuffIconUI* BuffBarUI::IconOf(BuffId id) const {
    // Null means either no entry or an entry whose icon is gone; GetOrCreate builds a new icon in
    // both cases.
    auto it = active.find(id);
    return it == active.end() ? nullptr : it->second.get();
}

std::string BuffBarUI::ResolveLifeRegenDebuffSprite() {
    if (!lifeRegenDebuffSprite.empty()) return lifeRegenDebuffSprite;
    // Drawn once and kept for later calls. The texture comes first because the sprite is built on
    // it.
    if (!generatedLifeRegenDebuffSprite) {
        generatedLifeRegenDebuffTexture = DrawLifeRegenDebuffTexture();
        generatedLifeRegenDebuffSprite = engine::Sprite::Create(generatedLifeRegenDebuffTexture, {0.5f, 0.5f}, 100.0f,
                                                                GeneratedLifeRegenDebuffName);
    }
    // Images name their sprite; keep the name pointing at this bar's picture (an engine reset clears it).
    if (engine::SpriteRegistry::Get(GeneratedLifeRegenDebuffName) != generatedLifeRegenDebuffSprite)
        engine::SpriteRegistry::Register(GeneratedLifeRegenDebuffName, generatedLifeRegenDebuffSprite);
    return GeneratedLifeRegenDebuffName;
}

void BuffBarUI::ReleaseGeneratedSprite() {
    // The name is shared by all bars, so it is cleared only while it still points at this bar's
    // sprite. Otherwise one bar's end would take away the picture another has registered.
    if (generatedLifeRegenDebuffSprite &&
        engine::SpriteRegistry::Get(GeneratedLifeRegenDebuffName) == generatedLifeRegenDebuffSprite)
        engine::SpriteRegistry::Register(GeneratedLifeRegenDebuffName, nullptr);  // the registry has no removal
    generatedLifeRegenDebuffSprite.reset();
    generatedLifeRegenDebuffTexture.reset();
}

BuffIconUI* BuffBarUI::GetOrCreate(BuffId id, const std::string& sprite) {
    // An existing icon comes back unchanged, and the sprite argument is then ignored.
    if (BuffIconUI* existing = IconOf(id)) return existing;
    if (!iconPrefab || !content) return nullptr;
    engine::GameObject* copy = engine::Instantiate(iconPrefab.get(), &content->transform(), false);
    auto* icon = copy ? copy->GetComponent<BuffIconUI>() : nullptr;
    if (!icon) return nullptr;
    icon->SetIcon(sprite);
    // No animation here: an icon that joins an enlarged row appears at the enlarged size at once.
    icon->SetScaleMultiplier(CurrentIconScaleMultiplier(), false, 0);
    icon->SetFill01(0);
    // Has to be stored before the next two calls, as both read `active`. With the map still empty,
    // RefreshVisibility would collapse and hide the row.
    active[id] = icon;
    ApplySpacing();
    RefreshVisibility();
    return icon;
}

void BuffBarUI::Hide(BuffId id) {
    auto it = active.find(id);
    if (it == active.end()) return;
    if (it->second) engine::Destroy(it->second->gameObject());
    active.erase(it);
    // Losing the last icon collapses the row, so the next buff starts at normal size. SetExpanded
    // applies the spacing itself, hence the else.
    if (active.empty()) SetExpanded(false, false);
    else ApplySpacing();
    RefreshVisibility();
}

void BuffBarUI::RefreshVisibility() {
    if (!panelCanvasGroup) return;
    const bool any = !active.empty();
    if (!any) SetExpanded(false, false);
    // Hidden through the panel group, not by deactivating the object, since OnDisable would drop
    // the subscriptions that bring the next icon.
    panelCanvasGroup->alpha = any ? 1.0f : 0.0f;
    panelCanvasGroup->interactable = any;
    panelCanvasGroup->blocksRaycasts = any;
}

void BuffBarUI::HandleThornsChanged(int cur, int /*max*/) {
    // Zero stacks remove the icon; a later gain creates a new one.
    if (cur < 1) {
        Hide(BuffId::Thorns);
        return;
    }
    if (BuffIconUI* icon = GetOrCreate(BuffId::Thorns, thornsSprite)) {
        icon->SetStacks(cur);
        icon->SetFill01(0);
        icon->PlayPulse();
    }
}

void BuffBarUI::HandleLifeRegenDebuffChanged(float debuffAs01) {
    if (debuffAs01 <= 0.0f) HideLifeRegenDebuff();
    else ShowLifeRegenDebuff(debuffAs01);
}

void BuffBarUI::ShowLifeRegenDebuff(float debuffAs01) {
    // Looked up first so that the sprite is resolved, and perhaps drawn, only when an icon has to
    // be made.
    BuffIconUI* icon = IconOf(BuffId::LifeRegenDebuff);
    if (!icon) icon = GetOrCreate(BuffId::LifeRegenDebuff, ResolveLifeRegenDebuffSprite());
    if (!icon) return;
    // The life manager's percentage wins; the argument counts only when there is no manager.
    const float percent = lifeManager ? lifeManager->GetEternalBossLifeRegenDebuffPercent()
                                      : engine::Mathf::Clamp01(debuffAs01) * 100.0f;
    // Rounds up, so a small debuff still shows 1. The small subtraction absorbs float noise:
    // 12.00001 shows 12 and not 13, while 25.2 shows 26.
    icon->SetStacks(static_cast<int>(std::ceil(percent - 1e-4f)));
    icon->SetFill01(0);
    icon->PlayPulse();
}

void BuffBarUI::ShowAttackSpeed(float durationSeconds, float percentAs01) {
    BuffIconUI* icon = GetOrCreate(BuffId::AttackSpeed, attackSpeedSprite);
    if (!icon) return;
    icon->SetSmallText(AttackSpeedText(percentAs01));
    icon->PlayPulse();
    // A new cast replaces the running timer. Two timers would both write the fill, and the older
    // one would hide the icon too early.
    StopRoutine(atkSpeedTimerRoutine);
    if (isActiveAndEnabled()) atkSpeedTimerRoutine = StartRoutine(AttackSpeedTimer(durationSeconds));
}

engine::Routine BuffBarUI::AttackSpeedTimer(float durationSeconds) {
    float t = durationSeconds;
    // The icon is looked up again each frame because it may be removed between frames. A duration
    // of zero or less skips the loop, so the division below is not reached and the icon is hidden
    // at once.
    while (IconOf(BuffId::AttackSpeed) && t > 0) {
        // The share of time left: 3 seconds remaining of 4 gives a fill of 0.75.
        IconOf(BuffId::AttackSpeed)->SetFill01(t / durationSeconds);
        t -= engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    Hide(BuffId::AttackSpeed);
    atkSpeedTimerRoutine = {};
}

void BuffBarUI::SetExpanded(bool value, bool animate) {
    // Only animated calls are skipped when nothing changes. Unanimated ones go on, so Hide and
    // RefreshVisibility can force the scale and spacing back.
    if (animate && value == expanded) return;
    expanded = value;
    const float scale = value ? std::max(1.0f, expandedIconScaleMultiplier) : 1.0f;
    for (auto& [id, icon] : active)
        if (icon) icon->SetScaleMultiplier(scale, animate, scaleTweenDuration);
    // The gaps take their final width at once, even while the icons are still tweening.
    ApplySpacing();
}

void BuffBarUI::EnsureLayout() {
    if (!content) content = gameObject();
    if (!contentRect) contentRect = engine::RectTransform::Of(content.get());
    if (!contentLayout) contentLayout = content->GetComponent<engine::HorizontalLayoutGroup>();
    // Taken only once, because ApplySpacing overwrites this same field. Reading it again while
    // enlarged would add the growth on top of itself.
    if (contentLayout && !collapsedSpacingTaken_) {
        collapsedSpacing = contentLayout->spacing;
        collapsedSpacingTaken_ = true;
    }
}

float BuffBarUI::IconWidth() const {
    const engine::RectTransform* rect = nullptr;
    // Measures the first live icon that has a rect, then falls back to the prefab, then to 0.
    for (const auto& [id, icon] : active)
        if (icon && (rect = engine::RectTransform::Of(icon->gameObject()))) break;
    if (!rect && iconPrefab) rect = engine::RectTransform::Of(iconPrefab.get());
    if (!rect) return 0;
    const float width = rect->rect().width;
    // A rect without a computed width falls back to its configured size.
    return width > 0 ? width : std::max(0.0f, std::abs(rect->sizeDelta.x));
}

void BuffBarUI::ApplySpacing() {
    EnsureLayout();
    if (!contentLayout) return;
    // With icons 48 wide, a collapsed gap of 8 and a multiplier of 3, the gap becomes 48 * 2 + 8 =
    // 104; collapsed, the first term is 0 and the gap is 8 again.
    contentLayout->spacing = IconWidth() * std::max(0.0f, CurrentIconScaleMultiplier() - 1.0f) + collapsedSpacing;
    if (contentRect) engine::UiLayout::ForceRebuildLayoutImmediate(contentRect.get());
}

void BuffBarUI::OnPointerClick(engine::PointerEventData&) {
    if (!active.empty()) SetExpanded(!expanded, true);
}
