// The build viewer's orb, pet and spell slots: as many as the player had, filled, empty or
// locked, each with its picture (or a letter) and a tooltip on tap. Where the build recorded
// no slot count, the viewing player's own game supplies one.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/ui/TooltipSystem.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiFactory.h"
#include "eternal/PrestigeManager.h"
#include "flask/LegendaryOrbManager.h"
#include "leaderboards/LeaderboardBuildViewer.h"
#include "leaderboards/LeaderboardCardRebuild.h"
#include "leaderboards/LeaderboardMetadataFields.h"
#include "pets/PetManager.h"
#include "pets/PetRecords.h"
#include "spells/SpellManager.h"

namespace {

using engine::Color;
using lbmeta::Blank;
using lbmeta::EqualsIgnoringCase;
using lbmeta::TrimView;
using V = LeaderboardBuildViewer;

// The values index the per-kind tables in CreateSlot and ShowSlotTooltip (names, sizes, alphas,
// offsets), so a reorder or a new kind must be matched in each table. The header passes them as
// plain int because the enum is local to this file.
enum Kind { kOrb = 0, kPet = 1, kSpell = 2 };
// Used as the column of the alpha table and as the index of the tint and letter colour arrays, so
// the order occupied, empty, locked has to stay in step with them.
enum State { kOccupied = 0, kEmpty = 1, kLocked = 2 };

std::string Esc(std::string_view s) { return engine::RichText::Escape(s); }

// Returns a pointer into the caller's list, so it holds only as long as that list is alive and
// unchanged. With duplicate slot indices the first record wins; an absent list and an unused slot
// both give null.
template <class T>
const T* FindBySlot(const std::optional<std::vector<T>>& list, int slotIndex) {
    if (!list) return nullptr;
    for (const T& r : *list)
        if (r.slotIndex == slotIndex) return &r;
    return nullptr;
}

// Gives -1 for an absent or empty list, so that highest + 1 reads as zero slots needed. Negative
// indices in the records never raise the result above -1.
template <class T>
int Highest(const std::optional<std::vector<T>>& list) {
    int hi = -1;
    if (list)
        for (const T& r : *list) hi = std::max(hi, r.slotIndex);
    return hi;
}

// Step 1 and 2 of every count: what the build recorded, grown to its highest record.
template <class T>
std::optional<int> RecordedCount(const std::optional<std::vector<T>>& list, int count, int cap, bool petsGrowByOne) {
    // With a list, a recorded count is widened so a record beyond it still gets a slot: count 2
    // with a record in slot 3 and cap 6 gives max(2, 4) = 4. The cap wins over both, so a higher
    // record is not drawn.
    if (list) {
        const int hi = Highest(list);
        if (count > 0) return std::min(std::max(count, hi + 1), cap);
        // Records but no count: pets show just enough slots for the highest record (slot 1 gives
        // 2), while orbs and spells show the full cap.
        if (hi >= 0) return petsGrowByOne ? std::clamp(hi + 1, 1, 3) : cap;
        // An empty list without a count says nothing about the slots, so the caller is left to use
        // its fallback.
        return std::nullopt;
    }
    if (count > 0) return std::min(count, cap);
    return std::nullopt;
}

// Bit i stands for slot i: mask 5 (binary 101) means slots 0 and 2 are open and slot 1 is not.
// Indices outside 0 to 30 count as closed, which keeps the shift inside a 32-bit int and off its
// sign bit.
bool MaskBit(int mask, int slotIndex) { return slotIndex >= 0 && slotIndex < 31 && (mask & (1 << slotIndex)) != 0; }

// The first non-empty milestone icon found serves for the whole row, whatever the slot index. An
// empty result, also when no manager is alive, makes CreateSlot draw a letter instead.
std::string FirstMilestoneIcon(bool pets) {
    PrestigeManager* prestige = PrestigeManager::Instance;
    if (!prestige || !prestige->IsAlive()) return {};
    if (pets) {
        for (const auto& s : prestige->UnlockablePetSlots())
            if (!s.milestoneIcon.empty()) return s.milestoneIcon;
    } else {
        for (const auto& f : prestige->UnlockableFeatures())
            if (!f.milestoneIcon.empty()) return f.milestoneIcon;
    }
    return {};
}

}  // namespace

// ---- counts and states ----

int V::ResolveLeaderboardOrbSlotCount(const LeaderboardBossCardMetadata* b) {
    // A null build skips straight to the live manager's count, and with no live manager the answer
    // is 3. The clamp keeps at least one slot on the row.
    if (b)
        if (auto n = RecordedCount(b->legendaryOrbs, b->orbSlotCount, LeaderboardOrbSlotCount, false)) return *n;
    LegendaryOrbManager* orbs = LegendaryOrbManager::Instance;
    return orbs && orbs->IsAlive() ? std::clamp(orbs->SlotCount(), 1, 3) : 3;
}

int V::ResolveLeaderboardPetSlotCount(const LeaderboardBossCardMetadata* b) {
    if (b)
        if (auto n = RecordedCount(b->equippedPets, b->petSlotCount, LeaderboardPetSlotCount, true)) return *n;
    PetManager* pets = PetManager::Instance;
    // A pet manager that has no slots yet is treated like a missing one and gives 3; clamping its
    // zero would show a single slot.
    if (!pets || !pets->IsAlive() || pets->Slots().empty()) return 3;
    return std::clamp(static_cast<int>(pets->Slots().size()), 1, 3);
}

// Same order as the orb count, but with room for 6 slots and 6 as the last resort.
int V::ResolveLeaderboardSpellSlotCount(const LeaderboardBossCardMetadata* b) {
    if (b)
        if (auto n = RecordedCount(b->equippedSpells, b->spellSlotCount, LeaderboardSpellSlotCount, false)) return *n;
    SpellManager* spells = SpellManager::Instance;
    return spells && spells->IsAlive() ? std::clamp(spells->GetSpellSlotCountForDisplay(), 1, 6) : 6;
}

// A slot that holds a record is open whatever the mask says, and a negative mask means none was
// recorded, so everything counts as open. A mask of 0 is a real answer: each slot without a record
// is locked.
bool V::IsLeaderboardOrbSlotUnlocked(const LeaderboardBossCardMetadata* b, int i) {
    if (!b || FindBySlot(b->legendaryOrbs, i) || b->orbSlotUnlockMask < 0) return true;
    return MaskBit(b->orbSlotUnlockMask, i);
}

bool V::IsLeaderboardPetSlotUnlocked(const LeaderboardBossCardMetadata* b, int i) {
    if (!b || FindBySlot(b->equippedPets, i) || b->petSlotUnlockMask < 0) return true;
    return MaskBit(b->petSlotUnlockMask, i);
}

// The checks run from strongest evidence to weakest: a record in the slot, then a recorded mask,
// then the wave rule. So a spell recorded in slot 4 of an eternal build stays open, and only
// without a mask are the bare slots 4 and 5 locked.
bool V::IsLeaderboardSpellSlotUnlocked(const LeaderboardBossCardMetadata* b, int i) {
    if (b && FindBySlot(b->equippedSpells, i)) return true;
    if (b && b->spellSlotUnlockMask >= 0) return MaskBit(b->spellSlotUnlockMask, i);
    // The eternal wave plays with four spell slots.
    return !(b && IsEternalWaveCardMetadata(*b) && (i == 4 || i == 5));
}

// ---- texts ----

std::string V::BuildLeaderboardEmptySlotTooltip(bool isUnlocked) { return isUnlocked ? "Not occupied" : "Not unlocked"; }

Color V::GetLeaderboardEmptySlotTooltipColor(bool isUnlocked) {
    return isUnlocked ? Color{0.82f, 0.8f, 0.7f, 1} : Color{0.66f, 0.66f, 0.62f, 1};
}

// Levels below 1 are treated as unknown rather than printed. The pet line uses this text too.
std::string V::BuildLeaderboardSpellLevelText(int level) { return level >= 1 ? fmt::format("Lv {}", level) : "Lv ?"; }

// A star level below 1 is shown as 1, so level 12 with star level 0 reads "Lv 12  1*".
std::string V::BuildLeaderboardPetMetaText(const LeaderboardEquippedPetMetadata& pet) {
    return fmt::format("{}  {}*", BuildLeaderboardSpellLevelText(pet.level), std::max(pet.starLevel, 1));
}

// Returns null for a name that parses to 0, for a value that has no name in the table, and when
// there is no database. Callers therefore have to work without data; the name check also means
// only named values are cast to the enum.
const LegendaryPrefixData* V::GetLeaderboardLegendaryPrefixData(std::string_view prefixName) {
    const int prefix = lbmeta::ParseEnum(lbmeta::kPrefixes, prefixName, 0);
    if (prefix == 0 || !lbmeta::NameOf(lbmeta::kPrefixes, prefix)) return nullptr;
    LegendaryPrefixDatabase* db = LegendaryPrefixDatabase::Instance();
    return db ? db->GetData(static_cast<LegendaryPrefix>(prefix)) : nullptr;
}

// Falls back in steps: the database's display name, then the trimmed name from the metadata, then
// a generic label. The result is never blank, but it may be another player's text and is not
// escaped here.
std::string V::GetLeaderboardLegendaryPrefixDisplayName(std::string_view prefixName) {
    if (const LegendaryPrefixData* d = GetLeaderboardLegendaryPrefixData(prefixName); d && !Blank(d->displayName))
        return std::string(TrimView(d->displayName));
    if (!Blank(prefixName)) return std::string(TrimView(prefixName));
    return "Legendary Affix";
}

// Integer prefixes round down, so 7.9 shows as 7 and -0.5 as -1. Null data is allowed and takes
// the decimal path.
std::string V::FormatLeaderboardLegendaryValue(const LegendaryPrefixData* data, float value) {
    if (data && data->valueIsInteger) return fmt::format("{}", static_cast<long long>(std::floor(value)));
    // "0.#": one decimal at most.
    std::string s = fmt::format("{:.1f}", value);
    // Rounding comes first, so 12.96 becomes "13.0" and then "13", while 12.34 stays "12.3".
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    // A small negative such as -0.04 formats as "-0.0" and is cut to "-0" above; this drops the
    // stray sign.
    if (s == "-0") s = "0";
    return s;
}

std::string V::FormatLeaderboardLegendaryPrefixStatLine(std::string_view prefixName, float value) {
    const LegendaryPrefixData* data = GetLeaderboardLegendaryPrefixData(prefixName);
    const std::string v = FormatLeaderboardLegendaryValue(data, value);
    if (data && !Blank(data->statLineTemplate)) {
        std::string line = data->statLineTemplate;
        // Replaces each placeholder, not just the first; 7 is the length of "{value}". The search
        // resumes after the inserted number, so inserted text is never scanned again. With 12.5
        // and a non-integer prefix, "+{value}%" becomes "+12.5%".
        for (size_t at = line.find("{value}"); at != std::string::npos; at = line.find("{value}", at + v.size()))
            line.replace(at, 7, v);
        return line;
    }
    // Without a template the line is the display name and the value, as in "Name +12.5".
    return GetLeaderboardLegendaryPrefixDisplayName(prefixName) + " +" + v;
}

// An empty result is a signal, not an error: ShowSlotTooltip reads it as "nothing in this slot"
// and shows the empty-slot text. The spell and pet builders follow the same rule, so a blank name
// must keep giving an empty string.
std::string V::BuildLeaderboardOrbTooltip(const LeaderboardLegendaryOrbMetadata* orb) {
    if (!orb || Blank(orb->prefix)) return {};
    return GetLeaderboardLegendaryPrefixDisplayName(orb->prefix) + "\n" + FormatLeaderboardLegendaryPrefixStatLine(orb->prefix, orb->value);
}

std::string V::BuildLeaderboardSpellTooltip(const LeaderboardEquippedSpellMetadata* spell) {
    if (!spell || Blank(spell->name)) return {};
    return std::string(TrimView(spell->name)) + "\n" + BuildLeaderboardSpellLevelText(spell->level);
}

std::string V::BuildLeaderboardPetTooltip(const LeaderboardEquippedPetMetadata* pet) {
    if (!pet || Blank(pet->name)) return {};
    return fmt::format("{}\n{}\nBond Level: {}", TrimView(pet->name), BuildLeaderboardPetMetaText(*pet), std::max(pet->bondLevel, 0));
}

// Case and surrounding blanks are ignored. An empty or unknown rarity gets the grey at the end, so
// callers need no check of their own.
Color V::GetLeaderboardRarityColor(std::string_view rarity) {
    if (EqualsIgnoringCase(TrimView(rarity), "Mythic")) return {1, 0.22f, 0.12f, 1};
    if (EqualsIgnoringCase(TrimView(rarity), "Legendary")) return {1, 0.62f, 0.18f, 1};
    if (EqualsIgnoringCase(TrimView(rarity), "Epic")) return {0.66f, 0.42f, 1, 1};
    if (EqualsIgnoringCase(TrimView(rarity), "Rare")) return {0.28f, 0.58f, 1, 1};
    if (EqualsIgnoringCase(TrimView(rarity), "Uncommon")) return {0.34f, 0.74f, 0.39f, 1};
    return {0.64f, 0.66f, 0.68f, 1};
}

// ---- the rows ----

void V::CreateLeaderboardSlotRows(const LeaderboardBossCardMetadata& b) {
    // Each record handed to CreateSlot must be of the type its kind names, because it travels as
    // an untyped pointer. A null record is normal and means the slot holds nothing. A row that
    // does not exist is skipped without affecting the others.
    if (orbs_)
        for (int i = 0, n = ResolveLeaderboardOrbSlotCount(&b); i < n; ++i)
            CreateSlot(orbs_.get(), kOrb, i, IsLeaderboardOrbSlotUnlocked(&b, i), FindBySlot(b.legendaryOrbs, i));
    if (pets_)
        for (int i = 0, n = ResolveLeaderboardPetSlotCount(&b); i < n; ++i)
            CreateSlot(pets_.get(), kPet, i, IsLeaderboardPetSlotUnlocked(&b, i), FindBySlot(b.equippedPets, i));
    if (spells_)
        for (int i = 0, n = ResolveLeaderboardSpellSlotCount(&b); i < n; ++i)
            CreateSlot(spells_.get(), kSpell, i, IsLeaderboardSpellSlotUnlocked(&b, i), FindBySlot(b.equippedSpells, i));
}

void V::CreateSlot(engine::GameObject* row, int kind, int slotIndex, bool isUnlocked, const void* record) {
    // At most one of these three is non-null, and the rest of the method branches on them. The
    // cast trusts kind, so a mismatched pair would read the wrong type.
    const auto* orb = kind == kOrb ? static_cast<const LeaderboardLegendaryOrbMetadata*>(record) : nullptr;
    const auto* pet = kind == kPet ? static_cast<const LeaderboardEquippedPetMetadata*>(record) : nullptr;
    const auto* spell = kind == kSpell ? static_cast<const LeaderboardEquippedSpellMetadata*>(record) : nullptr;
    // A record with a blank name does not fill the slot. Since any record also makes its slot
    // count as unlocked, such a slot is drawn as empty, not as locked.
    const bool occupied = (orb && !Blank(orb->prefix)) || (pet && !Blank(pet->name)) || (spell && !Blank(spell->name));
    const int state = occupied ? kOccupied : isUnlocked ? kEmpty : kLocked;
    const std::string rarity = pet ? pet->rarity : spell ? spell->rarity : std::string();
    const Color rc = GetLeaderboardRarityColor(rarity);
    static constexpr const char* kNames[] = {"Orb", "Pet", "Spell"};
    const Color locked{0.055f, 0.055f, 0.052f, 0.46f};
    Color back;
    switch (kind) {
        case kOrb: back = state == kOccupied ? Color{0.2f, 0.17f, 0.08f, 0.94f} : state == kEmpty ? Color{0.1f, 0.1f, 0.095f, 0.56f} : locked; break;
        case kPet:
            // Moves a dark base 30% of the way to the rarity colour. For Epic the red channel is
            // 0.12 + 0.3 * (0.66 - 0.12) = 0.282.
            back = state == kOccupied ? Color{0.12f + 0.3f * (rc.r - 0.12f), 0.11f + 0.3f * (rc.g - 0.11f), 0.1f + 0.3f * (rc.b - 0.1f), 0.94f}
                   : state == kEmpty ? Color{0.09f, 0.09f, 0.085f, 0.58f}
                                     : locked;
            break;
        default: back = state == kOccupied ? Color{0.12f, 0.13f, 0.17f, 0.94f} : state == kEmpty ? Color{0.09f, 0.09f, 0.085f, 0.58f} : locked;
    }
    auto* slot = engine::UiFactory::CreateImage(fmt::format("{}{}", kNames[kind], slotIndex + 1), &row->transform(), back);
    auto* hints = slot->gameObject()->AddComponent<engine::LayoutElement>();
    static constexpr float kPreferred[3][2] = {{72, 72}, {108, 106}, {132, 124}};
    static constexpr float kMinimum[3][2] = {{64, 64}, {82, 86}, {92, 94}};
    hints->preferredWidth = kPreferred[kind][0];
    hints->preferredHeight = kPreferred[kind][1];
    hints->minWidth = kMinimum[kind][0];
    hints->minHeight = kMinimum[kind][1];
    hints->flexibleWidth = 1;
    // Pet and spell slots centre their icon through a layout group that leaves child sizes alone;
    // an orb slot has none and relies on the icon's own centre anchors below.
    if (kind != kOrb) {
        auto* column = slot->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
        column->padding = kind == kPet ? engine::RectOffset{8, 8, 8, 6} : engine::RectOffset{8, 8, 8, 8};
        column->spacing = kind == kPet ? 1 : 0;
        column->childAlignment = engine::TextAnchor::MiddleCenter;
        column->childControlWidth = column->childControlHeight = false;
        column->childForceExpandWidth = column->childForceExpandHeight = false;
    }

    // The picture: the orb's prefix, the pet's or the spell's icon; empty slots show the milestone's.
    std::string picture;
    // Any lookup that fails here, such as an unknown pet or no live spell manager, leaves the
    // picture empty and leads to the letter further down.
    if (state == kOccupied) {
        if (orb)
            if (const LegendaryPrefixData* d = GetLeaderboardLegendaryPrefixData(orb->prefix)) picture = d->icon;
        if (pet)
            if (auto def = LeaderboardCardRebuild::ResolveLeaderboardPetDefinition(pet->name))
                picture = !def->icon.empty() ? def->icon : def->iconPlaceholder;
        if (spell)
            if (SpellManager* spells = SpellManager::Instance; spells && spells->IsAlive())
                picture = spells->GetSpellIconByName(TrimView(spell->name));
    } else if (kind != kSpell) {
        picture = FirstMilestoneIcon(kind == kPet);
    }
    const float iconSize = kind == kOrb ? (state == kOccupied ? 46 : 34.5f) : kind == kPet ? 68 : 88;
    auto* icon = engine::UiFactory::CreateImage("Icon", &slot->transform());
    // Keeps the icon from taking the tap, which belongs to the button on the slot behind it.
    icon->raycastTarget = false;
    icon->preserveAspect = true;
    auto* iconRect = icon->rectTransform();
    iconRect->anchorMin = iconRect->anchorMax = {0.5f, 0.5f};
    iconRect->sizeDelta = {iconSize, iconSize};
    auto* iconHints = icon->gameObject()->AddComponent<engine::LayoutElement>();
    iconHints->preferredWidth = iconHints->preferredHeight = iconSize;
    // The sprite keeps its own colours, and only its alpha tells the states apart: an orb slot's
    // picture goes from 1 to 0.48 when empty and 0.26 when locked.
    if (!picture.empty()) {
        icon->spriteName = picture;
        static constexpr float kAlpha[3][3] = {{1, 0.48f, 0.26f}, {1, 0.5f, 0.24f}, {1, 1, 1}};
        icon->color = Color::White().WithAlpha(kAlpha[kind][state]);
    } else {
        static const Color kOrbTint[3] = {{1, 0.86f, 0.32f, 0.34f}, {0.45f, 0.45f, 0.42f, 0.56f}, {0.3f, 0.3f, 0.28f, 0.42f}};
        static const Color kPetTint[3] = {{0, 0, 0, 0}, {0.35f, 0.35f, 0.33f, 0.65f}, {0.35f, 0.35f, 0.33f, 0.38f}};
        // Without a sprite the icon image becomes a tinted plate behind the letter. Filled pet and
        // spell slots take the rarity colour at 0.42 alpha; an empty or locked spell slot has a
        // fully transparent plate, so only its "S" shows.
        if (kind == kOrb) icon->color = kOrbTint[state];
        else if (state == kOccupied) icon->color = rc.WithAlpha(0.42f);
        else icon->color = kind == kPet ? kPetTint[state] : Color{0, 0, 0, 0};
        static const Color kOrbLetter[3] = {{1, 0.92f, 0.58f, 1}, {0.58f, 0.58f, 0.55f, 1}, {0.42f, 0.42f, 0.39f, 1}};
        static const Color kOtherLetter[3] = {{0.95f, 0.91f, 0.78f, 1}, {0.55f, 0.55f, 0.52f, 1}, {0.42f, 0.42f, 0.39f, 1}};
        engine::Label* letter = CreateLeaderboardPanelText(&icon->transform(), "Fallback", kind == kOrb ? 20 : 22);
        letter->SetText(kind == kOrb ? (state == kOccupied ? "*" : "O") : kind == kPet ? "P" : "S");
        letter->bold = true;
        letter->alignment = engine::TextAnchor::MiddleCenter;
        letter->color = kind == kOrb ? kOrbLetter[state] : kOtherLetter[state];
        letter->rectTransform()->StretchToParent();
    }

    // A tap tells what the slot held, or why it is empty. The record is copied: the tap
    // may come after the next opening.
    auto* button = slot->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(slot);
    engine::Transform* anchor = &slot->transform();
    engine::Ref<LeaderboardBuildViewer> self = this;
    // Each branch copies the record as its concrete type, since an untyped pointer cannot be
    // copied by value. The handler then passes the address of its own copy, together with the
    // matching kind.
    if (orb) {
        const LeaderboardLegendaryOrbMetadata copy = *orb;
        contentClicks_ += button->onClick.Subscribe([self, copy, isUnlocked, anchor] {
            if (self) self->ShowSlotTooltip(kOrb, &copy, isUnlocked, anchor);
        });
    } else if (pet) {
        const LeaderboardEquippedPetMetadata copy = *pet;
        contentClicks_ += button->onClick.Subscribe([self, copy, isUnlocked, anchor] {
            if (self) self->ShowSlotTooltip(kPet, &copy, isUnlocked, anchor);
        });
    } else if (spell) {
        const LeaderboardEquippedSpellMetadata copy = *spell;
        contentClicks_ += button->onClick.Subscribe([self, copy, isUnlocked, anchor] {
            if (self) self->ShowSlotTooltip(kSpell, &copy, isUnlocked, anchor);
        });
    } else {
        // No record at all: the null leads to the "Not occupied" or "Not unlocked" text, chosen by
        // the flag captured when the slot was built.
        contentClicks_ += button->onClick.Subscribe([self, kind, isUnlocked, anchor] {
            if (self) self->ShowSlotTooltip(kind, nullptr, isUnlocked, anchor);
        });
    }
}

// The record must match kind here as well, and kind must be 0 to 2 because it indexes the offsets.
// With no live tooltip system the tap does nothing.
void V::ShowSlotTooltip(int kind, const void* record, bool isUnlocked, engine::Transform* anchor) {
    TooltipSystem* tips = TooltipSystem::Instance;
    if (!tips || !tips->IsAlive() || !anchor) return;
    static constexpr float kOffset[3] = {68, 86, 92};
    const engine::Vector2 offset{0, kOffset[kind]};
    std::string text;
    Color background, color;
    if (kind == kOrb) text = BuildLeaderboardOrbTooltip(static_cast<const LeaderboardLegendaryOrbMetadata*>(record));
    if (kind == kPet) text = BuildLeaderboardPetTooltip(static_cast<const LeaderboardEquippedPetMetadata*>(record));
    if (kind == kSpell) text = BuildLeaderboardSpellTooltip(static_cast<const LeaderboardEquippedSpellMetadata*>(record));
    // Covers both a null record and one with a blank name. The branches below may dereference the
    // record because a non-empty text can only come from a non-null one.
    if (text.empty()) {
        text = BuildLeaderboardEmptySlotTooltip(isUnlocked);
        background = {0.08f, 0.08f, 0.075f, 0.96f};
        color = GetLeaderboardEmptySlotTooltipColor(isUnlocked);
    } else if (kind == kOrb) {
        background = {0.12f, 0.1f, 0.06f, 0.96f};
        color = {1, 0.91f, 0.68f, 1};
    } else if (kind == kPet) {
        background = {0.1f, 0.09f, 0.08f, 0.96f};
        color = GetLeaderboardRarityColor(static_cast<const LeaderboardEquippedPetMetadata*>(record)->rarity);
    } else {
        background = {0.09f, 0.1f, 0.14f, 0.96f};
        color = GetLeaderboardRarityColor(static_cast<const LeaderboardEquippedSpellMetadata*>(record)->rarity);
    }
    // Names come from another player's metadata.
    tips->Show(Esc(text), anchor, 3.5f, background, color, 0.18f, offset, true, 0);
}
