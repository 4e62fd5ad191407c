#pragma once
// The draw that is open on the flask: whether one is dealing (no other may start), the
// Spirit Moth's nested hold on the flask, whether a tap started it (told once when it is
// settled), its number (steps of an earlier draw leave a later one alone), the eternal
// batch's rarity for its gold card, the cards dealt, and where the kept card flies when not
// to the inventory button. And the souls it owes until its card is kept: noted in the
// spend's own commit, dropped in the keep's. Owned by the flask; included only by the
// flask's own sources (and their tests).
//
//   const int generation = draw.Begin();      // a new draw: its number
//   draw.NoteOwedSouls(charge);               // inside the spend's SaveChange
//   draw.Settle();                            // inside the keep's SaveChange
#include <cstddef>
#include <vector>

#include "cards/SoulCardTypes.h"
#include "engine/core/Object.h"

namespace engine {
class RectTransform;
}
class Card;

class FlaskOpenDraw {
public:
    bool Dealing() const { return dealing_; }
    void SetDealing(bool dealing) { dealing_ = dealing; }
    // Marks a draw dealing and gives it the next number.
    int Begin();
    int Generation() const { return generation_; }
    bool IsCurrent(int generation) const { return generation == generation_; }

    bool HeldByMoth() const { return mothHoldDepth_ > 0; }
    int MothHoldDepth() const { return mothHoldDepth_; }
    void HoldForMoth() { ++mothHoldDepth_; }
    // False when nothing held it.
    bool ReleaseForMoth();

    bool TapStarted() const { return tapStarted_; }
    void MarkTapStarted() { tapStarted_ = true; }
    // True once for a tap-started draw: the caller tells the others.
    bool TakeTapStarted();

    Rarity BatchRarity() const { return batchRarity_; }
    void SetBatchRarity(Rarity rarity) { batchRarity_ = rarity; }

    const std::vector<engine::Ref<Card>>& Cards() const { return cards_; }
    void AddCard(Card* card);
    void EraseCard(size_t index);
    void ClearCards();

    // The kept card's flight target for the next keep only.
    void SetKeepTarget(engine::RectTransform* target);
    // The target set for this keep (none: the inventory button), cleared.
    engine::RectTransform* TakeKeepTarget();
    void ClearKeepTarget();

    // The souls owed: added to a note already there (a second deal before a keep).
    static void NoteOwedSouls(int charge);
    // Drops the note and saves; nothing when there is none.
    static void Settle();
    // The note's souls; none when no draw owes.
    static bool Owed(int& souls);
    static void DropOwed();

private:
    bool dealing_ = false;
    int mothHoldDepth_ = 0;
    bool tapStarted_ = false;
    int generation_ = 0;
    Rarity batchRarity_ = Rarity::Rare;  // the eternal plan's, for the gold card
    std::vector<engine::Ref<Card>> cards_;
    engine::Ref<engine::RectTransform> keepTarget_;
};
