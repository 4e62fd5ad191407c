#pragma once
// The one tooltip of the game screen: a box with a text next to a widget (its
// anchor), kept inside the safe area, shown for a while, then faded out, and
// optionally dismissed by the next tap (never by the tap that opened it). It
// draws on its own layer above every other interface layer and never blocks
// input. The visible time runs on game time: at time scale 0 a tooltip stays
// until a tap dismisses it (when the call allowed that).
#include <string>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Canvas;
class Image;
class Label;
class PanelGroup;
class Transform;
}  // namespace engine

class TooltipSystem : public SingletonBehaviour<TooltipSystem> {
public:

    engine::Ref<engine::PanelGroup> canvasGroup;
    engine::Ref<engine::Image> background;  // the box; the node that gets positioned
    engine::Ref<engine::Label> tooltipText;
    float defaultDuration = 1.5f;
    engine::Color defaultBackgroundColor{0.8f, 0.8f, 0.8f, 0.5f};
    engine::Color defaultTextColor{0, 0, 0, 1};
    int topSortingOrder = 32760;
    float maxTooltipTextWidth = 320;
    float screenPadding = 16;
    engine::Vector2 boxPadding{14, 10};  // between the box's edge and its text

    void Show(const std::string& text, engine::Transform* anchor);
    void Show(const std::string& text, engine::Transform* anchor, float durationVisible, bool dismissOnInput);
    void Show(const std::string& text, engine::Transform* anchor, engine::Vector2 offset, bool dismissOnInput);
    void Show(const std::string& text, engine::Transform* anchor, float durationVisible, engine::Color bgColor,
              engine::Color txtColor, float fadeDuration, engine::Vector2 offset, bool dismissOnInput,
              float maxTextWidthOverride);
    // Changes text and offset in place while shown for the same anchor.
    bool TryUpdate(const std::string& text, engine::Transform* anchor, engine::Vector2 offset);
    bool IsVisible() const;
    void HideImmediate();

    // The text width the layout allows: the override (or the maximum), at most
    // the safe width less both paddings, never below 80.
    static float AvailableTextWidth(float maxWidth, float overrideWidth, float safeWidth, float padding);
    // How far a box must move to lie padding inside the area (screen pixels).
    static engine::Vector2 ClampShift(engine::Vector2 boxMin, engine::Vector2 boxMax, engine::Vector2 areaMin,
                                      engine::Vector2 areaMax);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Its Update only hides a shown tooltip on a tap.
    unsigned ShownOnlyPhases() const override { return kUpdatePhase; }
    void SetUpTopLayer();
    void LayOutText(const std::string& text, float maxTextWidthOverride);
    void PositionAtAnchor();
    void StopHideTimer();
    engine::Routine HideAfter(float durationVisible, float fadeDuration);

    bool hideOnInput_ = false;
    int ignoreInputFrame_ = 0;
    engine::Ref<engine::GameObject> currentAnchor_;
    engine::Vector2 currentOffset_{};
    engine::RoutineHandle hideRoutine_;
};

// Shows a fixed text in the tooltip when its widget is tapped.
class TooltipTrigger : public engine::Behaviour<TooltipTrigger>, public engine::IPointerClickHandler {
public:
    std::string tooltipText;
    float duration = 1.5f;
    float maxTooltipTextWidth = 0;  // 0: the tooltip's own maximum
    engine::Color backgroundColor{0.1f, 0.1f, 0.1f, 0.85f};
    engine::Color textColor{1, 1, 1, 1};

    void OnPointerClick(engine::PointerEventData& e) override;
};
