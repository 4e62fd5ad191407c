#pragma once
// The chosen run modifier as a small badge under the HUD's gold counter, shown only in a live
// eternal run once the choice is final; a tap shows its name and description in the tooltip.
// The badge needs only an object named "EternalWaveModifierView": Bootstrap() (run when the game
// scene is built) adds the component when missing, binds or builds its parts, and keeps every
// badge up to date when the save slot changes or a modifier is chosen.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class PanelGroup;
class RectTransform;
}  // namespace engine

class EternalWaveModifierView : public engine::Behaviour<EternalWaveModifierView>, public engine::IPointerClickHandler {
public:
    static constexpr const char* PanelName = "EternalWaveModifierView";

    engine::Ref<engine::PanelGroup> canvasGroup;
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Label> titleText, descriptionText;
    bool includeDescriptionInTooltip = true;
    float tooltipDuration = 3.5f;
    engine::Vector2 tooltipOffset{0, -86};
    engine::Color tooltipBackgroundColor{0.06f, 0.07f, 0.08f, 0.92f};
    engine::Color tooltipTextColor{1, 1, 1, 1};
    bool autoPlaceBelowGold = true;
    // The HUD's gold counter.
    std::string goldAnchorName = "GoldText";
    engine::Vector2 goldAnchorOffsetPixels{92, -30};
    engine::Vector2 compactSize{54, 54};
    float iconSize = 38;

    static void Bootstrap();
    static void InstallHooks();
    static EternalWaveModifierView* EnsureSceneInstance();
    static void RefreshVisibleInstances();
    static const std::vector<EternalWaveModifierView*>& Instances();

    void AutoBindOrBuild();
    void Refresh();
    void SetVisible(bool visible);
    void TryPlaceBelowGold();
    engine::RectTransform* ResolveGoldAnchorRect();
    void ShowTooltip();
    void OnPointerClick(engine::PointerEventData& e) override;

    engine::Button* button() const { return button_.get(); }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    static void ResetStatics();

private:
    engine::Image* FindImageByName(std::string_view name) const;
    engine::Label* FindTextByName(std::string_view name) const;
    engine::GameObject* FindDirectChild(std::string_view name) const;
    engine::GameObject* CreateUiObject(const std::string& objectName, engine::Transform* parent) const;
    void CreateIconImage();
    void EnsureCompactLayout();
    void HideInlineText();

    static inline bool hooksInstalled = false;
    float nextRefreshTime_ = 0;
    engine::Ref<engine::Image> hitAreaImage_;
    engine::Ref<engine::Button> button_;
    engine::Ref<engine::RectTransform> cachedGoldAnchor_;
};
