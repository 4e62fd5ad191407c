#pragma once
// The draw-chance panel: for one kind of draw (bows, capes, spells, pets) the chance of each
// rarity at a draw level, opened at the player's current level and paged through every level
// that has a chance table. Row i of a table is used at draw level i + 1.
//
// Bows and capes are read here; the spell and pet tables come through `spellChances` /
// `petChances`, filled by their own scene parts (a kind without one shows the error text).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Button;
class Label;
class PanelGroup;
class Transform;
}  // namespace engine
class ArmorManager;
class BowManager;
class LevelManager;

class SpawnInfoDisplay : public engine::Behaviour<SpawnInfoDisplay> {
public:
    // One table entry as the panel shows it: the rarity's value, enum name and weight.
    struct Entry {
        int rarity = 0;
        std::string name;
        float chance = 0;
    };
    using Table = std::vector<std::vector<Entry>>;  // rows by draw level − 1
    struct Source {
        std::function<Table()> table;     // empty: no manager
        std::function<int()> currentLevel;
    };

    // The round "i" button a draw's frame opens its chances with, placed from the top left
    // of `parent`; the caller hands it to the panel.
    static engine::Button* CreateInfoButton(const char* name, engine::Transform* parent, float x, float y, float size);

    engine::Ref<BowManager> bowManager;
    engine::Ref<ArmorManager> armorManager;
    Source spellChances, petChances;
    engine::Ref<LevelManager> levelManager;
    engine::Ref<engine::Button> bowInfoButton, armorInfoButton, spellInfoButton, petInfoButton;
    engine::Ref<engine::GameObject> spawnInfoPanel;
    engine::Ref<engine::PanelGroup> spawnInfoPanelCanvasGroup;
    engine::Ref<engine::Button> backgroundPanelButton, okButton;
    engine::Ref<engine::Label> categoryTitleText, infoText;
    engine::Ref<engine::Button> leftButton, rightButton;

    void ShowSpawnInfo(const std::string& category);
    void HidePanel();
    void HidePanelInstantly();
    void GoToPreviousLevel();
    void GoToNextLevel();
    void UpdateDisplay();

    std::string BuildSpawnInfoForBow(int levelIndex) const;
    std::string BuildSpawnInfoForArmor(int levelIndex) const;
    std::string BuildSpawnInfoForSpell(int levelIndex) const;
    std::string BuildSpawnInfoForPet(int levelIndex) const;

    // The colour of a rarity value in a kind's table ("Bow"/"Armor", "Spell" or "Pet").
    static std::string RarityColorHex(const std::string& category, int rarity);

    bool IsPanelVisible() const { return panelVisible_; }
    int CurrentLevelIndex() const { return currentLevelIndex_; }
    int MaxLevelIndex() const { return maxLevelIndex_; }
    const std::string& CurrentCategory() const { return currentCategory_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Table BowTable() const;
    Table ArmorTable() const;
    static std::string BuildBody(const Table& table, int levelIndex, const std::string& header,
                                 const std::string& unavailable, const std::string& category);
    void SetPanelShown(bool shown);

    bool panelVisible_ = false;
    int currentLevelIndex_ = -1, maxLevelIndex_ = -1;
    std::string currentCategory_;
    std::vector<engine::Subscription> subs_;
};
