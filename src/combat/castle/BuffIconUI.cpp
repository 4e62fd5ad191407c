/*
 * Applies the buff bar's values to one icon's picture, fill, badge and scale, skipping any part
 * that isn't wired. Scale tweens and pulses act on the same transform, so each first kills the
 * tweens running on the object.
 */
#include "combat/castle/BuffIconUI.h"

#include <algorithm>

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/data/TextFormat.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

void BuffIconUI::SetIcon(const std::string& spriteName) {
    if (icon) icon->spriteName = spriteName;
}

void BuffIconUI::SetFill01(float v) {
    if (durationFill) durationFill->fillAmount = engine::Mathf::Clamp01(v);
}

void BuffIconUI::SetStacks(int n) {
    // A count of zero or less hides the badge and empties its text.
    if (stackBadge) stackBadge->SetActive(n > 0);
    if (stackText) stackText->SetText(n >= 1 ? engine::text::FormatInt(n) : std::string());
}

void BuffIconUI::SetSmallText(const std::string& t) {
    if (stackBadge) stackBadge->SetActive(!t.empty());
    if (stackText) stackText->SetText(t);
}

void BuffIconUI::StopPulse() { engine::Tween::Kill(gameObject()); }

void BuffIconUI::SetScaleMultiplier(float multiplier, bool animate, float duration) {
    // The floor keeps the scale above zero. The value is stored because PlayPulse uses it as its
    // resting size.
    scaleMultiplier = std::max(0.01f, multiplier);
    StopPulse();
    const float m = scaleMultiplier;
    if (duration > 0 && animate && gameObject()->activeInHierarchy())
        engine::Tweens::Scale(transform(), engine::Vector3{m, m, m}, duration).SetEase(engine::Ease::OutBack);
    else
        transform().SetLocalScale({m, m, m});
}

void BuffIconUI::PlayPulse() {
    StopPulse();
    const float m = scaleMultiplier;
    // A killed tween can stop at any size, so the pulse restarts from the resting scale. The punch
    // grows with it: 0.24 at multiplier 3.
    transform().SetLocalScale({m, m, m});
    engine::Tweens::PunchScale(transform(), engine::Vector3{0.08f * m, 0.08f * m, 0.08f * m}, 0.2f, 10, 1.0f);
}

void BuffIconUI::OnDestroy() { StopPulse(); }

void BuffIconUI::OnCloned(const engine::CloneMap& map) {
    icon = map.Map(icon);
    durationFill = map.Map(durationFill);
    stackText = map.Map(stackText);
    stackBadge = map.Map(stackBadge);
}
