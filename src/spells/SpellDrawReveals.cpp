// The draw panel's reveals: each spell's entrance, the count-up of the high rarities with its
// tease, skipping, and the upgrade-all reward presentation.
#include "spells/SpellDrawReveals.h"

#include <algorithm>
#include <functional>

#include "app/audio/DualVolumeControl.h"
#include "app/ui/TweenSafe.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/PanelGroup.h"
#include "spells/SpellButton.h"
#include "spells/SpellDrawShow.h"
#include "spells/SpellInventory.h"
#include "spells/SpellTuning.h"

// --- cards ---------------------------------------------------------------------------------------

SpellButton* SpellDrawReveals::FillCard(Host& host, engine::GameObject* go, const SpellRef& spell,
                                        std::optional<bool> forceUpgradeFx) {
    if (!go) return nullptr;
    auto* card = go->GetComponent<SpellButton>();
    // An object without a SpellButton is released here, so a caller that gets null has nothing to
    // give back.
    if (!card) {
        SpellDrawShow::ReleaseCard(go);
        return nullptr;
    }
    host.BindCard(*card);
    card->isDrawCard = true;
    SpellInstanceRef s = host.CopyOf(spell.get());
    const bool upgradable = SpellInventory::IsUpgradable(s.get());
    const bool forced = forceUpgradeFx.value_or(false);
    // The marks have an order of precedence: a forced upgrade beats an upgradable copy, which
    // beats "new".
    const bool showNew = s && !forced && !upgradable && s->isNewlyAcquired;
    // Tests whether forceUpgradeFx was given, not whether it is true. A drawn card passes false
    // and gets showNew; an instant card passes nothing and goes by isNewlyAcquired alone. A new
    // copy that is already upgradable is thus marked new only on the instant card.
    if (s) card->Initialize(spell, s->progress, s->level, s->maxProgress, forceUpgradeFx ? showNew : s->isNewlyAcquired);
    else card->Initialize(spell, 0, 0, 4, false);
    // Lit when forced, or for an owned copy above level 0 with full progress: 4 of 4 at level 2
    // lights it, 3 of 4 does not.
    card->SetUpgradeFxActive(forced || (s && s->level > 0 && s->progress >= s->maxProgress));
    return card;
}

// Puts the card straight into its final look, with no entrance, sound or wait; this is how skipped
// rewards are filled in.
void SpellDrawReveals::DisplaySpellInstantly(Host& host, const SpellRef& spell) {
    SpellButton* card = FillCard(host, host.Show().AcquireOrCopyCard(), spell, std::nullopt);
    if (!card) return;
    card->ResetRevealPresentation();
    SpellDrawShow::SetCardLook(card, 1, 1);
}

// --- one spell's presentation --------------------------------------------------------------

engine::Routine SpellDrawReveals::DisplayDrawnSpell(Host& host, DrawResult result) {
    SpellDrawShow& show = host.Show();
    if (!show.List() || !result.spell) co_return;
    SpellButton* raw = FillCard(host, show.AcquireOrCopyCard(), result.spell, result.forceUpgradeReward);
    if (!raw) co_return;
    // The card can go away while the routine waits, so code after a wait uses this reference; raw
    // is only used before the first one.
    engine::Ref<SpellButton> card = raw;
    SpellDrawShow::StopSpawnEffect(raw, true);

    const SpellRef spell = result.spell;
    const Decision decision = BuildDecision(spell.get(), result.dropPool ? &*result.dropPool : nullptr);
    // Among the high rarities Mythic counts up each time, the others only when the decision holds
    // shakes or a fakeout.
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
        // The entrance tweens are not awaited: the count-up begins after 0.06 seconds, while the
        // 0.24 second growth is still running.
        co_await WaitForSecondsSkippable(host, 0.06f, card, spell);
        co_await PlayRarityCountUpReveal(host, card, spell, decision);
    } else {
        SpellInstanceRef s = host.CopyOf(spell.get());
        const bool upgradable = SpellInventory::IsUpgradable(s.get());
        const bool upgradeFx = result.forceUpgradeReward || upgradable;
        const bool showNew = s && !result.forceUpgradeReward && !upgradable && s->isNewlyAcquired;
        if (RarityValue(spell->rarity) >= RarityValue(host.RevealTuning().minRarityForDrawSpawnEffect))
            if (auto* fx = raw->spawnEffect.get()) fx->Play();
        // A high rarity without a count-up gets the legendary sound and a hold that a skip can cut
        // short; the rest get one sound chosen by upgrade or new.
        if (IsHighRarity(spell->rarity)) {
            SpellDrawShow::StopRevealSound();
            if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayCardLegendarySound();
            co_await WaitForSecondsSkippable(host, ProfileFor(spell->rarity).postRevealHold, card, spell);
        } else {
            host.PlayOneSoundFor(false, upgradeFx, showNew);
        }
    }
    co_await engine::WaitForSeconds(0.035f);
}

// --- the high-rarity decision and the count-up (shared with the armory's draws) ------------

SpellDrawReveals::Decision SpellDrawReveals::BuildDecision(const Spell* spell,
                                                           const std::vector<SpellRaritySpawnChance>* pool) {
    // Without a spell there are no shakes and no fakeout.
    if (!spell) return {false, false, SpellRarity::Legendary};
    return DrawReveal::BuildDecision(spell->rarity, pool, std::function<float()>([] { return engine::Random::value(); }));
}

SpellDrawReveals::Profile SpellDrawReveals::ProfileFor(SpellRarity rarity) {
    // Mythic uses tier 1; every other rarity shares tier 0.
    return DrawReveal::ForTier(rarity == SpellRarity::Mythic ? 1 : 0);
}

bool SpellDrawReveals::PlaysSpawnEffect(const SpellTuning& tuning, const SpellButton* card, const Spell* spell) {
    return card && card->spawnEffect && spell && RarityValue(spell->rarity) >= RarityValue(tuning.minRarityForDrawSpawnEffect);
}

engine::Routine SpellDrawReveals::PlayRarityCountUpReveal(Host& host, engine::Ref<SpellButton> card, SpellRef spell,
                                                          Decision decision) {
    if (card) SpellDrawShow::StopSpawnEffect(card.get(), true);
    co_await host.CountUpReveal(card, spell, decision, ProfileFor(spell ? spell->rarity : SpellRarity::Legendary));
}

engine::Routine SpellDrawReveals::WaitForSecondsSkippable(Host& host, float duration, engine::Ref<SpellButton> card,
                                                          SpellRef spell) {
    float elapsed = 0;
    // Skipping is tested before each frame, and the test itself brings the card to its final look.
    // A duration of 0 returns without testing it.
    while (elapsed < duration && !TryForceComplete(host, card.get(), spell.get())) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
}

// --- skip ------------------------------------------------------------------------------------------

bool SpellDrawReveals::TryForceComplete(Host& host, SpellButton* card, const Spell* spell) {
    // Also false when the card is gone, so a skippable wait then runs its full time even after a
    // skip.
    if (!host.Show().Skipped() || !card || !spell) return false;
    SpellDrawShow::StopRevealSound();
    if (auto* fx = card->spawnEffect.get(); fx && fx->isPlaying()) {
        fx->Stop();
        fx->Clear();
    }
    card->ApplyRarityStepVisual(spell->rarity, false);
    card->ResetRevealPresentation();
    host.Show().ResetFocus();
    return true;
}

// --- upgrade-all rewards ---------------------------------------------------------------------

engine::Routine SpellDrawReveals::DisplayUpgradeAllRewards(Host& host, std::vector<SpellRef> rewards) {
    SpellDrawShow& show = host.Show();
    show.ClearList();
    for (size_t i = 0; i < rewards.size(); ++i) {
        if (!rewards[i]) continue;
        // A skip is checked on both sides of the reveal. Here reward i has not been shown, so the
        // instant fill starts at i; after the reveal it has, so it starts at i + 1. A skip during
        // index 2 of 5 fills in 3 and 4.
        if (show.Skipped()) {
            DisplayRemainingRewardsInstantly(host, rewards, static_cast<int>(i));
            break;
        }
        // A named result: a temporary inside the co_await expression is destroyed twice by g++ 12.
        DrawResult reward{rewards[i], std::nullopt, true};
        co_await DisplayDrawnSpell(host, reward);
        if (show.Skipped()) {
            DisplayRemainingRewardsInstantly(host, rewards, static_cast<int>(i) + 1);
            break;
        }
    }
    // Both breaks and an empty list lead here too, so the show is ended after a skip as well.
    show.End();
}

void SpellDrawReveals::DisplayRemainingRewardsInstantly(Host& host, const std::vector<SpellRef>& rewards, int start) {
    // A negative start counts as 0, and one equal to the size, as after a skip on the last reward,
    // shows nothing.
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < rewards.size(); ++i)
        if (rewards[i]) DisplaySpellInstantly(host, rewards[i]);
}
