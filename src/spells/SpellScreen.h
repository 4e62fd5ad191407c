#pragma once
// Builds the spell screen's views in code: the card template, a row of six slot views, the
// screen (header with the draw level, loadout tabs, slot row, grid, detail panel, draw
// buttons, upgrade-all) and the draw panel, and hands them to the spell manager.
#include <string>
#include <vector>

#include "spells/SpellCatalog.h"

namespace engine {
class GameObject;
class Label;
class RectTransform;
class Slider;
class Transform;
}  // namespace engine
class DrawSpellButton;
class LoadoutUIManager;
class SpellArmoryManager;
class AutoCastManager;
class SpellManagerBody;
class SpellUIManager;

namespace SpellScreen {

struct Views {
    engine::GameObject* root = nullptr;
    engine::GameObject* armorySlotRow = nullptr;
    std::vector<SpellUIManager*> armorySlots, combatSlots;
    std::vector<engine::GameObject*> combatSlotHolders;
    std::vector<DrawSpellButton*> drawButtons;
    SpellArmoryManager* armory = nullptr;
    LoadoutUIManager* tabs = nullptr;
    engine::GameObject* drawPanel = nullptr;
    engine::Label* levelText = nullptr;
    engine::Label* levelProgressText = nullptr;
    engine::Slider* levelSlider = nullptr;
    engine::Label* shardsText = nullptr;
};

// A spell card (grid and draw panel): frame, icon, name, level, progress, NEW badge,
// upgrade marker, selection frame, reveal silhouette and accent.
engine::GameObject* BuildCardTemplate(const std::string& name, float width, float height);

// The padlock a locked slot shows (generated on first use).
const std::string& LockedSlotSprite();

// Six slot views under a row (each inside a holder the bar may hide while locked).
std::vector<SpellUIManager*> BuildSlotRow(engine::Transform* row, SpellManagerBody* manager, float size, bool armoryMode,
                                          const std::vector<int>& requiredWorlds,
                                          std::vector<engine::GameObject*>* holders = nullptr);

// The auto-cast toggle at the right end of the combat row (its spinning mark carries
// "IsAutoCasting", its label the countdown) and the manager that drives the slots.
AutoCastManager* BuildAutoCast(engine::Transform* row, SpellManagerBody* manager, const std::vector<SpellUIManager*>& slots);

// The screen under `parent` (stretched into it) and the draw panel on an overlay canvas
// above the bar; every view is handed to the manager.
Views Build(engine::Transform* parent, SpellManagerBody* manager, const SpellCatalog::Catalogue& catalogue);

}  // namespace SpellScreen
