#pragma once
// The eternal wave's milestone road in the event panel: every feature and pet slot the best
// eternal world unlocks, in order of the world each needs (six defaults when the manager has
// none). Tapping an entry's icon opens the screen holding its target and flies a highlight
// frame from the icon to it. The prestige manager rebuilds the road whenever it checks its
// unlocks (SyncFromPrestigeManager).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

class PrestigeManager;
class EternalWaveMilestoneItem;
namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Transform;
}  // namespace engine

class EternalWaveMilestoneList : public engine::Behaviour<EternalWaveMilestoneList> {
public:
    enum class MilestoneTargetKind { None = 0, OrbSlot = 1, PetSlot = 2, Button = 3 };
    struct MilestoneDefinition {
        std::string name = "Milestone";
        int requiredWorld = 1;
        std::string icon;
        std::string customRequirementLabel;
        engine::Ref<engine::Button> targetButton;
        int targetSlotIndex = -1;
        MilestoneTargetKind targetKind = MilestoneTargetKind::None;
    };

    engine::Ref<engine::GameObject> contentContainer;
    engine::Ref<EternalWaveMilestoneItem> itemTemplate;
    bool autoLinkPrestigeManager = true;
    engine::Ref<PrestigeManager> prestigeManager;
    std::vector<MilestoneDefinition> manualMilestones;
    engine::Color lockedColor{0.35f, 0.38f, 0.44f, 1};
    engine::Color unlockedColor{0.27f, 0.9f, 0.79f, 1};
    float lockedAlpha = 0.55f;
    bool enableIconNavigation = true;
    float focusMoveDuration = 0.35f;
    float focusHoldDuration = 0.75f;
    engine::Vector2 focusPadding{18, 18};
    engine::Color focusColor{1, 0.78f, 0.2f, 0.42f};

    // The screens the road's targets live on are above this floor: their scene parts fill
    // these in. Each opens the screen and answers the target's rectangle (none: no target).
    static inline std::function<engine::RectTransform*(engine::Button* orbSlotButton)> openOrbSlot;
    static inline std::function<engine::RectTransform*(int petSlotIndex)> openPetSlot;
    // The orb slot a feature's button belongs to, -1 for none.
    static inline std::function<int(engine::Button*)> resolveOrbSlotIndex;

    void SyncFromPrestigeManager(PrestigeManager* manager);
    void RebuildList();
    void Refresh();
    void UpdateProgress(int world);
    void SyncDataSource();
    // The best eternal world reached; without a manager the stored "EternalWaveWorld".
    virtual int GetCurrentWorldNumber() const;
    // Taps: opens the definition's target and flies the highlight there.
    void HandleMilestoneIconClicked(const MilestoneDefinition& definition, EternalWaveMilestoneItem* entry);

    const std::vector<MilestoneDefinition>& ActiveMilestones() const { return activeMilestones_; }
    const std::vector<engine::Ref<EternalWaveMilestoneItem>>& SpawnedItems() const { return spawnedItems_; }
    engine::GameObject* FocusIndicator() const;

    void Awake() override;
    void Start() override;

private:
    void EnsureDefaults();
    engine::RectTransform* ResolveAndOpenTarget(const MilestoneDefinition& definition);
    engine::Routine AnimateFocusNextFrame(engine::Ref<engine::RectTransform> source, engine::Ref<engine::RectTransform> target);
    engine::Routine PlayFocus(engine::Vector2 from, engine::Vector2 fromSize, engine::Vector2 to, engine::Vector2 toSize);
    PrestigeManager* Manager() const;

    std::vector<MilestoneDefinition> activeMilestones_;
    std::vector<engine::Ref<EternalWaveMilestoneItem>> spawnedItems_;
    int cachedWorldNumber_ = -1;
    engine::Ref<engine::Image> focusIndicator_;
    engine::RoutineHandle focusRoutine_;
};
