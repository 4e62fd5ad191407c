#pragma once
// The draw that is open on the flask: whether one is dealing (no other may start), the
// Spirit Moth's nested hold on the flask, whether a tap started it (told once when it is
// settled), its number (steps of an earlier draw leave a later one alone), the eternal
// batch's rarity for its gold card, the cards dealt, and where the kept card flies when not
// to the inventory button. And the souls it owes until its card is kept: noted in the
// spend's own commit, dropped in the keep's. Owned by the flask, which is its Host, handed
// on each call; included only by the flask's own sources (and their tests).
//
// The deal, keeping, the gamble card, the reroll and the Spirit Moth's free draw are in
// FlaskCardDraw.cpp: a tap spends a charge and deals three cards by the level's rates, the
// player keeps one (or the gamble card) or rerolls for dragon essence.
//
//   draw.SpawnCards(host);                    // a tap on a full flask
//   draw.NoteOwedSouls(charge);               // inside the spend's SaveChange
//   draw.Settle();                            // inside the keep's SaveChange
#include <cstddef>
#include <string>
#include <vector>

#include "cards/SoulCardTypes.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "flask/FlaskDrawPanel.h"
#include "flask/FlaskEternalPlan.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
}  // namespace engine
class Card;
class FlaskManager;
class SoulBank;

class FlaskOpenDraw {
public:
    // What the draw asks of the flask (the draw screen's questions too).
    class Host : public FlaskDrawPanel::Host {
    public:
        virtual FlaskManager* Flask() = 0;
        virtual SoulBank* Bank() const = 0;
        virtual FlaskDrawPanel& Panel() = 0;
        virtual engine::Button* TapTarget() const = 0;
        // Where a kept card flies by default (the bottom bar's inventory button).
        virtual engine::RectTransform* KeptCardTarget() const = 0;
        virtual bool CanAffordCardSpawn(int total) const = 0;
        virtual bool IsGambleCardUnlocked() const = 0;
        virtual int GetGoldMinutesForRarity(Rarity rarity) const = 0;
        virtual void ShowNotEnoughSoulsTooltip() = 0;
        // The eternal slot's refill starts again once a spend leaves room.
        virtual void KeepRefillRunning() = 0;
        virtual void ShowDrawScreen() = 0;
        virtual Rarity RollRarity() = 0;
        // A normal batch's pity: grown without a legendary, reset with one.
        virtual void GrowPityAfterBatch(bool legendaryDealt) = 0;
        virtual FlaskEternalPlan::DrawPlan BuildEternalDrawPlan() = 0;
        virtual void CountSpellOffer(const FlaskEternalPlan::DrawPlan& plan) = 0;
        virtual void CountDraw() = 0;
        virtual int DrawsThisLevel() const = 0;
        virtual void UpdateAllSliders(int total) = 0;
        virtual void UpdateForceFieldState() = 0;
        virtual engine::Routine DelayedUpdateSliders(float seconds) = 0;
        virtual void SetSliderButtonInteractable(bool interactable) = 0;

    protected:
        ~Host() = default;
    };

    // --- the draw (FlaskCardDraw.cpp) ---
    void SpawnCards(Host& host);
    bool TryBeginCardDraw(Host& host, bool playSpawnEffect, int& previousTotal, bool consumeSouls,
                          bool allowDuringSpiritMothAnimation, bool hideFlaskDuringDraw);
    engine::Routine SpawnCardsRoutine(Host& host, int generation);
    // The dealt cards' views back to their pool (the containers' own furniture stays).
    void ClearCardContainers(Host& host);
    static void RestartParticleSystem(engine::GameObject* effect);
    void PlaySpawnEffect(Host& host);
    void PlayMothSpawnEffect(Host& host);
    engine::GameObject* ResolveSpawnCardTemplate(Host& host, bool isEternal) const;
    void ResolveManualSpawnIfNeeded();
    // Keeping, the gamble card, the reroll.
    void SaveSelectedCard(Host& host);
    void RedeemGoldCard(Host& host, Card* goldCard);
    engine::Routine AnimateAndResolveGambleCard(Host& host, engine::Ref<Card> gambleCard, bool isSuccess);
    engine::RectTransform* ResolveGambleAnimationTarget(Host& host) const;
    void SpawnSoulPowerGainText(Host& host, const engine::BigDouble& amount);
    void DealGambleCard(Host& host, const engine::BigDouble& totalSoulPower);
    Card* CurrentGambleCard(Host& host) const;
    void OnRerollButtonClicked(Host& host);
    engine::Routine RerollUnlockedCards(Host& host, int generation);
    engine::Routine SpawnCardsIntoSlots(Host& host, int generation);
    // "0min", "30min", "1h", "1h 30min".
    static std::string FormatGoldDuration(int totalMinutes);
    // The Spirit Moth's free draw.
    engine::Routine RunSpiritMothAutoDrawSequence(Host& host, float previewDurationOverride, float revealDelayOverride);
    engine::RectTransform* PrepareSpiritMothAutoCard(Host& host, Card* card);
    engine::RectTransform* ResolveSpiritMothAnchor(Host& host);
    static Card* GetRandomSpawnedCard(const std::vector<engine::Ref<Card>>& cards);
    void AbortSpiritMothAutoDraw(Host& host);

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
    engine::Ref<engine::RectTransform> mainCanvasRect_;  // the moth's card without its own anchor

    void FlyKeptCard(Host& host, Card* card);
};
