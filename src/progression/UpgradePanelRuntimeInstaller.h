#pragma once
// Builds the stat rows of the upgrade panel and hands their value labels to
// the archer and the castle, which keep them up to date from then on.
// The gold purchase buttons of each row come with the upgrade manager.
#include <array>
#include <map>
#include <string_view>

#include "progression/UpgradeType.h"

namespace engine {
class Label;
class Transform;
}  // namespace engine

class UpgradePanelRuntimeInstaller {
public:
    struct RowSpec {
        UpgradeType Type;
        std::string_view ObjectName;
        std::string_view Title;
    };
    static const std::array<RowSpec, 7> Rows;

    // Creates the panel "UpgradePanel" under `parent` with one row per spec;
    // returns each row's value label by type.
    static std::map<UpgradeType, engine::Label*> Install(engine::Transform* parent);
    // Archer (Instance, else any in the scene) gets the five archer labels, any
    // castle life the two castle ones; a missing type passes no label.
    static void WireStatTexts(const std::map<UpgradeType, engine::Label*>& labels);
};
