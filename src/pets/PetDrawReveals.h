#pragma once
// The summon show's reveals: each result card entering with its sound, the count-up of a
// high-rarity result (armory/DrawReveal.h), the skip that completes it at once, the
// results shown at once, and the auto-fuse show. No state of its own (the cards are
// PetDrawShow's, the routine and the skip PetDraws'): the pet manager is its Host, handed
// on each call, and runs its routines. Included only by the pets' own sources (and tests).
//
//   co_await PetDrawReveals::DisplayDrawnReward(host, reward, copy);
//   PetDrawReveals::HandlePanelClose(host);     // skips a running show, else closes
#include <cstddef>
#include <memory>
#include <vector>

#include "armory/DrawReveal.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "pets/PetManager.h"
#include "pets/PetRecords.h"

class PetDraws;
class PetDrawShow;
class PetListItemView;
struct PetTuning;

class PetDrawReveals {
public:
    using DrawReward = PetManager::DrawReward;
    using Decision = DrawReveal::Decision<PetRarity>;
    using Profile = DrawReveal::Profile;

    class Host {
    public:
        virtual const PetTuning& Tuning() const = 0;
        virtual PetDraws& Draws() = 0;
        virtual PetDrawShow& Show() = 0;
        // The count-up over one card, run with the host as its reveal host.
        virtual engine::Routine CountUpReveal(engine::Ref<PetListItemView> card, std::shared_ptr<DrawReward> reward,
                                              Decision decision, Profile profile) = 0;

    protected:
        ~Host() = default;
    };

    // The close button's and the panel's tap: skips a running show, else closes.
    static void HandlePanelClose(Host& host);
    static engine::Routine DisplayDrawnReward(Host& host, DrawReward reward, PetInstanceRef instance);
    // The running draw's results from `from` on, at once.
    static void ShowResultsInstantly(Host& host, size_t from);
    static engine::Routine DisplayAutoFuseRewards(Host& host, std::vector<PetInstanceRef> revealInstances);

    static Profile HighRarityProfile(PetRarity rarity);
    static Profile ScaledProfile(PetRarity rarity, bool condensed);
    static Decision BuildDecision(PetRarity rarity, const std::vector<PetRaritySpawnChance>* pool);
    static float EaseOutQuadratic(float t);
    static bool PlaysSpawnEffect(const Host& host, const PetListItemView* card, const DrawReward* reward);
    // While skipping, a high-rarity card jumps to its final look (true when it did).
    static bool TryForceComplete(Host& host, PetListItemView* card, const DrawReward* reward);
    static engine::Routine WaitForSecondsSkippable(Host& host, float duration, engine::Ref<PetListItemView> card,
                                                   std::shared_ptr<DrawReward> reward);

private:
    static void DisplayRemainingAutoFuseRewardsInstantly(Host& host, const std::vector<PetInstanceRef>& list, int start);
    static engine::Routine PlayRarityCountUpReveal(Host& host, engine::Ref<PetListItemView> card,
                                                   std::shared_ptr<DrawReward> reward, Decision decision, bool condensed);
};
