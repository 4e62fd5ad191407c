/*
 * Stretches one image between two skill icons and styles it by the levels of the skills at its
 * ends. RefreshVisualState picks the colour and thickness, then calls ForceUpdatePosition, which
 * measures both icons in the space of the bar's parent and lays the bar out there. Enabling the
 * component hides the image and starts a routine that places it once layout has run.
 */
#include "progression/SkillDependencyLine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "progression/PassiveSkill.h"
#include "progression/SkillTreeManager.h"

namespace {

// A point of a widget's box in another widget's local space.
engine::Vector2 InSpace(const engine::UiAffine& toLocal, const engine::RectTransform& r, engine::Vector2 p) {
    return toLocal.Apply(r.LocalToCanvasSpace(p));
}

// Half the shorter side of the icon as seen in the parent's space.
float LocalRadius(const engine::UiAffine& toLocal, const engine::RectTransform& icon) {
    // The corners are converted before measuring, so scale between the two spaces counts: an 80 by
    // 60 icon seen at half size measures 40 by 30 and gives 15.
    engine::Rect b = icon.rect();
    engine::Vector2 bl = InSpace(toLocal, icon, {b.x, b.y});
    engine::Vector2 tl = InSpace(toLocal, icon, {b.x, b.y + b.height});
    engine::Vector2 tr = InSpace(toLocal, icon, {b.x + b.width, b.y + b.height});
    return 0.5f * std::min((tl - bl).Magnitude(), (tr - tl).Magnitude());
}

}  // namespace

void SkillDependencyLine::OnCloned(const engine::CloneMap& map) {
    lineImage = map.Map(lineImage);
    // The cached parent was found through the source's bar; clearing it makes ForceUpdatePosition
    // look it up again from the mapped image.
    parentRect_.reset();
}

void SkillDependencyLine::RefreshVisualState() {
    if (!manager || !fromSkill || !toSkill || !lineImage) return;
    const int fromLevel = manager->GetSkillLevel(fromSkill);
    const int toLevel = manager->GetSkillLevel(toSkill);
    engine::Color color = baseColor;
    float thickness = baseThickness;
    // Needs both ends at their caps and is tested first, so the maxed look wins over the active
    // one.
    if (fromLevel >= fromSkill->maxLevel && toLevel >= toSkill->maxLevel) {
        color = maxedColor;
        thickness = maxedThickness;
    } else if (fromLevel >= fromSkill->maxLevel && manager->CanUnlockOrUpgrade(toSkill)) {
        color = activeColor;
        thickness = activeThickness;
    }
    lineImage->color = color;
    // Has to be stored before the placing call, which uses it as the bar's height.
    lineThickness = thickness;
    ForceUpdatePosition();
}

void SkillDependencyLine::ForceUpdatePosition() {
    engine::RectTransform* bar = lineImage ? engine::RectTransform::Of(lineImage->gameObject()) : nullptr;
    if (!parentRect_ && bar) parentRect_ = bar->parentRect();
    if (!parentRect_) return;
    if (!fromSkillIcon || !toSkillIcon || !lineImage || !gameObject()->activeInHierarchy()) {
        if (lineImage) lineImage->SetEnabled(false);
        return;
    }
    engine::UiAffine toLocal;
    // A parent matrix without an inverse, as at zero scale, leaves the bar as it was.
    if (!parentRect_->ComputeCanvasMatrix().Invert(toLocal)) return;
    const engine::Vector2 a = InSpace(toLocal, *fromSkillIcon, fromSkillIcon->rect().center());
    const engine::Vector2 b = InSpace(toLocal, *toSkillIcon, toSkillIcon->rect().center());
    const float d = (b - a).Magnitude();
    if (d < 0.001f) {
        if (autoHideWhenTooShort) lineImage->SetEnabled(false);
        return;
    }
    const engine::Vector2 dir = (b - a) * (1.0f / d);
    // Each end moves inward by radius plus padding. With centres 100 apart, radii of 20 and
    // padding 6, the bar runs from 26 to 74: length 48, middle at 50.
    const engine::Vector2 start = a + dir * (LocalRadius(toLocal, *fromSkillIcon) + edgePadding);
    const engine::Vector2 end = b - dir * (LocalRadius(toLocal, *toSkillIcon) + edgePadding);
    const float length = (end - start).Magnitude();
    if (length <= 0) {
        if (autoHideWhenTooShort) lineImage->SetEnabled(false);
        return;
    }
    lineImage->SetEnabled(true);
    // Anchored at the parent's pivot, so the anchored position is the local point.
    bar->anchorMin = bar->anchorMax = parentRect_->pivot;
    bar->pivot = {0.5f, 0.5f};
    bar->anchoredPosition = (start + end) * 0.5f;
    bar->sizeDelta = {length, lineThickness};
    bar->gameObject()->transform().SetLocalRotationZ(std::atan2(dir.y, dir.x) * engine::Mathf::Rad2Deg);
}

void SkillDependencyLine::OnEnable() {
    if (lineImage) lineImage->SetEnabled(false);
    StartRoutine(PlaceAfterLayout());
}

engine::Routine SkillDependencyLine::PlaceAfterLayout() {
    // Icon positions are read after a frame and a forced canvas update, so the bar is not placed
    // from a layout still pending.
    co_await engine::NextFrame{};
    engine::Canvas::ForceUpdateCanvases();
    co_await engine::WaitForEndOfFrame{};
    ForceUpdatePosition();
}
