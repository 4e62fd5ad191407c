/*
 * Turns drawn rewards into cards and plays their reveals. DisplayDrawnReward handles one reward:
 * it takes a card from the show, fills it by kind, brings it in, then plays either a plain sound
 * or the longer count-up. DisplayAutoFuseRewards sends each upgraded copy through the same
 * routine. The skipping flag in the host's PetDraws ties it together: HandlePanelClose sets it,
 * the waits look at it every frame, and the auto-fuse loop then shows its remaining cards without
 * animation.
 */
#include "pets/PetDrawReveals.h"

#include <algorithm>
#include <memory>

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetListItemView.h"
#include "pets/PetDraws.h"
#include "pets/PetDrawShow.h"
#include "pets/PetProgressRules.h"
#include "pets/PetSummonRoll.h"
#include "pets/PetTuning.h"


// --- the panel and its cards ----------------------------------------------------------------



using DrawRewardKind = PetManager::DrawRewardKind;

// With no routine running the press closes the panel. During a show it asks for a skip instead and
// brings the cards to their final state, so closing takes another press once the routine is
// forgotten.
void PetDrawReveals::HandlePanelClose(Host& host) {
    PetDraws& draws = host.Draws();
    PetDrawShow& show = host.Show();
    PetDrawShow::StopRevealSound();
    if (!draws.Routine()) {
        show.ClosePanel();
        return;
    }
    draws.SetSkipping(true);
    show.ForceFinalState();
}





// --- one result --------------------------------------------------------------------------------

engine::Routine PetDrawReveals::DisplayDrawnReward(Host& host, DrawReward reward, PetInstanceRef instance) {
    // The host is held by reference across the waits and must outlive the routine; the reward and
    // the copy are taken by value and live as long as it does.
    PetDrawShow& show = host.Show();
    const PetTuning& tuning = host.Tuning();
    if (!show.List()) co_return;
    engine::GameObject* go = show.AcquireCard();
    if (!go) co_return;
    auto* raw = go->GetComponent<PetListItemView>();
    if (!raw) co_return;
    // The card can go away during a wait, so after the first one it is reached through this
    // reference and checked again; the raw pointer serves only the set-up before that.
    const engine::Ref<PetListItemView> card = raw;

    bool isNew = false, upgrade = false;
    if (reward.Kind == DrawRewardKind::Pet) {
        // Set for auto-fuse cards. isNew stays false even for a copy still marked as newly
        // acquired, so the upgrade sound is the one chosen below.
        if (reward.ForceUpgradeReward) {
            upgrade = true;
        } else if (instance) {
            isNew = instance->isNewlyAcquired;
            upgrade = PetProgressRules::IsInstanceUpgradable(instance.get());
        }
    }
    const bool high = PetSummonRoll::IsHighRarity(reward.Rarity);
    const Decision decision = BuildDecision(reward.Rarity, reward.DropPool ? &*reward.DropPool : nullptr);

    switch (reward.Kind) {
        case DrawRewardKind::Pet: raw->Configure(instance, nullptr, false); break;
        case DrawRewardKind::BondingStones:
            raw->ConfigureBondingStones(tuning.bondingStoneRewardIcon, reward.BondingStoneAmount, reward.Rarity);
            break;
        case DrawRewardKind::AwakeningStones:
            raw->ConfigureAwakeningStones(tuning.awakeningStoneRewardIcon, reward.AwakeningStoneAmount, reward.Rarity);
            break;
    }
    // A high rarity other than Legendary always counts up. Legendary does so when the decision
    // holds intro shakes or a fakeout; otherwise it takes the plain entrance with the legendary
    // sound and a hold.
    const bool countUp =
        high && (decision.playIntroShakes || reward.Rarity != PetRarity::Legendary || decision.playFakeout);

    // Entrance: grow in with a slight overshoot and fade in.
    engine::Tween::Kill(go, true);
    // Earlier tweens on the card were ended just above; one still running would fight this reset
    // and the new growth over the same scale.
    go->transform().SetLocalScale({0, 0, 1});
    engine::Tweens::Scale(go->transform(), 1.0f, countUp ? 0.24f : 0.3f).SetEase(engine::Ease::OutBack);
    if (engine::PanelGroup* g = PetDrawShow::CardGroup(raw)) {
        engine::Tween::Kill(g, true);
        g->alpha = 0;
        engine::Tweens::Fade(*g, 1.0f, countUp ? 0.22f : 0.3f).SetEase(engine::Ease::Linear);
    }

    // The nested routines share this one reward, which stays alive until the last of them lets go.
    const auto shared = std::make_shared<DrawReward>(reward);
    if (countUp) {
        // The count-up starts while the entrance still runs: about 0.06 of its 0.24 seconds have
        // passed.
        co_await WaitForSecondsSkippable(host, 0.06f, card, shared);
        co_await PlayRarityCountUpReveal(host, card, shared, decision, false);
    } else {
        if (reward.Rarity >= tuning.minRarityForDrawSpawnEffect)
            if (PetListItemView* c = card.get()) c->PlaySpawnEffect();
        DualVolumeControl* hub = DualVolumeControl::Instance;
        if (!high) {
            // New outranks upgrade: a copy that is both plays the new-reward sound.
            if (isNew) {
                if (hub) hub->PlayNewRewardSound();
            } else if (upgrade) {
                if (hub) hub->PlayUpgradeRewardSound();
            } else {
                show.PlayCardSound();
            }
        } else {
            // An earlier reveal's sound is cut first so that it doesn't run on under this one.
            PetDrawShow::StopRevealSound();
            if (hub) hub->PlayCardLegendarySound();
            co_await WaitForSecondsSkippable(host, HighRarityProfile(reward.Rarity).postRevealHold, card, shared);
        }
    }
    // The amount comes after the card's own reveal. The skip flag is read here, at the moment the
    // amount starts, not when the card appeared.
    if (reward.Kind == DrawRewardKind::AwakeningStones)
        if (PetListItemView* c = card.get()) co_await c->PlayCurrencyRewardAmountReveal(host.Draws().Skipping());
    // A short gap before the next card, which runs its full length even when skipping.
    co_await engine::WaitForSeconds(0.035f);
}




// Shows results from the given index on and leaves earlier cards alone: with ten results and from
// at 7, those at 7, 8 and 9 are added. An index past the end, or no active draw, adds nothing.
void PetDrawReveals::ShowResultsInstantly(Host& host, size_t from) {
    PetDraws& draws = host.Draws();
    PetDrawShow& show = host.Show();
    const PetTuning& tuning = host.Tuning();
    if (!draws.Active()) return;
    const std::vector<DrawReward>& results = draws.Active()->results;
    for (size_t i = from; i < results.size(); ++i) {
        const DrawReward& r = results[i];
        switch (r.Kind) {
            case DrawRewardKind::Pet: show.DisplayPetInstantly(r.Instance); break;
            case DrawRewardKind::BondingStones: show.DisplayBondingStoneInstantly(tuning, r.BondingStoneAmount, r.Rarity); break;
            case DrawRewardKind::AwakeningStones:
                show.DisplayAwakeningStoneInstantly(tuning, r.AwakeningStoneAmount, r.Rarity);
                break;
        }
    }
}



// --- auto-fuse -------------------------------------------------------------------------------------

engine::Routine PetDrawReveals::DisplayAutoFuseRewards(Host& host, std::vector<PetInstanceRef> list) {
    PetDraws& draws = host.Draws();
    host.Show().ClearList();
    for (size_t i = 0; i < list.size(); ++i) {
        const PetInstanceRef copy = list[i];
        if (!copy || !copy->pet) continue;
        // Catches a skip asked for before the first card, which has not been shown yet, so the
        // rest begins at i itself.
        if (draws.Skipping()) {
            DisplayRemainingAutoFuseRewardsInstantly(host, list, static_cast<int>(i));
            break;
        }
        // A named result: a temporary inside the co_await expression is destroyed twice by g++ 12.
        DrawReward upgraded{DrawRewardKind::Pet, copy->pet, copy->pet->rarity, 0, 0, std::nullopt, true, copy};
        co_await DisplayDrawnReward(host, upgraded, copy);
        // This card has had its turn, so the rest begins one further: a skip during index 2 of
        // five shows 3 and 4 at once.
        if (draws.Skipping()) {
            DisplayRemainingAutoFuseRewardsInstantly(host, list, static_cast<int>(i) + 1);
            break;
        }
    }
    // Both ways out of the loop pass here. A routine still on record would make the next close
    // press skip again instead of closing, and a flag left on would rush the next show.
    draws.ForgetRoutine();
    draws.SetSkipping(false);
}

// A negative start is raised to 0 before the unsigned conversion, which would otherwise turn it
// into a huge index and show nothing. Null copies and copies without a pet are passed over.
void PetDrawReveals::DisplayRemainingAutoFuseRewardsInstantly(Host& host, const std::vector<PetInstanceRef>& list,
                                                              int start) {
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < list.size(); ++i)
        if (list[i] && list[i]->pet) host.Show().DisplayPetInstantly(list[i]);
}

// --- the high-rarity reveal ------------------------------------------------------------------------

PetDrawReveals::Profile PetDrawReveals::HighRarityProfile(PetRarity) { return DrawReveal::ForTier(0); }

// The rarity makes no difference yet: HighRarityProfile ignores it and returns the tier 0 profile
// for all. The uncondensed form is returned unchanged.
PetDrawReveals::Profile PetDrawReveals::ScaledProfile(PetRarity rarity, bool condensed) {
    Profile p = HighRarityProfile(rarity);
    if (!condensed) return p;
    const float k = 0.74f;
    // Set outright to 1.048, whatever the profile held; fakeoutPitch below is replaced likewise,
    // while the punch scale is multiplied.
    p.focusScale = 1 + 0.06f * 0.8f;
    // Walks the time fields of the local copy and shortens each to 74 percent, so 0.5 seconds
    // becomes 0.37. A time field added to the profile must be listed here too, or it keeps its
    // full length.
    for (float* t : {&p.introDelay, &p.stepAfterShakePause, &p.legendarySecondShakePause, &p.legendaryPostShakeDelay,
                     &p.startStepDelay, &p.endStepDelay, &p.fakeoutDelay, &p.fakeoutHold, &p.revealDuration,
                     &p.postRevealHold})
        *t *= k;
    p.iconPunchScale *= 0.92f;
    p.fakeoutPitch = 0.94f;
    return p;
}

// Random numbers are drawn through the function handed in, so two calls for one reward can differ.
// DisplayDrawnReward therefore builds the decision once and passes it on.
PetDrawReveals::Decision PetDrawReveals::BuildDecision(PetRarity rarity, const std::vector<PetRaritySpawnChance>* pool) {
    return DrawReveal::BuildDecision(rarity, pool, std::function<float()>([] { return engine::Random::value(); }));
}

// Quick at the start, slow at the end: halfway in time gives 0.75. Input outside 0..1 is clamped,
// so an overrun frame stays at 1.
float PetDrawReveals::EaseOutQuadratic(float t) {
    const float c = std::clamp(t, 0.0f, 1.0f);
    return 1 - (1 - c) * (1 - c);
}

// False for a missing card, effect or reward. The threshold comparison relies on the rarities
// being declared from lowest to highest.
bool PetDrawReveals::PlaysSpawnEffect(const Host& host, const PetListItemView* card, const DrawReward* reward) {
    return card && card->spawnEffect && reward && reward->Rarity >= host.Tuning().minRarityForDrawSpawnEffect;
}



// True means a skip was under way and the card now stands finished, so the caller should stop
// animating it. Rarities below Legendary return false, and their waits run on.
bool PetDrawReveals::TryForceComplete(Host& host, PetListItemView* card, const DrawReward* reward) {
    if (!host.Draws().Skipping() || !card || !reward || reward->Rarity < PetRarity::Legendary) return false;
    PetDrawShow::StopRevealSound();
    if (auto* fx = card->spawnEffect.get(); fx && fx->isPlaying()) {
        fx->Stop();
        fx->Clear();
    }
    // A count-up may have been halted at a lower step, so the card goes straight to the reward's
    // real rarity.
    card->ApplyRarityStepVisual(reward->Rarity, false);
    card->ResetRevealPresentation();
    host.Show().ResetFocus();
    return true;
}

// Looks for a skip before each frame and finishes the card itself when it finds one. The caller
// isn't told which way the wait ended. Time is counted in whole frames: 0.06 seconds at 0.025 per
// frame takes three. A zero duration returns at once without looking for a skip.
engine::Routine PetDrawReveals::WaitForSecondsSkippable(Host& host, float duration, engine::Ref<PetListItemView> card,
                                                        std::shared_ptr<DrawReward> reward) {
    float elapsed = 0;
    while (elapsed < duration) {
        if (TryForceComplete(host, card.get(), reward.get())) co_return;
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
}

// Chooses the timing profile and leaves the sequence itself to the host. A missing card or reward,
// or a rarity below Legendary, ends it with nothing played.
engine::Routine PetDrawReveals::PlayRarityCountUpReveal(Host& host, engine::Ref<PetListItemView> card,
                                                        std::shared_ptr<DrawReward> reward, Decision decision,
                                                        bool condensed) {
    if (!card || !reward || reward->Rarity < PetRarity::Legendary) co_return;
    co_await host.CountUpReveal(card, reward, decision, ScaledProfile(reward->Rarity, condensed));
}
