#pragma once
// The grid's filter row: the bow, armour and spell filters and the deleted-cards button at
// the row's end (found by its name or copied from a filter when the screen has none), its
// icon, and the row grown to hold it. Any may be none; the cards' scene part hands them
// over. A filter tap drops lock-select mode's changes and toggles the grid's filter; the
// deleted-cards button opens only with cards to restore (or while their view shows). Owned
// by the soul armory, which is its Host on each tap; included only by the soul cards' own
// sources (and their tests).
//
//   row.SetFilters(bow, armor, spell);
//   row.BindDeletedButton(host);       // found or made, its tap bound, the row grown
//   row.Apply(host, CardType::Bow);    // a second tap on the shown type shows every card
#include <string>

#include "cards/SoulCardTypes.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
}
class ArmoryGrid;
class ArmoryHooks;
class DeletedCardHistory;
struct SoulArmoryTuning;

class ArmoryFilterRow {
public:
    using ButtonRef = engine::Ref<engine::Button>;
    static constexpr const char* DeletedCardsButtonName = "DeletedCardsFilterButton";

    // What a tap asks of the armory.
    class Host {
    public:
        virtual const SoulArmoryTuning& ScreenTuning() const = 0;
        virtual ArmoryGrid& Grid() = 0;
        virtual const DeletedCardHistory& DeletedCards() const = 0;
        virtual const ArmoryHooks& Hooks() const = 0;
        virtual void EndLockSelectMode(bool apply) = 0;
        virtual void UpdateInventoryDisplay(bool keepSelection) = 0;
        virtual void OnDeletedCardsButtonClicked() = 0;
        // Kept with the armory's other taps.
        virtual void KeepScreenTap(engine::Subscription tap) = 0;

    protected:
        ~Host() = default;
    };

    // --- the taps ---
    // Lock-select mode's changes dropped, the type toggled, the grid refreshed keeping its choice.
    void Apply(Host& host, CardType type) const;
    // Every type and the live cards again.
    void Reset(Host& host) const;
    void Repaint(Host& host) const;
    // The deleted-cards button found or made, its tap bound, its icon set and the row grown;
    // then whether it opens, and the folding row told to redraw.
    void BindDeletedButton(Host& host);
    // Open with cards to restore, or while their view shows (to leave it).
    void RefreshDeletedButton(Host& host) const;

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
