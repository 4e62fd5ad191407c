// The draw panel: pooled draw cards, each spell's entrance, the count-up reveal of the high
// rarities with its tease, skipping and closing, and the upgrade-all reward presentation.
#include <algorithm>
#include <string>

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "app/ui/TweenSafe.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellButton.h"
#include "spells/SpellManager.h"

namespace {

void PlayTick(const std::shared_ptr<engine::AudioClip>& clip, float pitch) {
    if (DualVolumeControl::Instance && clip) DualVolumeControl::Instance->PlayPitchedInventorySound(clip, pitch);
}
void PlayRevealSound(const std::shared_ptr<engine::AudioClip>& clip, float pitch) {
    if (DualVolumeControl::Instance && clip) DualVolumeControl::Instance->PlayInterruptibleLegendaryRevealSound(clip, pitch);
}
void StopRevealSound() {
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopInterruptibleLegendaryRevealSound();
}

void SetCardLook(SpellButton* card, float alpha, float scale) {
    if (!card) return;
    TweenSafe::Kill(card->gameObject());
    card->transform().SetLocalRotationZ(0);
    card->transform().SetLocalScale({scale, scale, 1});
    if (auto* g = card->group.get()) {
        TweenSafe::Kill(static_cast<engine::Object*>(g));
        g->alpha = alpha;
    }
}

void StopSpawnEffect(SpellButton* card, bool clear) {
    auto* fx = card ? card->spawnEffect.get() : nullptr;
    if (!fx) return;
    fx->Stop();
    if (clear) fx->Clear();
}

}  // namespace

// --- pool and list -------------------------------------------------------------------------

void SpellManager::SetupDrawButtonPool() {
    PoolManager* pools = PoolManager::Instance;
    engine::GameObject* tpl = spellDrawButtonTemplate.get();
    if (!pools || !tpl) return;
    auto* id = tpl->GetComponent<PooledId>();
    drawTag_ = id && !PoolManager::IsBlankTag(id->tag) ? id->tag : drawButtonPoolTag;
    const int size = id ? std::max(id->prewarm, drawButtonPoolPrewarm) : drawButtonPoolPrewarm;
    pools->EnsurePool(drawTag_, tpl, size, id ? id->expandable : drawButtonPoolExpandable);
}

engine::GameObject* SpellManager::AcquireDrawButtonGO() {
    engine::RectTransform* content = drawListContent.get();
    engine::GameObject* tpl = spellDrawButtonTemplate.get();
    if (!content) return nullptr;
    PoolManager* pools = PoolManager::Instance;
    if (!pools || drawTag_.empty() || !pools->HasPool(drawTag_))
        return tpl ? engine::Instantiate(tpl, &content->transform(), false) : nullptr;
    engine::GameObject* go = pools->BorrowFromPool(drawTag_);
    if (!go) return nullptr;
    go->transform().SetParent(&content->transform(), false);
    go->transform().SetAsLastSibling();
    TweenSafe::Kill(go);
    if (auto* rect = engine::RectTransform::Of(go)) rect->anchoredPosition = {0, 0};
    go->transform().SetLocalRotationZ(0);
    go->transform().SetLocalScale({1, 1, 1});
    if (auto* card = go->GetComponent<SpellButton>()) {
        if (auto* g = card->group.get()) {
            g->alpha = 1;
            g->interactable = g->blocksRaycasts = true;
        }
        StopSpawnEffect(card, true);
    }
    go->SetActive(true);
    return go;
}

void SpellManager::ReleaseCard(engine::GameObject* card) {
    if (!card) return;
    TweenSafe::Kill(card);
    PoolManager* pools = PoolManager::Instance;
    auto* id = card->GetComponent<PooledId>();
    if (pools && id && pools->HasPool(id->tag)) {
        pools->ReturnToPool(card);
    } else {
        card->SetActive(false);  // gone from the list at once, though destroyed at the frame's end
        engine::Destroy(card);
    }
}

void SpellManager::ClearDrawList() {
    engine::RectTransform* content = drawListContent.get();
    if (!content) return;
    engine::Transform& t = content->transform();
    for (int i = t.childCount() - 1; i >= 0; --i) ReleaseCard(t.GetChild(i)->gameObject());
}

std::vector<SpellButton*> SpellManager::DrawListCards() const {
    std::vector<SpellButton*> cards;
    engine::RectTransform* content = drawListContent.get();
    if (!content) return cards;
    engine::Transform& t = content->transform();
    for (int i = 0; i < t.childCount(); ++i) {
        engine::GameObject* go = t.GetChild(i)->gameObject();
        if (go->IsAlive() && go->activeSelf())
            if (auto* card = go->GetComponent<SpellButton>()) cards.push_back(card);
    }
    return cards;
}

SpellButton* SpellManager::FillCard(engine::GameObject* go, const SpellRef& spell, std::optional<bool> forceUpgradeFx) {
    if (!go) return nullptr;
    auto* card = go->GetComponent<SpellButton>();
    if (!card) {
        ReleaseCard(go);
        return nullptr;
    }
    card->spellManager = this;
    card->spellArmoryManager = spellArmoryManager;
    card->isDrawCard = true;
    SpellInstanceRef s = FindInstance(spell.get());
    const bool upgradable = IsUpgradable(s.get());
    const bool forced = forceUpgradeFx.value_or(false);
    const bool showNew = s && !forced && !upgradable && s->isNewlyAcquired;
    if (s) card->Initialize(spell, s->progress, s->level, s->maxProgress, forceUpgradeFx ? showNew : s->isNewlyAcquired);
    else card->Initialize(spell, 0, 0, 4, false);
    card->SetUpgradeFxActive(forced || (s && s->level > 0 && s->progress >= s->maxProgress));
    return card;
}

void SpellManager::DisplaySpellInstantly(const SpellRef& spell) {
    engine::GameObject* go = AcquireDrawButtonGO();
    if (!go && spellDrawButtonTemplate && drawListContent)
        go = engine::Instantiate(spellDrawButtonTemplate.get(), &drawListContent->transform(), false);
    SpellButton* card = FillCard(go, spell, std::nullopt);
    if (!card) return;
    card->ResetRevealPresentation();
    SetCardLook(card, 1, 1);
}

// --- one spell's presentation --------------------------------------------------------------

engine::Routine SpellManager::DisplayDrawnSpell(SpellDrawResult result) {
    if (!drawListContent || !result.spell) co_return;
    engine::GameObject* go = AcquireDrawButtonGO();
    if (!go && spellDrawButtonTemplate)
        go = engine::Instantiate(spellDrawButtonTemplate.get(), &drawListContent->transform(), false);
    SpellButton* raw = FillCard(go, result.spell, result.forceUpgradeReward);
    if (!raw) co_return;
    engine::Ref<SpellButton> card = raw;
    StopSpawnEffect(raw, true);

    const SpellRef spell = result.spell;
    const HighRarityRevealDecision decision =
        BuildHighRarityRevealDecision(spell.get(), result.dropPool ? &*result.dropPool : nullptr);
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
        co_await WaitForSecondsSkippable(0.06f, card, spell);
        co_await PlayRarityCountUpReveal(card, spell, decision);
    } else {
        SpellInstanceRef s = FindInstance(spell.get());
        const bool upgradeFx = result.forceUpgradeReward || IsUpgradable(s.get());
        const bool showNew = s && !result.forceUpgradeReward && !IsUpgradable(s.get()) && s->isNewlyAcquired;
        if (RarityValue(spell->rarity) >= RarityValue(minRarityForDrawSpawnEffect))
            if (auto* fx = raw->spawnEffect.get()) fx->Play();
        if (IsHighRarity(spell->rarity)) {
            StopRevealSound();
            if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayCardLegendarySound();
            co_await WaitForSecondsSkippable(GetHighRarityRevealProfile(spell->rarity).postRevealHold, card, spell);
        } else {
            PlayOneSoundFor(false, upgradeFx, showNew);
        }
    }
    co_await engine::WaitForSeconds(0.035f);
}

// --- the high-rarity decision ----------------------------------------------------------------

float SpellManager::GetHigherRarityChance(SpellRarity rarity, const std::vector<SpellRaritySpawnChance>& pool) {
    float sum = 0, higher = 0;
    for (const auto& c : pool) {
        if (!(c.chance > 0)) continue;
        sum += c.chance;
        if (RarityValue(c.rarity) > RarityValue(rarity)) higher += c.chance;
    }
    if (!(sum > 0)) return 0;
    return std::clamp(higher / sum, 0.0f, 1.0f);
}

float SpellManager::GetRevealTeaseTargetChance(SpellRarity rarity, float higherChance) {
    const bool mythic = rarity == SpellRarity::Mythic;
    return std::min(mythic ? 0.22f : 0.16f, higherChance * (mythic ? 1.30f : 1.18f));
}

std::optional<SpellRarity> SpellManager::TryPickWeightedHigherRarity(SpellRarity rarity,
                                                                     const std::vector<SpellRaritySpawnChance>& pool) {
    float sum = 0;
    for (const auto& c : pool)
        if (c.chance > 0 && RarityValue(c.rarity) > RarityValue(rarity)) sum += c.chance;
    if (!(sum > 0)) return std::nullopt;
    const float r = engine::Random::Range(0.0f, sum);
    float running = 0;
    for (const auto& c : pool) {
        if (!(c.chance > 0) || RarityValue(c.rarity) <= RarityValue(rarity)) continue;
        running += c.chance;
        if (running >= r) return c.rarity;
    }
    return std::nullopt;
}

SpellManager::HighRarityRevealDecision SpellManager::BuildHighRarityRevealDecision(
    const Spell* spell, const std::vector<SpellRaritySpawnChance>* pool) {
    HighRarityRevealDecision d;
    d.playIntroShakes = spell && spell->rarity == SpellRarity::Mythic;
    d.fakeoutRarity = spell ? spell->rarity : SpellRarity::Legendary;
    if (!spell || !pool || pool->empty() || !IsHighRarity(spell->rarity)) return d;
    const float h = GetHigherRarityChance(spell->rarity, *pool);
    if (h <= 0) return d;
    const float target = GetRevealTeaseTargetChance(spell->rarity, h);
    if (h >= target) return d;
    const float p = std::clamp((target - h) / std::max(1.0f - h, 0.0001f), 0.0f, 1.0f);
    if (engine::Random::value() > p) return d;
    const auto picked = TryPickWeightedHigherRarity(spell->rarity, *pool);
    if (!picked) return d;
    d.playIntroShakes = true;
    if (RarityValue(*picked) > RarityValue(spell->rarity)) {
        d.playFakeout = true;
        d.fakeoutRarity = *picked;
    }
    return d;
}

std::vector<SpellRarity> SpellManager::BuildRarityCountUpLadder(SpellRarity target) {
    if (RarityValue(target) < RarityValue(SpellRarity::Legendary)) return {target};
    std::vector<SpellRarity> ladder;
    for (int v = RarityValue(SpellRarity::Legendary); v <= RarityValue(target); ++v)
        ladder.push_back(static_cast<SpellRarity>(v));
    return ladder;
}

SpellManager::HighRarityRevealProfile SpellManager::GetHighRarityRevealProfile(SpellRarity rarity) {
    if (rarity == SpellRarity::Mythic)
        return {1.08f, 0.20f, 0.20f, 0.04f, 0.095f, 0.07f, 0.28f, 0.11f, 0.095f, 0.18f, 0.30f, 0.28f, 0.14f, 0.60f, 0.90f, 1.02f};
    return {1.06f, 0.24f, 0.19f, 0.035f, 0.09f, 0.065f, 0.26f, 0.11f, 0.09f, 0.16f, 0.28f, 0.26f, 0.12f, 0.58f, 0.84f, 0.98f};
}

float SpellManager::EaseOutQuadratic(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return 1 - (1 - t) * (1 - t);
}

// --- the count-up --------------------------------------------------------------------------

engine::Routine SpellManager::PlayRarityCountUpReveal(engine::Ref<SpellButton> card, SpellRef spell,
                                                      HighRarityRevealDecision decision) {
    if (!card || !spell || TryForceCompleteHighRarityReveal(card.get(), spell.get())) co_return;
    StopRevealSound();
    const HighRarityRevealProfile p = GetHighRarityRevealProfile(spell->rarity);
    const std::shared_ptr<engine::AudioClip> clip = drawSound;
    ApplyDrawItemFocus(card.get(), p.dimmedAlpha, p.focusScale);
    const bool spawnFx = card->spawnEffect && RarityValue(spell->rarity) >= RarityValue(minRarityForDrawSpawnEffect);
    StopSpawnEffect(card.get(), true);

    std::vector<SpellRarity> ladder = BuildRarityCountUpLadder(spell->rarity);
    if (ladder.empty()) ladder.push_back(spell->rarity);
    card->ApplyRarityStepVisual(ladder[0], true);
    card->PlayRevealAnticipation(p.introDelay);
    co_await WaitForSecondsSkippable(p.introDelay, card, spell);
    if (TryForceCompleteHighRarityReveal(card.get(), spell.get())) co_return;

    PlayTick(clip, p.pitchStart);
    card->ApplyRarityStepVisual(ladder[0], false);
    card->PlayStepAccent(ladder[0], false);
    PlayRevealSound(clip, 0.95f);

    if (decision.playIntroShakes) {
        float shake = card->PlayStepShake(false);
        if (shake > 0) co_await WaitForSecondsSkippable(shake, card, spell);
        if (TryForceCompleteHighRarityReveal(card.get(), spell.get())) co_return;
        if (p.legendarySecondShakePause > 0) co_await WaitForSecondsSkippable(p.legendarySecondShakePause, card, spell);
        if (TryForceCompleteHighRarityReveal(card.get(), spell.get())) co_return;
        PlayTick(clip, p.pitchStart + (p.pitchEnd - p.pitchStart) * 0.2f);
        shake = card ? card->PlayStepShake(true) : 0;
        if (shake > 0) co_await WaitForSecondsSkippable(shake, card, spell);
        if (TryForceCompleteHighRarityReveal(card.get(), spell.get())) co_return;
        if (p.legendaryPostShakeDelay > 0) co_await WaitForSecondsSkippable(p.legendaryPostShakeDelay, card, spell);
        if (TryForceCompleteHighRarityReveal(card.get(), spell.get())) co_return;
    }

    const int steps = std::max(0, static_cast<int>(ladder.size()) - 1);
    for (int j = 0; j < steps; ++j) {
        const float x = steps >= 2 ? static_cast<float>(j) / static_cast<float>(steps - 1) : 0.0f;
        co_await WaitForSecondsSkippable(p.startStepDelay + (p.endStepDelay - p.startStepDelay) * EaseOutQuadratic(x),
                                         card, spell);
        if (!card || TryForceCompleteHighRarityReveal(card.get(), spell.get())) co_return;
        const float shake = card->PlayStepShake(false);
        if (shake > 0) co_await WaitForSecondsSkippable(shake, card, spell);
        if (!card || TryForceCompleteHighRarityReveal(card.get(), spell.get())) co_return;
        if (p.stepAfterShakePause > 0) co_await WaitForSecondsSkippable(p.stepAfterShakePause, card, spell);
        if (!card || TryForceCompleteHighRarityReveal(card.get(), spell.get())) co_return;
        const float d = std::clamp(static_cast<float>(j + 1) / static_cast<float>(std::max(1, steps)), 0.0f, 1.0f);
        PlayRevealSound(clip, 1.08f + (1.42f - 1.08f) * d);
        PlayTick(clip, p.pitchStart + (p.pitchEnd - p.pitchStart) * d);
        card->ApplyRarityStepVisual(ladder[static_cast<size_t>(j + 1)], false);
        card->PlayStepAccent(ladder[static_cast<size_t>(j + 1)], j == steps - 1);
    }

    if (decision.playFakeout) {
        co_await WaitForSecondsSkippable(p.fakeoutDelay, card, spell);
        if (!card || TryForceCompleteHighRarityReveal(card.get(), spell.get())) co_return;
        float shake = card->PlayStepShake(true);
        if (shake > 0) co_await WaitForSecondsSkippable(0.65f * shake, card, spell);
        if (!card || TryForceCompleteHighRarityReveal(card.get(), spell.get())) co_return;
        PlayTick(clip, p.fakeoutPitch);
        card->ApplyRarityStepVisual(decision.fakeoutRarity, false);
        card->PlayStepAccent(decision.fakeoutRarity, true);
        co_await WaitForSecondsSkippable(p.fakeoutHold, card, spell);
        if (!card || TryForceCompleteHighRarityReveal(card.get(), spell.get())) co_return;
        shake = card->PlayStepShake(true);
        if (shake > 0) co_await WaitForSecondsSkippable(shake, card, spell);
        if (!card || TryForceCompleteHighRarityReveal(card.get(), spell.get())) co_return;
        card->ApplyRarityStepVisual(spell->rarity, false);
        card->PlayStepAccent(spell->rarity, true);
    }

    if (spawnFx)
        if (auto* fx = card->spawnEffect.get()) fx->Play();
    StopRevealSound();
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayCardLegendarySound();
    card->FinishReveal(p.revealDuration, p.iconPunchScale);
    co_await WaitForSecondsSkippable(p.postRevealHold, card, spell);
    if (!TryForceCompleteHighRarityReveal(card.get(), spell.get())) ResetDrawItemFocus();
}

engine::Routine SpellManager::WaitForSecondsSkippable(float duration, engine::Ref<SpellButton> card, SpellRef spell) {
    float elapsed = 0;
    while (elapsed < duration && !TryForceCompleteHighRarityReveal(card.get(), spell.get())) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
}

// --- focus, skip and close -------------------------------------------------------------------

void SpellManager::ApplyDrawItemFocus(SpellButton* focused, float dimmedAlpha, float focusScale) {
    for (SpellButton* card : DrawListCards()) {
        const bool isFocused = card == focused;
        const float scale = isFocused ? focusScale : 0.94f;
        TweenSafe::Kill(card->gameObject());
        engine::Tweens::Scale(card->transform(), scale, 0.12f).SetEase(engine::Ease::OutQuad);
        if (auto* g = card->group.get()) {
            TweenSafe::Kill(static_cast<engine::Object*>(g));
            engine::Tweens::Fade(*g, isFocused ? 1.0f : dimmedAlpha, 0.12f).SetEase(engine::Ease::OutQuad);
        }
    }
}

void SpellManager::ResetDrawItemFocus() {
    for (SpellButton* card : DrawListCards()) SetCardLook(card, 1, 1);
}

bool SpellManager::TryForceCompleteHighRarityReveal(SpellButton* card, const Spell* spell) {
    if (!skipAnimation || !card || !spell) return false;
    StopRevealSound();
    if (auto* fx = card->spawnEffect.get(); fx && fx->isPlaying()) {
        fx->Stop();
        fx->Clear();
    }
    card->ApplyRarityStepVisual(spell->rarity, false);
    card->ResetRevealPresentation();
    ResetDrawItemFocus();
    return true;
}

void SpellManager::HandlePanelClose() {
    StopRevealSound();
    if (!drawRoutine.Running()) {
        CloseDrawPanel();
        return;
    }
    skipAnimation = true;
    ForceCurrentDrawPresentationToFinalState();
}

void SpellManager::CloseDrawPanel() {
    StopRevealSound();
    if (engine::GameObject* panel = drawPanel.get()) panel->SetActive(false);
}

void SpellManager::ForceCurrentDrawPresentationToFinalState() {
    ResetDrawItemFocus();
    for (SpellButton* card : DrawListCards()) {
        SetCardLook(card, 1, 1);
        card->ResetRevealPresentation();
    }
}

// --- upgrade-all rewards ---------------------------------------------------------------------

engine::Routine SpellManager::DisplayUpgradeAllRewardSpellsRoutine(std::vector<SpellRef> rewards) {
    ClearDrawList();
    for (size_t i = 0; i < rewards.size(); ++i) {
        if (!rewards[i]) continue;
        if (skipAnimation) {
            DisplayRemainingUpgradeRewardSpellsInstantly(rewards, static_cast<int>(i));
            break;
        }
        // A named result: a temporary inside the co_await expression is destroyed twice by g++ 12.
        SpellDrawResult reward{rewards[i], std::nullopt, true};
        co_await DisplayDrawnSpell(reward);
        if (skipAnimation) {
            DisplayRemainingUpgradeRewardSpellsInstantly(rewards, static_cast<int>(i) + 1);
            break;
        }
    }
    drawRoutine.reset();
    skipAnimation = false;
}

void SpellManager::DisplayRemainingUpgradeRewardSpellsInstantly(const std::vector<SpellRef>& rewards, int start) {
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < rewards.size(); ++i)
        if (rewards[i]) DisplaySpellInstantly(rewards[i]);
}
