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
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/audio/DualVolumeControl.h"
#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"

namespace DrawReveal {

struct Profile {
    float focusScale, dimmedAlpha, introDelay, stepAfterShakePause, legendarySecondShakePause,
        legendaryPostShakeDelay, startStepDelay, endStepDelay, fakeoutDelay, fakeoutHold, revealDuration,
        postRevealHold, iconPunchScale, pitchStart, pitchEnd, fakeoutPitch;
};

// Tier 0: Legendary and below; 1: the next two rarities; 2: the two after; 3: the rest.
Profile ForTier(int tier);

// The tier of a rarity counted in steps above Legendary (0 or less: Legendary and below).
constexpr int TierOfStepsAboveLegendary(int steps) {
    return steps <= 0 ? 0 : steps <= 2 ? 1 : steps <= 4 ? 2 : 3;
}

template <class R>
struct Decision {
    bool playIntroShakes = false;
    bool playFakeout = false;
    R fakeoutRarity{};
};

// The share of the pool's positive weights above `rarity`, 0 … 1.
template <class R, class Chance>
float HigherRarityChance(R rarity, const std::vector<Chance>& pool) {
    float sum = 0, higher = 0;
    for (const Chance& c : pool) {
        if (!(c.chance > 0)) continue;
        sum += c.chance;
        if (static_cast<int>(c.rarity) > static_cast<int>(rarity)) higher += c.chance;
    }
    if (!(sum > 0)) return 0;
    return std::clamp(higher / sum, 0.0f, 1.0f);
}

// The tease's target share: capped, and a little above what the pool already gives.
inline float TeaseTargetChance(bool aboveLegendary, float higherChance) {
    return std::min(aboveLegendary ? 0.22f : 0.16f, (aboveLegendary ? 1.30f : 1.18f) * higherChance);
}

// How often a draw teases so the higher rarities seem to come up the target share of the time.
inline float TeaseChance(float higherChance, float target) {
    if (!(target > higherChance)) return 0;
    return std::clamp((target - higherChance) / std::max(1.0f - higherChance, 0.0001f), 0.0f, 1.0f);
}

// A higher rarity by weight; roll01 is uniform in [0, 1].
template <class R, class Chance>
std::optional<R> PickWeightedHigherRarity(R rarity, const std::vector<Chance>& pool, float roll01) {
    float sum = 0;
    for (const Chance& c : pool)
        if (c.chance > 0 && static_cast<int>(c.rarity) > static_cast<int>(rarity)) sum += c.chance;
    if (!(sum > 0)) return std::nullopt;
    const float roll = std::clamp(roll01, 0.0f, 1.0f) * sum;
    float running = 0;
    for (const Chance& c : pool) {
        if (!(c.chance > 0) || static_cast<int>(c.rarity) <= static_cast<int>(rarity)) continue;
        running += c.chance;
        if (running >= roll) return c.rarity;
    }
    return std::nullopt;
}

// Legendary and up may tease; above Legendary the count-up always opens with two shakes.
// `random` gives uniform numbers in [0, 1] (injected so tests can fix the rolls).
template <class R, class Chance>
Decision<R> BuildDecision(R rarity, const std::vector<Chance>* pool, const std::function<float()>& random) {
    const bool above = static_cast<int>(rarity) > static_cast<int>(R::Legendary);
    Decision<R> d;
    d.playIntroShakes = above;
    d.fakeoutRarity = rarity;
    if (static_cast<int>(rarity) < static_cast<int>(R::Legendary) || !pool || pool->empty() || !random) return d;
    const float h = HigherRarityChance(rarity, *pool);
    if (h <= 0) return d;
    const float p = TeaseChance(h, TeaseTargetChance(above, h));
    if (p <= 0 || random() > p) return d;
    const std::optional<R> picked = PickWeightedHigherRarity(rarity, *pool, random());
    if (!picked) return d;
    d.playIntroShakes = true;
    d.playFakeout = true;
    d.fakeoutRarity = *picked;
    return d;
}

// Legendary, the next, … up to `target`; just `target` below Legendary.
template <class R>
std::vector<R> CountUpLadder(R target) {
    const int from = static_cast<int>(R::Legendary), to = static_cast<int>(target);
    if (to < from) return {target};
    std::vector<R> ladder;
    for (int v = from; v <= to; ++v) ladder.push_back(static_cast<R>(v));
    return ladder;
}

// The wait before step k of `steps`: from the start delay to the end delay along 1 − (1 − t)².
inline float StepDelay(const Profile& p, int k, int steps) {
    const float t = steps >= 2 ? std::clamp(static_cast<float>(k) / static_cast<float>(steps - 1), 0.0f, 1.0f) : 0.0f;
    const float e = 1 - (1 - t) * (1 - t);
    return p.startStepDelay + (p.endStepDelay - p.startStepDelay) * e;
}

// How far along the ladder step k has come, 0 … 1.
inline float StepFraction(int k, int steps) {
    return std::clamp(static_cast<float>(k + 1) / static_cast<float>(std::max(steps, 1)), 0.0f, 1.0f);
}
inline float StepRevealPitch(int k, int steps) { return 1.08f + 0.34f * StepFraction(k, steps); }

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
