/*
 * Turns one source's damage and the fight's total into a bar width, a colour and two labels.
 * Initialize rewrites the labels whenever its references are present, but updates the bar only
 * when enough time has passed or the share has moved far enough. AnimateWidth then carries the
 * fill to the new width over several frames, and ParentRect supplies the width that a full share
 * would take.
 */
#include "combat/feedback/DamageBar.h"

#include <algorithm>
#include <cmath>

#include "app/format/NumberFormatter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/TextFormat.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

using engine::BigDouble;

void DamageBar::Awake() { ParentRect(); }

void DamageBar::OnCloned(const engine::CloneMap& map) {
    fill = map.Map(fill);
    nameLabel = map.Map(nameLabel);
    statLabel = map.Map(statLabel);
    layoutElement = map.Map(layoutElement);
    // A copy may sit under another parent, so the cached rect is dropped and looked up again on
    // demand.
    _parentRect.reset();
}

engine::RectTransform* DamageBar::ParentRect() {
    if (!_parentRect) {
        engine::Transform* parent = transform().parent();
        if (parent) _parentRect = parent->gameObject()->GetComponent<engine::RectTransform>();
    }
    return _parentRect.get();
}

void DamageBar::Initialize(const std::string& sourceName, const BigDouble& amount, const BigDouble& totalDamage,
                           engine::Color barColor) {
    engine::RectTransform* parent = ParentRect();
    if (!fill || !nameLabel || !statLabel || !parent) return;
    // A zero total gives share 0 instead of a division by zero. With a parent 360 wide, 90 of 180
    // damage gives 0.5 and a target of 180, while 1 of 180 gives 2 and is raised to minBarWidth.
    float share = totalDamage > BigDouble::Zero ? (amount / totalDamage).ToFloat() : 0.0f;
    if (!std::isfinite(share)) share = 0;
    double now = engine::Time::unscaledTimeAsDouble();
    bool due = now - _lastRefreshTime >= minRefreshInterval;
    bool moved = std::fabs(share - _currentPercent) * 100.0f >= percentThreshold;
    if (due || moved) {
        _lastRefreshTime = now;
        _currentPercent = share;
        // The running animation stops first, or two routines would set the same width; the new one
        // starts from the width reached so far.
        StopRoutine(_animationCoroutine);
        float target = std::max(minBarWidth, share * parent->rect().width);
        targetWidth_ = target;
        if (auto* rect = fill->gameObject()->GetComponent<engine::RectTransform>()) {
            if (isActiveAndEnabled()) _animationCoroutine = StartRoutine(AnimateWidth(rect->rect().width, target));
            else rect->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, target);
        }
        fill->color = barColor;
    }
    nameLabel->SetText(sourceName);
    statLabel->SetText(NumberFormatter::FormatStat(amount, 1) + "  " +
                       engine::text::FormatFixed(static_cast<double>(share) * 100.0, 1) + "%");
}

engine::Routine DamageBar::AnimateWidth(float startWidth, float targetWidth) {
    engine::Ref<engine::Image> image = fill;
    float elapsed = 0;
    // A duration of 0 skips the loop, and the last step sets the target at once. Going from 100 to
    // 180 over 0.2 s, 0.05 s in gives t = 0.25 and a width of 120.
    while (elapsed < animationDuration) {
        if (!image) co_return;
        auto* rect = image->gameObject()->GetComponent<engine::RectTransform>();
        if (!rect) co_return;
        float t = engine::Mathf::Clamp01(animationDuration > 0.0f ? elapsed / animationDuration : 1.0f);
        rect->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, startWidth + (targetWidth - startWidth) * t);
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
    if (!image) co_return;
    if (auto* rect = image->gameObject()->GetComponent<engine::RectTransform>())
        rect->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, targetWidth);
}
