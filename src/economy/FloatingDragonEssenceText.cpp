/*
 * Turns a fixed rise in world units into a distance on the parent canvas, moves the text up by it
 * and then hands the object back for reuse. The caller places the rect before Init, because the
 * end of the tween is computed from the position at that moment. Init and OnDisable both kill the
 * tween on the rect, so a reused text does not inherit an old movement.
 */
#include "economy/FloatingDragonEssenceText.h"

#include <string>

#include "app/pools/PoolUtils.h"
#include "engine/anim/Tween.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

void FloatingDragonEssenceText::Awake() {
    if (!text) text = GetComponent<engine::Label>();
}

void FloatingDragonEssenceText::OnCloned(const engine::CloneMap& map) { text = map.Map(text); }

void FloatingDragonEssenceText::OnDisable() {
    if (auto* rect = rectTransform()) engine::Tween::Kill(rect);
}

engine::RectTransform* FloatingDragonEssenceText::rectTransform() const {
    return gameObject()->GetComponent<engine::RectTransform>();
}

float FloatingDragonEssenceText::RiseInCanvasUnits() const {
    engine::Camera* camera = engine::Camera::main();
    engine::Transform* parent = transform().parent();
    auto* canvasRect = parent ? parent->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (!camera || !canvasRect) return RiseWorldUnits;
    // Projects two world points 0.6 apart to the screen and then into canvas space. If they land
    // at local y 10 and 58, the rise is 48.
    const engine::Vector3 a = camera->WorldToScreenPoint({0, 0, 0});
    const engine::Vector3 b = camera->WorldToScreenPoint({0, RiseWorldUnits, 0});
    engine::Vector2 la, lb;
    if (!canvasRect->ScreenPointToLocalPoint({a.x, a.y}, la) || !canvasRect->ScreenPointToLocalPoint({b.x, b.y}, lb))
        return RiseWorldUnits;
    return lb.y - la.y;
}

void FloatingDragonEssenceText::Init(int amount) {
    if (text) {
        text->SetText("+" + std::to_string(amount));
        text->color = TextColor;
    }
    engine::RectTransform* rect = rectTransform();
    if (!rect) return;
    engine::Tween::Kill(rect);
    // The callback holds a Ref that it tests, since the object may be gone when the tween ends.
    engine::Ref<engine::GameObject> self(gameObject());
    engine::Tweens::AnchorPosY(*rect, rect->anchoredPosition.y + RiseInCanvasUnits(), RiseSeconds)
        .SetEase(engine::Ease::OutCubic)
        .OnComplete([self] {
            // Back to its pool, free for the next dragon.
            if (self) PoolUtils::DespawnOrDestroy(self.get());
        });
}
