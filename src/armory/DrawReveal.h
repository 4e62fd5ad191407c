#pragma once
// The staged reveal every draw panel shares (bows, capes, spells): a timing profile per
// rarity tier, the tease decision (now and then the count goes one rarity too far before
// settling, likelier the rarer the higher rarities of the pool are) and the count-up
// routine that steps a tile from Legendary to the drawn rarity with shakes and a rising
// pitch.
//
// The host (the draw manager) and the tile are duck-typed:
//   host:  bool TryForceCompleteHighRarityReveal(Tile*, const Item*)   (true once skipped)
//          engine::Routine WaitForSecondsSkippable(float, engine::Ref<Tile>, ItemPtr)
//          void ApplyDrawItemFocus(Tile*, float dimmedAlpha, float focusScale), ResetDrawItemFocus()
//          std::shared_ptr<engine::AudioClip> RevealClip(const Item*)
//          bool PlaysSpawnEffect(const Tile*, const Item*)
//   tile:  ApplyRarityStepVisual(R, bool hidden), PlayRevealAnticipation(float),
//          PlayStepAccent(R, bool strong), float PlayStepShake(bool strong),
//          FinishReveal(float duration, float iconPunch), engine::Ref<engine::ParticleSystem> spawnEffect;
//          optional: BeginHiddenReveal(R) (else the hidden step visual), PlaySpawnEffect()
//   item:  its rarity as `rarity` or `Rarity`
//
// The timings and the tease decision alone: armory/DrawRevealPlan.h.
#include <memory>
#include <vector>

#include "app/audio/DualVolumeControl.h"
#include "armory/DrawRevealPlan.h"
#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"

namespace DrawReveal {

namespace detail {
inline void Tick(const std::shared_ptr<engine::AudioClip>& clip, float pitch) {
    if (DualVolumeControl::Instance && clip) DualVolumeControl::Instance->PlayPitchedInventorySound(clip, pitch);
}
inline void RevealSound(const std::shared_ptr<engine::AudioClip>& clip, float pitch) {
    if (DualVolumeControl::Instance && clip)
        DualVolumeControl::Instance->PlayInterruptibleLegendaryRevealSound(clip, pitch);
}
inline void StopRevealSound() {
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopInterruptibleLegendaryRevealSound();
}
}  // namespace detail

template <class ItemPtr>
auto RarityOf(const ItemPtr& item) {
    if constexpr (requires { item->rarity; }) return item->rarity;
    else return item->Rarity;
}

template <class Tile, class R>
void BeginHidden(Tile* tile, R rarity) {
    if constexpr (requires { tile->BeginHiddenReveal(rarity); }) tile->BeginHiddenReveal(rarity);
    else tile->ApplyRarityStepVisual(rarity, true);
}

template <class Tile>
void PlaySpawn(Tile* tile) {
    if constexpr (requires { tile->PlaySpawnEffect(); }) {
        tile->PlaySpawnEffect();
    } else if (auto* fx = tile->spawnEffect.get()) {
        fx->Play();
    }
}

template <class Host, class Tile, class ItemPtr>
bool Skipped(const engine::Ref<Host>& host, const engine::Ref<Tile>& tile, const ItemPtr& item) {
    return !host || !tile || host->TryForceCompleteHighRarityReveal(tile.get(), item.get());
}

// The count-up of one tile. Every wait is skippable, and after each wait the host's
// force-complete check ends it at once when the player skipped.
template <class Host, class Tile, class ItemPtr, class R>
engine::Routine CountUp(engine::Ref<Host> host, engine::Ref<Tile> tile, ItemPtr item, Decision<R> decision,
                        Profile p) {
    if (!item || Skipped(host, tile, item)) co_return;
    detail::StopRevealSound();
    const std::shared_ptr<engine::AudioClip> clip = host->RevealClip(item.get());
    host->ApplyDrawItemFocus(tile.get(), p.dimmedAlpha, p.focusScale);
    const bool effectAtEnd = host->PlaysSpawnEffect(tile.get(), item.get());
    if (auto* fx = tile->spawnEffect.get()) fx->Stop();

    const R rarity = RarityOf(item);
    std::vector<R> ladder = CountUpLadder<R>(rarity);
    const int steps = static_cast<int>(ladder.size()) - 1;
    BeginHidden(tile.get(), ladder[0]);
    tile->PlayRevealAnticipation(p.introDelay);
    if (p.introDelay > 0) co_await host->WaitForSecondsSkippable(p.introDelay, tile, item);
    if (Skipped(host, tile, item)) co_return;

    detail::Tick(clip, p.pitchStart);
    tile->ApplyRarityStepVisual(ladder[0], false);
    tile->PlayStepAccent(ladder[0], false);
    detail::RevealSound(clip, 0.95f);
    if (Skipped(host, tile, item)) co_return;

    if (decision.playIntroShakes) {
        float shake = tile->PlayStepShake(false);
        if (shake > 0) co_await host->WaitForSecondsSkippable(shake, tile, item);
        if (Skipped(host, tile, item)) co_return;
        if (p.legendarySecondShakePause > 0)
            co_await host->WaitForSecondsSkippable(p.legendarySecondShakePause, tile, item);
        if (Skipped(host, tile, item)) co_return;
        detail::Tick(clip, p.pitchStart + 0.2f * (p.pitchEnd - p.pitchStart));
        if (Skipped(host, tile, item)) co_return;
        shake = tile->PlayStepShake(true);
        if (shake > 0) co_await host->WaitForSecondsSkippable(shake, tile, item);
        if (Skipped(host, tile, item)) co_return;
        if (p.legendaryPostShakeDelay > 0)
            co_await host->WaitForSecondsSkippable(p.legendaryPostShakeDelay, tile, item);
        if (Skipped(host, tile, item)) co_return;
    }

    for (int k = 0; k < steps; ++k) {
        const float wait = StepDelay(p, k, steps);
        if (wait > 0) co_await host->WaitForSecondsSkippable(wait, tile, item);
        if (Skipped(host, tile, item)) co_return;
        const float shake = tile->PlayStepShake(false);
        if (shake > 0) co_await host->WaitForSecondsSkippable(shake, tile, item);
        if (Skipped(host, tile, item)) co_return;
        if (p.stepAfterShakePause > 0) co_await host->WaitForSecondsSkippable(p.stepAfterShakePause, tile, item);
        if (Skipped(host, tile, item)) co_return;
        const float f = StepFraction(k, steps);
        detail::RevealSound(clip, StepRevealPitch(k, steps));
        detail::Tick(clip, p.pitchStart + (p.pitchEnd - p.pitchStart) * f);
        const R shown = ladder[static_cast<size_t>(k + 1)];
        tile->ApplyRarityStepVisual(shown, false);
        tile->PlayStepAccent(shown, k == steps - 1);
    }

    if (decision.playFakeout) {
        if (p.fakeoutDelay > 0) co_await host->WaitForSecondsSkippable(p.fakeoutDelay, tile, item);
        if (Skipped(host, tile, item)) co_return;
        float shake = tile->PlayStepShake(true);
        if (shake > 0) co_await host->WaitForSecondsSkippable(0.65f * shake, tile, item);
        if (Skipped(host, tile, item)) co_return;
        detail::Tick(clip, p.fakeoutPitch);
        tile->ApplyRarityStepVisual(decision.fakeoutRarity, false);
        tile->PlayStepAccent(decision.fakeoutRarity, true);
        if (p.fakeoutHold > 0) co_await host->WaitForSecondsSkippable(p.fakeoutHold, tile, item);
        if (Skipped(host, tile, item)) co_return;
        shake = tile->PlayStepShake(true);
        if (shake > 0) co_await host->WaitForSecondsSkippable(shake, tile, item);
        if (Skipped(host, tile, item)) co_return;
        tile->ApplyRarityStepVisual(rarity, false);
        tile->PlayStepAccent(rarity, true);
    }

    if (effectAtEnd) PlaySpawn(tile.get());
    detail::StopRevealSound();
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayCardLegendarySound();
    if (Skipped(host, tile, item)) co_return;
    tile->FinishReveal(p.revealDuration, p.iconPunchScale);
    if (p.postRevealHold > 0) co_await host->WaitForSecondsSkippable(p.postRevealHold, tile, item);
    if (!Skipped(host, tile, item)) host->ResetDrawItemFocus();
}

}  // namespace DrawReveal
