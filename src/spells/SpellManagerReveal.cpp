// The draw panel: pooled draw cards, each spell's entrance, the count-up reveal of the high
// rarities with its tease, skipping and closing, and the upgrade-all reward presentation.
#include <algorithm>
#include <string>

#include "app/audio/DualVolumeControl.h"
#include "app/ui/TweenSafe.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellButton.h"
#include "spells/SpellManagerBody.h"

namespace {

void StopRevealSound() { SpellDrawShow::StopRevealSound(); }
void SetCardLook(SpellButton* card, float alpha, float scale) { SpellDrawShow::SetCardLook(card, alpha, scale); }
void StopSpawnEffect(SpellButton* card, bool clear) { SpellDrawShow::StopSpawnEffect(card, clear); }

}  // namespace

// --- pool and list -------------------------------------------------------------------------

void SpellManagerBody::SetupDrawButtonPool() { drawShow.SetupPool(Tuning()); }

engine::GameObject* SpellManagerBody::AcquireDrawButtonGO() { return drawShow.AcquireCard(); }

void SpellManagerBody::ClearDrawList() { drawShow.ClearList(); }

std::vector<SpellButton*> SpellManagerBody::DrawListCards() const { return drawShow.Cards(); }

// Fills a pooled card from the owned copy, or as level 0 with progress 0 of 4 if the spell is not
// owned. forceUpgradeFx has three states: empty for an instant display, and true or false for a
// drawn card.
SpellButton* SpellManagerBody::FillCard(engine::GameObject* go, const SpellRef& spell, std::optional<bool> forceUpgradeFx) {
    if (!go) return nullptr;
    auto* card = go->GetComponent<SpellButton>();
    if (!card) {
        // An object without a SpellButton cannot be shown, so it is released instead of being left
        // in use.
        SpellDrawShow::ReleaseCard(go);
        return nullptr;
    }
    card->spellManager = this;
    card->spellArmoryManager = screen.Armory();
    card->isDrawCard = true;
    SpellInstanceRef s = FindInstance(spell.get());
    const bool upgradable = IsUpgradable(s.get());
    const bool forced = forceUpgradeFx.value_or(false);
    const bool showNew = s && !forced && !upgradable && s->isNewlyAcquired;
    // With an empty forceUpgradeFx the raw new flag is shown. Otherwise the upgrade look takes
    // precedence: a newly acquired spell that is also upgradable gets the badge on an instant card
    // but not on a drawn one.
    if (s) card->Initialize(spell, s->progress, s->level, s->maxProgress, forceUpgradeFx ? showNew : s->isNewlyAcquired);
    else card->Initialize(spell, 0, 0, 4, false);
    // Unless forced, the effect needs an unlocked spell with full progress: level 2 at 5 of 5
    // lights up, level 2 at 4 of 5 and level 0 at 4 of 4 do not.
    card->SetUpgradeFxActive(forced || (s && s->level > 0 && s->progress >= s->maxProgress));
    return card;
}

void SpellManagerBody::DisplaySpellInstantly(const SpellRef& spell) {
    SpellButton* card = FillCard(drawShow.AcquireOrCopyCard(), spell, std::nullopt);
    if (!card) return;
    // The card may come from the pool with the look of an earlier reveal, so that is reset before
    // it is shown at full size and opacity.
    card->ResetRevealPresentation();
    SetCardLook(card, 1, 1);
}

// --- one spell's presentation --------------------------------------------------------------

engine::Routine SpellManagerBody::DisplayDrawnSpell(SpellDrawResult result) {
    if (!drawShow.List() || !result.spell) co_return;
    // A plain bool fills the optional even when it is false, so drawn cards get the filtered new
    // badge.
    SpellButton* raw = FillCard(drawShow.AcquireOrCopyCard(), result.spell, result.forceUpgradeReward);
    if (!raw) co_return;
    // The waits below are given this Ref rather than the raw pointer, because the card can
    // disappear while the routine is suspended.
    engine::Ref<SpellButton> card = raw;
    StopSpawnEffect(raw, true);

    const SpellRef spell = result.spell;
    const HighRarityRevealDecision decision =
        BuildHighRarityRevealDecision(spell.get(), result.dropPool ? &*result.dropPool : nullptr);
    // Mythic gets the count-up in all cases; the other high rarities get it when the decision asks
    // for shakes or a fakeout. Without it they go straight to the sound and a short hold.
    const bool countUp = IsHighRarity(spell->rarity) &&
                         (spell->rarity == SpellRarity::Mythic || decision.playIntroShakes || decision.playFakeout);

    // Entrance: grow in with a slight overshoot and fade in.
    TweenSafe::Kill(raw->gameObject());
    raw->transform().SetLocalScale({0, 0, 1});
    engine::Tweens::Scale(raw->transform(), 1.0f, countUp ? 0.24f : 0.3f).SetEase(engine::Ease::OutBack);
    if (auto* g = raw->group.get()) {
        TweenSafe::Kill(static_cast<engine::Object*>(g));
        g->alpha = 0;
        engine::Tweens::Fade(*g, 1.0f, countUp ? 0.22f : 0.3f).SetEase(engine::Ease::Linear);
    }

    if (countUp) {
        // The entrance scale takes 0.24 seconds, so the count-up begins while the card is still
        // growing.
        co_await WaitForSecondsSkippable(0.06f, card, spell);
        co_await PlayRarityCountUpReveal(card, spell, decision);
    } else {
        SpellInstanceRef s = FindInstance(spell.get());
        const bool upgradeFx = result.forceUpgradeReward || IsUpgradable(s.get());
        const bool showNew = s && !result.forceUpgradeReward && !IsUpgradable(s.get()) && s->isNewlyAcquired;
        // The threshold is inclusive: a spell of exactly the minimum rarity plays the effect.
        if (RarityValue(spell->rarity) >= RarityValue(Tuning().minRarityForDrawSpawnEffect))
            if (auto* fx = raw->spawnEffect.get()) fx->Play();
        if (IsHighRarity(spell->rarity)) {
            StopRevealSound();
            if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayCardLegendarySound();
            co_await WaitForSecondsSkippable(GetHighRarityRevealProfile(spell->rarity).postRevealHold, card, spell);
        } else {
            PlayOneSoundFor(false, upgradeFx, showNew);
        }
    }
    // This small gap before the next card follows both branches and is not cut short by a skip.
    co_await engine::WaitForSeconds(0.035f);
}

// --- the high-rarity decision and the count-up (shared with the armory's draws) ------------

SpellManagerBody::HighRarityRevealDecision SpellManagerBody::BuildHighRarityRevealDecision(
    const Spell* spell, const std::vector<SpellRaritySpawnChance>* pool) {
    if (!spell) return {false, false, SpellRarity::Legendary};
    // The random source is passed as a function, so the decision can roll as often as it needs.
    return DrawReveal::BuildDecision(spell->rarity, pool, std::function<float()>([] { return engine::Random::value(); }));
}

SpellManagerBody::HighRarityRevealProfile SpellManagerBody::GetHighRarityRevealProfile(SpellRarity rarity) {
    // Mythic alone uses tier 1; any other rarity passed in falls to tier 0.
    return DrawReveal::ForTier(rarity == SpellRarity::Mythic ? 1 : 0);
}

bool SpellManagerBody::PlaysSpawnEffect(const SpellButton* card, const Spell* spell) const {
    return card && card->spawnEffect && spell && RarityValue(spell->rarity) >= RarityValue(Tuning().minRarityForDrawSpawnEffect);
}

engine::Routine SpellManagerBody::PlayRarityCountUpReveal(engine::Ref<SpellButton> card, SpellRef spell,
                                                      HighRarityRevealDecision decision) {
    if (card) StopSpawnEffect(card.get(), true);
    // The manager is handed over as a Ref, since the reveal is spread over many frames. A null
    // spell is given the Legendary profile.
    co_await DrawReveal::CountUp(engine::Ref<SpellManagerBody>(this), card, spell, decision,
                                 GetHighRarityRevealProfile(spell ? spell->rarity : SpellRarity::Legendary));
}

engine::Routine SpellManagerBody::WaitForSecondsSkippable(float duration, engine::Ref<SpellButton> card, SpellRef spell) {
    float elapsed = 0;
    // The skip test also acts: once skipped, it puts the card into its final look and ends the
    // wait. It runs before the first frame is awaited, so an earlier skip costs no frame. At 60
    // frames per second a wait of 0.06 ends after four frames, at about 0.067 seconds.
    while (elapsed < duration && !TryForceCompleteHighRarityReveal(card.get(), spell.get())) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
}

// --- focus, skip and close -------------------------------------------------------------------

void SpellManagerBody::ApplyDrawItemFocus(SpellButton* focused, float dimmedAlpha, float focusScale) {
    drawShow.ApplyFocus(focused, dimmedAlpha, focusScale);
}

void SpellManagerBody::ResetDrawItemFocus() { drawShow.ResetFocus(); }

bool SpellManagerBody::TryForceCompleteHighRarityReveal(SpellButton* card, const Spell* spell) {
    // False means the reveal should go on, and nothing has been touched. After a skip the method
    // may be called repeatedly, as each call sets the same final state.
    if (!drawShow.Skipped() || !card || !spell) return false;
    StopRevealSound();
    if (auto* fx = card->spawnEffect.get(); fx && fx->isPlaying()) {
        fx->Stop();
        // Stopping ends the emission; particles already in the air have to be cleared separately.
        fx->Clear();
    }
    // A count-up may have been cut off at a lower step, so the spell's real rarity is applied
    // before scale and focus are reset.
    card->ApplyRarityStepVisual(spell->rarity, false);
    card->ResetRevealPresentation();
    ResetDrawItemFocus();
    return true;
}

void SpellManagerBody::HandlePanelClose() {
    StopRevealSound();
    // While a draw is running, closing just skips it and the panel stays open to show the results.
    // Closing works once the run has ended.
    if (!drawShow.Running()) {
        CloseDrawPanel();
        return;
    }
    // The flag is set before the cards are forced, so that a reveal resuming afterwards sees the
    // skip and finishes too.
    drawShow.Skip();
    ForceCurrentDrawPresentationToFinalState();
}

void SpellManagerBody::CloseDrawPanel() { drawShow.ClosePanel(); }

void SpellManagerBody::ForceCurrentDrawPresentationToFinalState() { drawShow.ForceFinalState(); }

// --- upgrade-all rewards ---------------------------------------------------------------------

engine::Routine SpellManagerBody::DisplayUpgradeAllRewardSpellsRoutine(std::vector<SpellRef> rewards) {
    ClearDrawList();
    for (size_t i = 0; i < rewards.size(); ++i) {
        if (!rewards[i]) continue;
        if (drawShow.Skipped()) {
            // Reward i has not been shown yet, so the instant display starts with it. After the
            // check below it has been shown, so that one starts at i + 1: with five rewards and a
            // skip during index 1, indexes 2 to 4 appear at once.
            DisplayRemainingUpgradeRewardSpellsInstantly(rewards, static_cast<int>(i));
            break;
        }
        // A named result: a temporary inside the co_await expression is destroyed twice by g++ 12.
        SpellDrawResult reward{rewards[i], std::nullopt, true};
        co_await DisplayDrawnSpell(reward);
        if (drawShow.Skipped()) {
            DisplayRemainingUpgradeRewardSpellsInstantly(rewards, static_cast<int>(i) + 1);
            break;
        }
    }
    // Reached after a full run and after a skip alike; without it the draw would still count as
    // running and HandlePanelClose would go on skipping.
    drawShow.End();
}

void SpellManagerBody::DisplayRemainingUpgradeRewardSpellsInstantly(const std::vector<SpellRef>& rewards, int start) {
    // A negative start counts as 0, and a start at the list's end shows nothing.
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < rewards.size(); ++i)
        if (rewards[i]) DisplaySpellInstantly(rewards[i]);
}
