#pragma once
// The bottom bar's screens the milestone track has opened for good: the skill mastery by
// the first boss essence, the spells by a spell draw, the armory by a bow or armour draw,
// the soul armory by a soul release or a soul card equip. Each is one global key under the
// track's prefix, set once and never taken back. Owned by the track, which decides when a
// flag may be set (the normal slot, writes allowed); included only by the track's own
// sources (and their tests).
#include <array>
#include <cstddef>
#include <string_view>

class MilestoneScreenUnlocks {
public:
    enum class Opened : size_t { SkillMastery, SpellPanel, ArmoryByBow, ArmoryByArmor, SoulArmoryByRelease, SoulArmoryByEquip };

    // "SkillMasteryUnlockedByBossEssence", ...: the key's suffix after the track's prefix.
    static std::string_view KeySuffix(Opened which);
    void Load();
    bool Has(Opened which) const { return opened_[static_cast<size_t>(which)]; }
    // Sets and stores the flag with a save; false when it was set already.
    bool Open(Opened which);
    // Sets and stores the flag when `happened`, without a save (the caller saves once).
    bool FillIf(Opened which, bool happened);

    bool SpellPanelOpen() const { return Has(Opened::SpellPanel); }
    bool ArmoryOpen() const { return Has(Opened::ArmoryByBow) || Has(Opened::ArmoryByArmor); }
    bool SoulArmoryOpen() const { return Has(Opened::SoulArmoryByRelease) || Has(Opened::SoulArmoryByEquip); }

private:
    std::array<bool, 6> opened_{};
};
