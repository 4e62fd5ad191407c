#pragma once
// Damage dealt per source during a fight. The meter's panel builds on these totals.
#include <map>
#include <string>

#include <optional>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveTable.h"
#include "combat/feedback/DamageEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"

namespace engine {
class Button;
class GameObject;
class Toggle;
}  // namespace engine

class DamageBar;

// A panel of bars, one per source, largest first. Reports always count; the
// bars are redrawn late in a frame while the panel shows. Locked until world 40.
class DamageMeterManager : public SingletonBehaviour<DamageMeterManager> {
public:
    static constexpr int WORLD_TO_UNLOCK = 40;
    static constexpr MyGame::SaveKey<bool> DM_UNLOCKED_KEY{"DamageMeterUnlocked", false, MyGame::SaveScope::Global};

    engine::Ref<engine::GameObject> barsParent;
    engine::Ref<DamageBar> barPrefab;
    engine::Ref<engine::Button> resetButton;
    engine::Ref<engine::Toggle> visibilityToggle;
    engine::Ref<engine::Button> secondButton;
    engine::Ref<engine::GameObject> panelToToggle;
    engine::Color physicalColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color burnColor{1, 0.4f, 0, 1};
    engine::Color chainLightningColor{0.2f, 0.6f, 1, 1};
    float barAlpha = 0.6f;

    void ReportDamage(const DamageEvent& event);
    void ResetMeter();
    engine::BigDouble TotalFor(const std::string& sourceId) const;
    int EventCount() const { return eventCount_; }

    void SetPanelVisibility(bool isVisible);
    void TogglePanelVisibility();
    void UnlockDamageMeter();
    void LockDamageMeter();
    void UpdateUnlockState();
    bool IsUnlocked() const { return _isUnlocked; }
    bool IsDirty() const { return _isDirty; }
    // The bar colour of a source (alpha as the bars use it).
    engine::Color ColorForSource(const std::string& sourceId) const;
    // Bars in display order, inactive ones included.
    const std::vector<engine::Ref<DamageBar>>& ActiveBars() const { return _activeBars; }
    // Listeners of the buttons and the toggle; the scene calls it again after giving
    // the meter its controls.
    void BindControls();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Redraw();
    void HandleWorldNumberChanged(int currentWorld);

    std::map<std::string, engine::BigDouble> totals_;
    int eventCount_ = 0;
    std::vector<std::string> sourceOrder_;  // first appearance
    std::map<std::string, std::optional<SpellRarity>> _sourceRarities;
    // The source reported last and its total in totals_: a volley lands from one source
    // many times in a row. Cleared with the totals; a copy starts without it.
    struct LastSource {
        std::string id;
        engine::BigDouble* total = nullptr;
        LastSource() = default;
        LastSource(const LastSource&) {}
        LastSource& operator=(const LastSource&) {
            id.clear();
            total = nullptr;
            return *this;
        }
    };
    LastSource last_;
    std::vector<engine::Ref<DamageBar>> _activeBars;
    bool _isDirty = false;
    bool _isUnlocked = false;
    engine::Subscription resetSub_, toggleSub_, secondSub_;
    engine::Subscription worldSub_, bossSpawnedSub_, bossDefeatedSub_;
};
