#pragma once
// The grid's filter row: the bow, armour and spell filters and the deleted-cards button at
// the row's end (found by its name or copied from a filter when the screen has none), its
// icon, and the row grown to hold it. Any may be none; the cards' scene part hands them
// over. Owned by the soul armory, which binds the taps; included only by the soul cards'
// own sources (and their tests).
//
//   row.SetFilters(bow, armor, spell);
//   if (row.EnsureDeletedButton()) ...bind row.Deleted()...; row.ApplyDeletedIcon(tuning);
//   row.Paint(tuning, grid.Filter(), grid.ShowingDeleted());
#include <string>

#include "cards/SoulCardTypes.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
}
struct SoulArmoryTuning;

class ArmoryFilterRow {
public:
    using ButtonRef = engine::Ref<engine::Button>;
    static constexpr const char* DeletedCardsButtonName = "DeletedCardsFilterButton";

    void SetFilters(engine::Button* bow, engine::Button* armor, engine::Button* spell);
    void SetDeleted(engine::Button* deleted);
    const ButtonRef& Bow() const { return bow_; }
    const ButtonRef& Armor() const { return armor_; }
    const ButtonRef& Spell() const { return spell_; }
    const ButtonRef& Deleted() const { return deleted_; }

    // The deleted-cards button: the screen's, else the row's child of that name, else a copy
    // of the last filter at the row's end. False when there is no row to look in.
    bool EnsureDeletedButton();
    // The tuning's icon on it, kept aspect (the icon is read once).
    void ApplyDeletedIcon(const SoulArmoryTuning& tuning);
    // The row grows to hold every button side by side; it never shrinks.
    void ExpandRowForDeletedButton() const;
    void SetDeletedEnabled(bool enabled) const;
    // The shown filter's button, and the deleted one while its view is on, in the active colour.
    void Paint(const SoulArmoryTuning& tuning, CardType filter, bool showingDeleted) const;

private:
    ButtonRef bow_, armor_, spell_, deleted_;
    std::string deletedIcon_;
};
