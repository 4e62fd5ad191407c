#pragma once
// One equipment collection (bows or armours, see ItemTraits.h): the designer catalogue,
// the player's records of the items it knows, soul-shard draws with pity, upgrade-all,
// the list of tiles in the armory and the draw panel.
//
// A record is known at level 0 (a locked tile) or owned at level 1 and up; duplicates
// add progress, and upgrade-all turns full progress into levels, every level gained
// giving one progress to the next catalogue item (which can unlock it). Every drawn item
// adds one draw point to LevelManager; a draw's chance row is the draw level's.
//
//   if (BowManager::Instance->TryDrawBows(10, 90)) ...   // false: not loaded, short, no holder
//   int total = BowManager::Instance->GetTotalBowLevels();
//   sub = BowManager::Instance->LevelsChanged.Subscribe([] { ... });
//
// A draw reveals its tiles one by one in the draw panel: ordinary items pop in with a
// sound, Legendary and up count up from Legendary with shakes and now and then a fake-out
// (armory/DrawReveal.h); closing the panel skips to the end. A draw asked for while another
// runs waits behind it. Items a roll cannot give are refunded (the cost shared over the
// items asked for) and only drawn items count for quests.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/save/SaveChange.h"
#include "app/boot/SingletonBehaviour.h"
#include "armory/DrawRevealPlan.h"
#include "armory/ItemRecords.h"
#include "armory/ItemTraits.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class AudioClip;
class AudioSource;
class Button;
class GameObject;
class Label;
class RectTransform;
class Slider;
class Transform;
}  // namespace engine

template <class Traits>
class ItemButton;

template <class Traits, class Self>
class ItemCollection : public SingletonBehaviour<Self> {
public:
    using TraitsType = Traits;
    using Item = typename Traits::Item;
    using Rarity = typename Traits::Rarity;
    using Instance_ = ItemInstance<Item>;
    using Chance = RaritySpawnChance<Rarity>;
    using Config = SpawnConfiguration<Rarity>;
    using Result = ItemDrawResult<Item, Rarity>;
    using Button = ItemButton<Traits>;

    // Filled by the milestones: the spawn notice and the free intro draw.
    struct Hooks {
        std::function<void(int)> notifySpawned;
        std::function<bool(engine::Transform* button)> isIntroGuidedDrawFree;
    };
    static inline Hooks hooks;

    std::vector<std::shared_ptr<const Item>> allItems;  // the catalogue; its order matters
    std::vector<Instance_> playerInventory;
    // Saved entries the catalogue does not know (or that are no item record), as stored:
    // written back after the live ones, so a catalogue that lost an item never erases it.
    std::vector<std::string> keptInventoryEntries;
    engine::Ref<engine::GameObject> inventoryButtonPrefab, drawButtonPrefab;
    engine::Ref<engine::RectTransform> listContent, drawListContent;
    engine::Ref<ArmoryManager> armoryManager;
    engine::Ref<engine::GameObject> drawPanel;
    engine::Ref<engine::Button> closeDrawPanelButton, upgradeButton;
    int baseMaxProgress = 4;
    engine::Ref<LevelManager> levelManager;
    engine::Ref<engine::Slider> levelProgressSlider;
    engine::Ref<engine::Label> levelText;
    std::vector<Config> spawnConfigurations;
    bool pityEnabled = true;
    Rarity pityFromRarity = Rarity::Legendary;
    bool pityPersistBetweenSessions = true;

    // The draw panel's reveal.
    Rarity minRarityForDrawSpawnEffect = Rarity::Legendary;
    std::shared_ptr<engine::AudioClip> drawSound;
    engine::Ref<engine::AudioSource> drawCardSound;
    std::string drawButtonPoolTag = std::string(Traits::DrawTilePoolTag);
    int drawButtonPoolPrewarm = 16;
    bool drawButtonPoolExpandable = true;
    engine::RoutineHandle drawCoroutine;
    bool skipAnimation = false;

    // Raised when records change (a draw, upgrade-all, the first load, the prestige reset).
    engine::Event<> LevelsChanged;

    // --- records ---------------------------------------------------------------------
    int GetTotalLevels() const;
    // 0 without a record or at level 0; else (1 + 0.1 (level − 1)) × bonus × StrengthScale.
    float GetItemStrength(const Item* item) const;
    Instance_* FindRecord(const Item* item);
    const Instance_* FindRecord(const Item* item) const;
    std::shared_ptr<const Item> FindByName(std::string_view name) const;
    int CatalogueIndex(const Item* item) const;
    void LoadInventory();
    void InitializeInventory();
    void SaveInventory();
    void ResetForPrestige();
    void NotifyLevelsChanged() { LevelsChanged.Raise(); }

    // --- pity ------------------------------------------------------------------------
    void InitPityCounters();
    void SavePityCounters();
    void ResetPityCounters();
    int GetPityCounter(Rarity r) const;
    void SetPityCounter(Rarity r, int value);
    int GetPityCapForRarity(Rarity r, const std::vector<Chance>& pool) const;
    std::optional<Rarity> GetForcedRarityByPity(const std::vector<Chance>& pool) const;
    void UpdatePityAfterDrop(Rarity dropped, const std::vector<Chance>& pool);

    // --- draws -----------------------------------------------------------------------
    // True when it drew (or will, right after the draw that runs now).
    bool TryDraw(int count, int cost);
    bool IsLevelDataReadyForDraw() const;
    // One roll of the current draw level; applies and advances pity.
    std::optional<Result> GetRandomResult();
    std::shared_ptr<const Item> GetRandom() {
        std::optional<Result> r = GetRandomResult();
        return r ? r->item : nullptr;
    }
    void AddToInventory(const std::shared_ptr<const Item>& item);
    static bool IsUpgradable(const Instance_* record) {
        return record && record->level >= 1 && record->progress >= record->maxProgress;
    }
    // Levels every upgradable record as far as its progress goes; true when any levelled.
    bool UpgradeAll();

    // --- list and draw panel ---------------------------------------------------------
    void PopulateList();
    void OnButtonClicked(Button* button);
    const std::vector<engine::Ref<Button>>& Buttons() const { return buttons_; }
    void ShowDrawPanel();
    void CloseDrawPanel();
    void HandlePanelClose();
    void ClearDrawList();
    bool IsDrawing() const { return drawCoroutine.Running(); }
    Button* DisplayInstantly(const std::shared_ptr<const Item>& item);
    // The tiles of the draw panel, in list order.
    std::vector<engine::Ref<Button>> DrawTiles() const;
    void SetupDrawButtonPool();
    engine::GameObject* AcquireDrawButtonGO();
    engine::Routine DisplayDrawn(Result result);
    DrawReveal::Decision<Rarity> BuildHighRarityRevealDecision(const Item* item, const std::vector<Chance>* pool) const;
    static DrawReveal::Profile GetHighRarityRevealProfile(Rarity r);
    engine::Routine WaitForSecondsSkippable(float duration, engine::Ref<Button> tile, std::shared_ptr<const Item> item);
    bool TryForceCompleteHighRarityReveal(Button* tile, const Item* item);
    void ApplyDrawItemFocus(Button* focused, float dimmedAlpha, float focusScale);
    void ResetDrawItemFocus();
    void ForceCurrentDrawPresentationToFinalState();
    void PlayUpgradeAllRewardReveal(std::vector<std::shared_ptr<const Item>> unlocked);
    // For the shared count-up.
    std::shared_ptr<engine::AudioClip> RevealClip(const Item* item) const;
    bool PlaysSpawnEffect(const Button* tile, const Item* item) const;
    void UpdateUI();
    void OnLevelUp(int) { UpdateUI(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    ItemCollection() = default;
    ItemCollection(const ItemCollection& other);

private:
    engine::Routine StartupRoutine();
    void FinishStart();
    engine::Routine DrawRoutine(int count, int cost, MyGame::SaveChange change);
    engine::Routine UpgradeAllRewardRoutine(std::vector<std::shared_ptr<const Item>> unlocked);
    void ReleaseTile(engine::GameObject* go);
    void PlayOneSoundFor(bool high, bool upgradable, bool fresh);
    struct ShownFlags {
        bool high = false, upgradable = false, fresh = false;
    };
    void ShowInstantlyAndNote(const std::shared_ptr<const Item>& item, ShownFlags& flags);
    std::optional<Result> PickFrom(Rarity rarity, const std::vector<Chance>& pool);
    void AppendMissingCatalogueItems(bool saveWhenAppended);

    std::map<Rarity, int> pity_;
    std::vector<engine::Ref<Button>> buttons_;
    std::string drawTag_;
    std::deque<std::pair<int, int>> queued_;  // (count, cost) asked for during a draw
    engine::Subscription levelUpSub_;
    std::vector<engine::Subscription> buttonSubs_;
};
