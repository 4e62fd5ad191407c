/*
 * Fills and pages a popup that lists, for one category at a time, the chance of each rarity at a
 * given level. ShowSpawnInfo picks the category, works out the index range and the starting index,
 * then UpdateDisplay turns that state into a title, a body and the state of the two arrows. Paging
 * moves only the index and calls UpdateDisplay again. The bodies share one builder, which gets bow
 * and armor rows from the managers and spell and pet rows from the two Source callbacks. Start has
 * to run before clicks do anything, and OnDestroy drops the subscriptions it made.
 */
#include "armory/SpawnInfoDisplay.h"

#include <algorithm>
#include <array>

#include "armory/ArmorManager.h"
#include "armory/BowManager.h"
#include "armory/ItemRarity.h"
#include "armory/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "fmt/format.h"

namespace {

constexpr const char* kError = "<align=center>Error loading data.</align>";

// Copies a manager's configuration into the panel's own rows, in the same order, so an index means
// the same level in both. It is a template because it needs only a spawnConfigurations member of
// matching shape. A null manager gives an empty table.
template <class Manager>
SpawnInfoDisplay::Table TableOf(const Manager* manager) {
    SpawnInfoDisplay::Table table;
    if (!manager) return table;
    for (const auto& row : manager->spawnConfigurations) {
        // The row is added before its chances are read, so a level without chances still takes up
        // its index. Skipping it would shift every later level down by one.
        std::vector<SpawnInfoDisplay::Entry>& entries = table.emplace_back();
        for (const auto& c : row.spawnChances)
            entries.push_back({static_cast<int>(c.rarity), std::string(ItemRarity::Name(c.rarity)), c.chance});
    }
    return table;
}

}  // namespace

// Spells have their own shorter scale: value 1 is 99CCFF for "Spell" but 99FF99 for "Pet". Any
// other category falls through to the ten item colours, and a value outside the chosen scale gives
// FFFFFF.
std::string SpawnInfoDisplay::RarityColorHex(const std::string& category, int r) {
    static const std::array<const char*, 10> items = {"CCCCCC", "99FF99", "99CCFF", "D999FF", "FF8000",
                                                      "FF0000", "00A0A0", "FFD700", "E40080", "A0E0FF"};
    static const std::array<const char*, 5> spells = {"CCCCCC", "99CCFF", "D999FF", "FF8000", "FF0000"};
    static const std::array<const char*, 6> pets = {"CCCCCC", "99FF99", "99CCFF", "D999FF", "FF8000", "FF0000"};
    auto pick = [r](const auto& table) -> std::string {
        return r >= 0 && r < static_cast<int>(table.size()) ? table[static_cast<size_t>(r)] : "FFFFFF";
    };
    if (category == "Spell") return pick(spells);
    if (category == "Pet") return pick(pets);
    return pick(items);
}

SpawnInfoDisplay::Table SpawnInfoDisplay::BowTable() const { return TableOf(bowManager.get()); }
SpawnInfoDisplay::Table SpawnInfoDisplay::ArmorTable() const { return TableOf(armorManager.get()); }

// The header is a format string with one placeholder for the level shown to the player, so index 2
// prints as level 3. The range check comes first, which lets callers pass -1 with an empty table
// to get the "unavailable" text.
std::string SpawnInfoDisplay::BuildBody(const Table& table, int levelIndex, const std::string& header,
                                        const std::string& unavailable, const std::string& category) {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(table.size()))
        return "<align=center>Error: " + unavailable + " data unavailable.</align>";
    // fmt::runtime is needed because the header arrives as a parameter and cannot be checked at
    // compile time.
    std::string text = fmt::format(fmt::runtime(header), levelIndex + 1) + "\n\n";
    // A copy, because the table is const and the entries are sorted below.
    std::vector<Entry> entries = table[static_cast<size_t>(levelIndex)];
    if (entries.empty()) return text + "<align=center>No specific chances defined.</align>\n";
    // The stable sort keeps entries of equal rarity in their configured order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.rarity < b.rarity; });
    // The chance is printed unscaled: 0.5 reads as "0.5%", not as 50%.
    for (const Entry& e : entries)
        text += fmt::format("<color=#{}>{}</color> {}%\n", RarityColorHex(category, e.rarity), e.name, e.chance);
    return text;
}

std::string SpawnInfoDisplay::BuildSpawnInfoForBow(int i) const {
    // Index -1 fails the range check in BuildBody, so the empty header is never formatted.
    if (!bowManager) return BuildBody({}, -1, "", "Bow", "Bow");
    return BuildBody(BowTable(), i, "<align=center><b><color=white><size=110%>Level {}</size></b></align></color>", "Bow",
                     "Bow");
}
std::string SpawnInfoDisplay::BuildSpawnInfoForArmor(int i) const {
    // The player reads "Cape" here, while the colour lookup still gets the internal category
    // "Armor".
    if (!armorManager) return BuildBody({}, -1, "", "Cape", "Armor");
    return BuildBody(ArmorTable(), i, "<align=center><b>Level {}</b></align>", "Cape", "Armor");
}
std::string SpawnInfoDisplay::BuildSpawnInfoForSpell(int i) const {
    // The callback runs on each build and nothing is cached, so the page shows the table as it is
    // now. Without a callback the index becomes -1 and the error text results.
    return BuildBody(spellChances.table ? spellChances.table() : Table{}, spellChances.table ? i : -1,
                     "<align=center><b>Level {}</b></align>", "Spell", "Spell");
}
std::string SpawnInfoDisplay::BuildSpawnInfoForPet(int i) const {
    return BuildBody(petChances.table ? petChances.table() : Table{}, petChances.table ? i : -1,
                     "<align=center><b>Level {}</b></align>", "Pet", "Pet");
}

void SpawnInfoDisplay::SetPanelShown(bool shown) {
    // The flag changes even when there is no group, because UpdateDisplay relies on it alone. The
    // group's alpha and its two input flags change together, so an invisible panel is not left
    // taking input.
    panelVisible_ = shown;
    if (engine::PanelGroup* g = spawnInfoPanelCanvasGroup.get()) {
        g->alpha = shown ? 1.0f : 0.0f;
        g->interactable = g->blocksRaycasts = shown;
    }
}

void SpawnInfoDisplay::ShowSpawnInfo(const std::string& category) {
    // Both references are checked before any state changes. An unknown category also returns
    // early, leaving the page that was open as it was.
    if (!levelManager || !spawnInfoPanelCanvasGroup) return;
    int rows = 0, start = 1;
    if (category == "Bow") {
        rows = bowManager ? static_cast<int>(bowManager->spawnConfigurations.size()) : 0;
        start = levelManager->currentBowLevel;
    } else if (category == "Armor") {
        rows = armorManager ? static_cast<int>(armorManager->spawnConfigurations.size()) : 0;
        start = levelManager->currentArmorLevel;
    } else if (category == "Spell" || category == "Pet") {
        const Source& source = category == "Spell" ? spellChances : petChances;
        rows = source.table ? static_cast<int>(source.table().size()) : 0;
        // The source's own level callback wins; the level manager's field is the fallback.
        start = source.currentLevel ? source.currentLevel()
                                    : (category == "Spell" ? levelManager->currentSpellLevel : levelManager->currentPetLevel);
    } else {
        return;
    }
    currentCategory_ = category;
    maxLevelIndex_ = rows > 0 ? rows - 1 : -1;
    // Levels count from 1 and indices from 0. With 5 rows, level 7 clamps to index 4 and level 0
    // to index 0. The empty case is handled first because std::clamp needs its lower bound not
    // above its upper one; -1 leads to the error page.
    currentLevelIndex_ = maxLevelIndex_ < 0 ? -1 : std::clamp(start - 1, 0, maxLevelIndex_);
    if (engine::GameObject* panel = spawnInfoPanel.get()) panel->transform().SetAsLastSibling();  // over every frame
    // Must come before UpdateDisplay, which does nothing while the panel is hidden.
    SetPanelShown(true);
    UpdateDisplay();
}

void SpawnInfoDisplay::UpdateDisplay() {
    if (!panelVisible_) return;
    std::string title, body;
    bool ok = currentLevelIndex_ >= 0 && maxLevelIndex_ >= 0;
    if (ok) {
        if (currentCategory_ == "Bow") {
            title = "Bows Spawn Chances";
            body = BuildSpawnInfoForBow(currentLevelIndex_);
        } else if (currentCategory_ == "Armor") {
            title = "Capes Spawn Chances";
            body = BuildSpawnInfoForArmor(currentLevelIndex_);
        } else if (currentCategory_ == "Spell") {
            title = "Spells Spawn Chances";
            body = BuildSpawnInfoForSpell(currentLevelIndex_);
        } else if (currentCategory_ == "Pet") {
            title = "Pets Spawn Chances";
            body = BuildSpawnInfoForPet(currentLevelIndex_);
        } else {
            ok = false;
        }
    }
    if (!ok) {
        title = "Spawn Chances";
        body = kError;
    }
    // With 5 rows the left arrow is off at index 0 and the right one at index 4. On the error page
    // both are off.
    if (leftButton) leftButton->interactable = ok && currentLevelIndex_ > 0;
    if (rightButton) rightButton->interactable = ok && currentLevelIndex_ < maxLevelIndex_;
    if (categoryTitleText) categoryTitleText->SetText(title);
    if (infoText) infoText->SetText(body);
}

void SpawnInfoDisplay::GoToPreviousLevel() {
    // The bound is checked here too, since the method is public. With both indices at -1 neither
    // paging method moves.
    if (currentLevelIndex_ > 0) --currentLevelIndex_;
    UpdateDisplay();
}

void SpawnInfoDisplay::GoToNextLevel() {
    if (currentLevelIndex_ < maxLevelIndex_) ++currentLevelIndex_;
    UpdateDisplay();
}

void SpawnInfoDisplay::HidePanel() {
    if (!spawnInfoPanelCanvasGroup) return;
    SetPanelShown(false);
}

void SpawnInfoDisplay::HidePanelInstantly() { SetPanelShown(false); }

void SpawnInfoDisplay::Awake() {
    // A group that is already bound is kept; otherwise the first one found among the children is
    // taken. With none at all the component disables itself.
    if (!spawnInfoPanelCanvasGroup)
        for (engine::PanelGroup* g : gameObject()->GetComponentsInChildren<engine::PanelGroup>(false)) {
            spawnInfoPanelCanvasGroup = g;
            break;
        }
    if (!spawnInfoPanelCanvasGroup) SetEnabled(false);
}

void SpawnInfoDisplay::Start() {
    HidePanelInstantly();
    // Unbound buttons are skipped. The subscriptions are stored in subs_ because the handlers
    // capture this and must not outlive the component.
    auto wire = [this](const engine::Ref<engine::Button>& b, std::function<void()> fn) {
        if (b) subs_.push_back(b->onClick.Subscribe(std::move(fn)));
    };
    wire(bowInfoButton, [this] { ShowSpawnInfo("Bow"); });
    wire(armorInfoButton, [this] { ShowSpawnInfo("Armor"); });
    wire(spellInfoButton, [this] { ShowSpawnInfo("Spell"); });
    wire(petInfoButton, [this] { ShowSpawnInfo("Pet"); });
    wire(backgroundPanelButton, [this] { HidePanel(); });
    wire(okButton, [this] { HidePanel(); });
    wire(leftButton, [this] { GoToPreviousLevel(); });
    wire(rightButton, [this] { GoToNextLevel(); });
    // ShowSpawnInfo returns at once without a level manager, so the four opening buttons are
    // disabled rather than left without effect.
    if (!levelManager)
        for (const auto* b : {&bowInfoButton, &armorInfoButton, &spellInfoButton, &petInfoButton})
            if (*b) (*b)->interactable = false;
}

void SpawnInfoDisplay::OnDestroy() { subs_.clear(); }

engine::Button* SpawnInfoDisplay::CreateInfoButton(const char* name, engine::Transform* parent, float x, float y,
                                                   float size) {
    engine::Button* info = engine::UiFactory::CreateButton(name, parent, "i");
    auto* rt = engine::RectTransform::Of(info->gameObject());
    // Anchors and pivot share the parent's top left corner, so x counts to the right and a
    // negative y moves the button down into the parent.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {size, size};
    if (auto* face = info->gameObject()->GetComponent<engine::Image>()) {
        face->color = engine::Color{0.36f, 0.22f, 0.62f, 1};
        face->spriteName = "rounded_box";
    }
    if (auto* label = info->gameObject()->GetComponentInChildren<engine::Label>(true)) {
        label->fontSize = 26;
        label->bold = true;
    }
    return info;
}
