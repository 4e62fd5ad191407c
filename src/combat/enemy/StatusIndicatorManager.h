#pragma once
// The row of status icons over an enemy (burn stacks, armour penetration).
#include <map>
#include <set>
#include <vector>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class EnemyMovement;
namespace engine {
class PanelGroup;
}

class StatusIndicatorManager : public engine::Behaviour<StatusIndicatorManager> {
public:
    // Sorted by address (a set kept in a vector, so enabling one allocates nothing).
    static std::vector<StatusIndicatorManager*>& ActiveManagers();
    static void SetShowIndicatorsOnBigEnemies(bool value);
    static bool ShowIndicatorsOnBigEnemies();
    static void ResetStatics();

    engine::Ref<engine::GameObject> indicatorContainer;
    // Found on the container when the row wakes; fades the row instead of switching it off.
    engine::Ref<engine::PanelGroup> containerCanvasGroup;
    engine::Ref<EnemyMovement> ownerEnemy;
    bool temporarilyHidden = false;

    // The icon under the key, taken from the pool with that tag; none when it cannot be made.
    engine::GameObject* AddIndicator(std::string_view key, std::string_view poolTag);
    void RemoveIndicator(std::string_view key);
    bool HasIndicator(std::string_view key) const { return activeIndicators.find(std::string(key)) != activeIndicators.end(); }
    size_t IndicatorCount() const { return activeIndicators.size(); }
    void SetTemporarilyHidden(bool value);
    void RefreshContainerVisibility();
    bool ContainerVisible() const;
    // Binds an armour-pen icon to its enemy.
    static void AttachArmorPenIcon(engine::GameObject* icon, EnemyMovement* enemy);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> activeIndicators;
};
