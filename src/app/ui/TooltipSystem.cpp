/*
 * Shows one shared tooltip box near an anchor, keeps it inside the safe area, and hides it after a
 * delay or on a tap. The short Show forms and the click trigger funnel into the long Show, which
 * lays out the text, positions the box from the resulting size, makes the group visible and starts
 * the hide routine. The group's alpha doubles as the visibility state that TryUpdate and Update
 * test. At most one hide routine is tracked, and it must be stopped before another starts or
 * before the tooltip is hidden early.
 */
#include "app/ui/TooltipSystem.h"

#include <algorithm>
#include <cctype>

#include "app/data/TextTrim.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/TextFormat.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiLayout.h"

namespace {
constexpr float MinTextWidth = 80;
constexpr float ShortFormFade = 0.5f;

using MyGame::text::IsBlank;
}  // namespace

void TooltipSystem::Awake() {
    if (!ClaimInstance()) return;  // a second tooltip destroyed itself
    SetUpTopLayer();
    if (!canvasGroup) canvasGroup = gameObject()->GetComponent<engine::PanelGroup>();
    if (auto* group = canvasGroup.get()) {
        group->alpha = 0;
        // The tooltip takes no pointer input, so it cannot block the control it covers.
        group->blocksRaycasts = false;
        group->interactable = false;
    }
}

void TooltipSystem::OnDestroy() { ReleaseInstance(); }

void TooltipSystem::SetUpTopLayer() {
    auto* canvas = gameObject()->GetComponent<engine::Canvas>();
    if (!canvas) canvas = gameObject()->AddComponent<engine::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = topSortingOrder;
}

void TooltipSystem::Show(const std::string& text, engine::Transform* anchor) {
    // The final 0 means no width override, so maxTooltipTextWidth applies.
    Show(text, anchor, defaultDuration, defaultBackgroundColor, defaultTextColor, ShortFormFade, {}, true, 0);
}

void TooltipSystem::Show(const std::string& text, engine::Transform* anchor, float durationVisible, bool dismissOnInput) {
    Show(text, anchor, durationVisible, defaultBackgroundColor, defaultTextColor, ShortFormFade, {}, dismissOnInput, 0);
}

void TooltipSystem::Show(const std::string& text, engine::Transform* anchor, engine::Vector2 offset, bool dismissOnInput) {
    Show(text, anchor, defaultDuration, defaultBackgroundColor, defaultTextColor, ShortFormFade, offset, dismissOnInput, 0);
}

void TooltipSystem::Show(const std::string& text, engine::Transform* anchor, float durationVisible, engine::Color bgColor,
                         engine::Color txtColor, float fadeDuration, engine::Vector2 offset, bool dismissOnInput,
                         float maxTextWidthOverride) {
    SetUpTopLayer();
    transform().SetAsLastSibling();
    if (auto* box = background.get()) box->transform().SetAsLastSibling();
    // The label is moved after the box so that, where they share a parent, it comes later in the
    // order and the background does not cover it.
    if (auto* label = tooltipText.get()) label->transform().SetAsLastSibling();
    currentAnchor_ = anchor ? anchor->gameObject() : nullptr;
    currentOffset_ = offset;
    if (auto* box = background.get()) box->color = bgColor;
    if (auto* label = tooltipText.get()) label->color = txtColor;
    // Must precede PositionAtAnchor, which reads the box size set here to keep the edges on
    // screen.
    LayOutText(text, maxTextWidthOverride);
    PositionAtAnchor();
    if (auto* group = canvasGroup.get()) {
        group->alpha = 1;
        group->blocksRaycasts = false;
        group->interactable = false;
    }
    hideOnInput_ = dismissOnInput;
    // Remembers the current frame so that Update ignores a press made in the same frame as the
    // call that opened the tooltip.
    ignoreInputFrame_ = engine::Time::frameCount();
    // Without this, the routine from an earlier Show would go on to fade out the new tooltip.
    StopHideTimer();
    hideRoutine_ = StartRoutine(HideAfter(durationVisible, fadeDuration));
}

// Replaces text and offset only while the tooltip is visible for the same anchor. Colours, alpha
// and the running hide timer are left alone, so repeated updates do not prolong the display. On
// false nothing has changed, and the caller can use Show instead.
bool TooltipSystem::TryUpdate(const std::string& text, engine::Transform* anchor, engine::Vector2 offset) {
    if (!IsVisible() || !anchor || !currentAnchor_ || currentAnchor_.get() != anchor->gameObject()) return false;
    SetUpTopLayer();
    transform().SetAsLastSibling();
    currentOffset_ = offset;
    LayOutText(text, 0);
    PositionAtAnchor();
    return true;
}

// A tooltip that is fading out still counts as visible until its alpha reaches 0.
bool TooltipSystem::IsVisible() const { return canvasGroup && canvasGroup->alpha > 0; }

void TooltipSystem::HideImmediate() {
    StopHideTimer();
    if (auto* group = canvasGroup.get()) group->alpha = 0;
    hideOnInput_ = false;
}

void TooltipSystem::StopHideTimer() {
    if (hideRoutine_.Running()) StopRoutine(hideRoutine_);
    hideRoutine_ = {};
}

// A positive override replaces maxWidth, and the safe area then caps the result. With maxWidth
// 400, no override, safeWidth 300 and padding 16 the answer is min(400, 268) = 268. A safeWidth of
// 100 would leave 68, which is raised to MinTextWidth, 80. A safeWidth of 0 or less skips the cap.
float TooltipSystem::AvailableTextWidth(float maxWidth, float overrideWidth, float safeWidth, float padding) {
    float available = overrideWidth > 0 ? overrideWidth : maxWidth;
    if (safeWidth > 0) available = std::min(available, safeWidth - 2 * padding);
    return std::max(MinTextWidth, available);
}

// Returns the move that brings the box back into the area, each axis on its own. A box from 950 to
// 1050 with an area ending at 984 gives -66; a box already inside gives 0.
engine::Vector2 TooltipSystem::ClampShift(engine::Vector2 boxMin, engine::Vector2 boxMax, engine::Vector2 areaMin,
                                          engine::Vector2 areaMax) {
    auto axis = [](float lo, float hi, float min, float max) {
        float shift = 0;
        if (lo < min) shift += min - lo;
        if (hi > max) shift -= hi - max;
        return shift;
    };
    return {axis(boxMin.x, boxMax.x, areaMin.x, areaMax.x), axis(boxMin.y, boxMax.y, areaMin.y, areaMax.y)};
}

void TooltipSystem::LayOutText(const std::string& text, float maxTextWidthOverride) {
    engine::Label* label = tooltipText.get();
    engine::Image* box = background.get();
    if (!label || !box) return;
    label->wordWrap = true;
    label->overflow = engine::TextOverflow::Overflow;
    label->SetText(text);
    const float safeWidth = engine::Screen::safeArea().width;
    const float available = AvailableTextWidth(maxTooltipTextWidth, maxTextWidthOverride, safeWidth, screenPadding);
    // The upper bound is at least MinTextWidth, so it cannot fall below the lower bound of 1,
    // which std::clamp requires. Short text gets a narrow box and long text wraps at the available
    // width.
    const float width = std::clamp(label->preferredWidth(), 1.0f, available);
    auto* labelRect = label->rectTransform();
    labelRect->sizeDelta = {width, labelRect->sizeDelta.y};
    // Measured only after the width is set, since the height of wrapped text depends on where its
    // lines break.
    const float height = label->preferredHeight();
    labelRect->sizeDelta = {labelRect->sizeDelta.x, height};
    labelRect->anchoredPosition = {};
    box->rectTransform()->sizeDelta = {width + 2 * boxPadding.x, height + 2 * boxPadding.y};
}

void TooltipSystem::PositionAtAnchor() {
    engine::GameObject* anchor = currentAnchor_.get();
    engine::Image* box = background.get();
    if (!anchor || !box) return;
    engine::Vector2 screen;
    if (auto* anchorRect = engine::RectTransform::Of(anchor)) {
        // Layout is brought up to date first, so the anchor's centre is not read from a stale
        // arrangement.
        engine::UiLayout::Run();
        screen = anchorRect->ScreenCenter();
    } else if (engine::Camera* cam = engine::Camera::main()) {
        engine::Vector3 s = cam->WorldToScreenPoint(anchor->transform().position());
        screen = {s.x, s.y};
    }
    auto* canvas = gameObject()->GetComponent<engine::Canvas>();
    // The lower limit keeps the division by scale at the end from dividing by zero.
    const float scale = canvas ? std::max(0.0001f, canvas->scaleFactor()) : 1.0f;
    auto* rect = box->rectTransform();
    rect->anchorMin = rect->anchorMax = {0, 0};
    // With a central pivot, the anchored position is the box's centre, which is the point computed
    // below.
    rect->pivot = {0.5f, 0.5f};
    engine::Vector2 centre = screen + currentOffset_;
    // Clamping is done in screen pixels, so the canvas-unit size is scaled up first. At scale 2, a
    // width of 200 units has a half of 200 pixels.
    const engine::Vector2 half = rect->sizeDelta * (0.5f * scale);
    engine::Rect safe = engine::Screen::safeArea();
    // An empty safe area falls back to the whole screen.
    if (safe.width <= 0 || safe.height <= 0) safe = {0, 0, engine::Screen::size().x, engine::Screen::size().y};
    const engine::Vector2 pad{screenPadding, screenPadding};
    const engine::Vector2 areaMin = engine::Vector2{safe.x, safe.y} + pad;
    const engine::Vector2 areaMax = engine::Vector2{safe.x + safe.width, safe.y + safe.height} - pad;
    centre = centre + ClampShift(centre - half, centre + half, areaMin, areaMax);
    // Converts back to canvas units: a centre at 600 pixels with scale 2 becomes 300. The offset
    // was added before this, so it is in screen pixels as well.
    rect->anchoredPosition = centre * (1.0f / scale);
}

engine::Routine TooltipSystem::HideAfter(float durationVisible, float fadeDuration) {
    co_await engine::WaitForSeconds(durationVisible);
    engine::PanelGroup* group = canvasGroup.get();
    // The fade starts from the alpha found after the wait. From 1 with a fadeDuration of 0.5,
    // alpha is 0.5 after 0.25 seconds; a fadeDuration of 0 or less skips the loop and hides at
    // once.
    const float start = group ? group->alpha : 0;
    float t = 0;
    while (fadeDuration > 0 && t < fadeDuration) {
        co_await engine::NextFrame{};
        t += engine::Time::deltaTime();
        // The group is fetched again after each wait, because it may have gone while the routine
        // was suspended.
        if ((group = canvasGroup.get())) group->alpha = start * (1 - std::clamp(t / fadeDuration, 0.0f, 1.0f));
    }
    if ((group = canvasGroup.get())) group->alpha = 0;
    // Forgets the handle as the routine finishes, so a later StopHideTimer has nothing to stop.
    hideRoutine_ = {};
    hideOnInput_ = false;
}

void TooltipSystem::Update() {
    if (!hideOnInput_ || !IsVisible() || engine::Time::frameCount() <= ignoreInputFrame_) return;
    bool tapped = engine::Input::GetMouseButtonDown(0);
    // Touches are consulted only when no mouse press was seen, and only the first touch counts, in
    // the frame it begins.
    if (!tapped && engine::Input::touchCount() > 0) tapped = engine::Input::GetTouch(0).phase == engine::TouchPhase::Began;
    if (tapped) HideImmediate();
}

void TooltipTrigger::OnPointerClick(engine::PointerEventData&) {
    // Blank text or a missing tooltip instance makes the click do nothing.
    if (IsBlank(tooltipText) || !TooltipSystem::Instance) return;
    // The trigger supplies its own duration, colours and width; a width of 0 or less falls back to
    // the tooltip's own maximum.
    TooltipSystem::Instance->Show(tooltipText, &transform(), duration, backgroundColor, textColor, ShortFormFade, {}, true,
                                  maxTooltipTextWidth);
}
