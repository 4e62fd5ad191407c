#pragma once
// The spell catalogue and the draw tables from spells.json: every spell with its numbers,
// a generated icon and a placeholder effect template; the draw chances per spell draw
// level; the draw buttons; the slots' required worlds. The code
// carries the defaults; the file overrides them.
#include <string>
#include <string_view>
#include <vector>

#include "spells/Spell.h"
#include "spells/SpellRecords.h"

namespace MyGame {
class DataFile;
}

namespace SpellCatalog {

struct DrawButtonData {
    int spells = 1;
    int cost = 10;
};

struct Catalogue {
    std::vector<SpellRef> spells;
    std::vector<SpellSpawnConfiguration> spawnConfigurations;
    std::vector<DrawButtonData> drawButtons;
    std::vector<int> slotRequiredWorlds;
    // Casting: how often a waiting cast looks again, the box around the archer it looks in.
    float checkInterval = 0.5f;
    float checkAreaWidth = 4, checkAreaHeight = 4;
    // Auto-cast: the hold-back after a boss arrives.
    float bossSpawnAutoCastDelay = 0.5f;
};

// "Legendary" -> Legendary; false for a name that is no rarity.
bool ParseRarity(std::string_view name, SpellRarity& out);
// The icon's sprite name for a spell.
std::string IconName(std::string_view spellName);

Catalogue Read(const MyGame::DataFile& data);

}  // namespace SpellCatalog
