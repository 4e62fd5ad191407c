#pragma once
// Small switchers that show one of two sub panels.
//
// TabManager: two tabs made of toggles, each with a panel; it colours the tab
// backgrounds and labels by state (only it: the toggles' own tints are set
// to white) and raises OnTabSelectionChanged(first tab selected) whenever it
// applies the state. Colours left at the old palette become the new one.
// TogglePanelButtons: two buttons, each showing its panel group and hiding the other.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {
class Button;
class GameObject;
class Label;
class PanelGroup;
class Toggle;
}  // namespace engine

class TabManager : public engine::Behaviour<TabManager> {
public:
    static constexpr engine::Color ImprovedSelectedColor{0.78f, 0.65f, 0.35f, 1};
    static constexpr engine::Color ImprovedNormalColor{0.22f, 0.19f, 0.16f, 1};
    static constexpr engine::Color ImprovedSelectedTextColor{0.1f, 0.09f, 0.07f, 1};
    static constexpr engine::Color ImprovedNormalTextColor{0.9f, 0.87f, 0.8f, 1};
    static constexpr engine::Color LegacySelectedColor{107 / 255.0f, 95 / 255.0f, 78 / 255.0f, 1};
    static constexpr engine::Color LegacyNormalColor{34 / 255.0f, 29 / 255.0f, 22 / 255.0f, 1};
    static constexpr engine::Color LegacySelectedTextColor{242 / 255.0f, 233 / 255.0f, 216 / 255.0f, 1};
    static constexpr engine::Color LegacyNormalTextColor{150 / 255.0f, 136 / 255.0f, 114 / 255.0f, 1};

    engine::Ref<engine::GameObject> panelTab1, panelTab2;
    engine::Ref<engine::Toggle> toggleTab1, toggleTab2;
    engine::Ref<engine::Label> textTab1, textTab2;  // found under the toggles when missing
    engine::Color selectedColor = ImprovedSelectedColor;
    engine::Color normalColor = ImprovedNormalColor;
    engine::Color selectedTextColor = ImprovedSelectedTextColor;
    engine::Color normalTextColor = ImprovedNormalTextColor;
    bool resetToFirstTabOnEnable = true;

    engine::Event<bool> OnTabSelectionChanged;

    bool IsFirstTabSelected() const;
    void ApplyState();

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void UpgradeLegacyPalette();
    void ResolveLabels();
    void NeutraliseToggleTints();

    engine::SubscriptionSet toggleChanges_;
};

class TogglePanelButtons : public engine::Behaviour<TogglePanelButtons> {
public:
    engine::Ref<engine::Button> button1, button2;
    engine::Ref<engine::PanelGroup> panel1CanvasGroup, panel2CanvasGroup;

    void TogglePanels(bool showPanel1);
    void ShowInitialPanel() { TogglePanels(true); }

    void Start() override;
    void OnDestroy() override;

private:
    engine::SubscriptionSet clicks_;
};
