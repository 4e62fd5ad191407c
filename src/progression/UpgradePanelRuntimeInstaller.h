#pragma once
// Turns a hand-laid upgrade panel into the scrolling row list. A panel is a
// canvas object "UpgradePanel" with a "MultiplierPanel" child and one fixed
// child per stat ("Attack" ... "ArcherRange"), each with its icon and a coin
// button. Once per launch, from a start-up hook after the first scene, the
// installer looks for such a panel for 30 frames; found, it keeps the icons
// and the coin sprite, replaces the fixed rows by a scroll view of seven rows
// made in code and hands their value labels to the archer and the castle.
//
// The builders below are also what the game scene uses to lay its own panel
// out already converted, so every load of that scene gets the same panel.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "state/UpgradeType.h"

namespace engine {
class GameObject;
class Label;
class RectTransform;
class ScrollView;
class Transform;
}  // namespace engine
class UpgradeRowView;

class UpgradePanelRuntimeInstaller : public engine::Behaviour<UpgradePanelRuntimeInstaller> {
public:
    struct RowSpec {
        UpgradeType Type;
        std::string_view ObjectName;
        std::string_view Title;
    };
    static const std::array<RowSpec, 7> Rows;
    static constexpr int MaxSearchFrames = 30;
    static constexpr const char* PanelName = "UpgradePanel";
    static constexpr const char* MultiplierPanelName = "MultiplierPanel";
    static constexpr const char* ScrollViewName = "UpgradeScrollView";

    static constexpr engine::Color LegacyButtonNormalColor = engine::Color::FromBytes(219, 164, 38);
    static constexpr engine::Color LegacyButtonHighlightedColor = engine::Color::FromBytes(184, 131, 11);
    static constexpr engine::Color LegacyButtonPressedColor = engine::Color::FromBytes(169, 120, 30);
    static constexpr engine::Color LegacyButtonDisabledColor = engine::Color::FromBytes(59, 64, 72);

    struct ScrollParts {
        engine::ScrollView* scrollView = nullptr;
        engine::RectTransform* content = nullptr;
    };

    // The start-up hook: a persistent "UpgradePanelRuntimeInstaller" object with this component.
    static void Bootstrap();

    // Converts the panel; returns each row's value label by type.
    static std::map<UpgradeType, engine::Label*> Install(engine::GameObject* panel);
    // The first "UpgradePanel" with a direct "MultiplierPanel" child, depth first
    // over every canvas of the loaded scenes (inactive ones too); none when absent.
    static engine::GameObject* FindUpgradePanel();
    static engine::Transform* FindDeepChild(engine::Transform* root, std::string_view name);
    static void RefreshUpgradeButtons(engine::GameObject* panel);
    // The manager's archer gets the five archer labels, its castle the two castle
    // ones; a missing type passes no label, a missing archer or castle is skipped.
    static void WireStatTexts(const std::map<UpgradeType, engine::Label*>& labels);

    // --- builders ---
    static void LayOutPanel(engine::GameObject* panel);
    // "UpgradeScrollView" with its viewport, content, scrollbar and fades, right after "MultiplierPanel".
    static ScrollParts CreateScrollView(engine::GameObject* panel);
    // One "UpgradeRowView" with every part referenced; the coin icon shows only with a sprite.
    static UpgradeRowView* CreateRow(engine::Transform* parent, std::string_view coinSprite);

    int attempts = 0;  // searches made so far

    void Start() override;

private:
    engine::Routine Run();
};
