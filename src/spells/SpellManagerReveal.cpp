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
#include "spells/SpellManagerBody.h"

namespace {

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

void SpellManagerBody::SetupDrawButtonPool() {
    PoolManager* pools = PoolManager::Instance;
    engine::GameObject* tpl = spellDrawButtonTemplate.get();
    if (!pools || !tpl) return;
    auto* id = tpl->GetComponent<PooledId>();
    drawTag_ = id && !PoolManager::IsBlankTag(id->tag) ? id->tag : Tuning().drawButtonPoolTag;
    const int size = id ? std::max(id->prewarm, Tuning().drawButtonPoolPrewarm) : Tuning().drawButtonPoolPrewarm;
    pools->EnsurePool(drawTag_, tpl, size, id ? id->expandable : Tuning().drawButtonPoolExpandable);
}

engine::GameObject* SpellManagerBody::AcquireDrawButtonGO() {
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

void SpellManagerBody::ReleaseCard(engine::GameObject* card) {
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

void SpellManagerBody::ClearDrawList() {
    engine::RectTransform* content = drawListContent.get();
    if (!content) return;
    engine::Transform& t = content->transform();
    for (int i = t.childCount() - 1; i >= 0; --i) ReleaseCard(t.GetChild(i)->gameObject());
}

std::vector<SpellButton*> SpellManagerBody::DrawListCards() const {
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

SpellButton* SpellManagerBody::FillCard(engine::GameObject* go, const SpellRef& spell, std::optional<bool> forceUpgradeFx) {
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

void SpellManagerBody::DisplaySpellInstantly(const SpellRef& spell) {
    engine::GameObject* go = AcquireDrawButtonGO();
    if (!go && spellDrawButtonTemplate && drawListContent)
        go = engine::Instantiate(spellDrawButtonTemplate.get(), &drawListContent->transform(), false);
    SpellButton* card = FillCard(go, spell, std::nullopt);
    if (!card) return;
    card->ResetRevealPresentation();
    SetCardLook(card, 1, 1);
}

// --- one spell's presentation --------------------------------------------------------------

engine::Routine SpellManagerBody::DisplayDrawnSpell(SpellDrawResult result) {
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
    co_await engine::WaitForSeconds(0.035f);
}

// --- the high-rarity decision and the count-up (shared with the armory's draws) ------------

SpellManagerBody::HighRarityRevealDecision SpellManagerBody::BuildHighRarityRevealDecision(
    const Spell* spell, const std::vector<SpellRaritySpawnChance>* pool) {
    if (!spell) return {false, false, SpellRarity::Legendary};
    return DrawReveal::BuildDecision(spell->rarity, pool, std::function<float()>([] { return engine::Random::value(); }));
}

SpellManagerBody::HighRarityRevealProfile SpellManagerBody::GetHighRarityRevealProfile(SpellRarity rarity) {
    return DrawReveal::ForTier(rarity == SpellRarity::Mythic ? 1 : 0);
}

bool SpellManagerBody::PlaysSpawnEffect(const SpellButton* card, const Spell* spell) const {
    return card && card->spawnEffect && spell && RarityValue(spell->rarity) >= RarityValue(Tuning().minRarityForDrawSpawnEffect);
}

engine::Routine SpellManagerBody::PlayRarityCountUpReveal(engine::Ref<SpellButton> card, SpellRef spell,
                                                      HighRarityRevealDecision decision) {
    if (card) StopSpawnEffect(card.get(), true);
    co_await DrawReveal::CountUp(engine::Ref<SpellManagerBody>(this), card, spell, decision,
                                 GetHighRarityRevealProfile(spell ? spell->rarity : SpellRarity::Legendary));
}

engine::Routine SpellManagerBody::WaitForSecondsSkippable(float duration, engine::Ref<SpellButton> card, SpellRef spell) {
    float elapsed = 0;
    while (elapsed < duration && !TryForceCompleteHighRarityReveal(card.get(), spell.get())) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
}

// --- focus, skip and close -------------------------------------------------------------------

void SpellManagerBody::ApplyDrawItemFocus(SpellButton* focused, float dimmedAlpha, float focusScale) {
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

void SpellManagerBody::ResetDrawItemFocus() {
    for (SpellButton* card : DrawListCards()) SetCardLook(card, 1, 1);
}

bool SpellManagerBody::TryForceCompleteHighRarityReveal(SpellButton* card, const Spell* spell) {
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

void SpellManagerBody::HandlePanelClose() {
    StopRevealSound();
    if (!drawRoutine.Running()) {
        CloseDrawPanel();
        return;
    }
    skipAnimation = true;
    ForceCurrentDrawPresentationToFinalState();
}

void SpellManagerBody::CloseDrawPanel() {
    StopRevealSound();
    if (engine::GameObject* panel = drawPanel.get()) panel->SetActive(false);
}

void SpellManagerBody::ForceCurrentDrawPresentationToFinalState() {
    ResetDrawItemFocus();
    for (SpellButton* card : DrawListCards()) {
        SetCardLook(card, 1, 1);
        card->ResetRevealPresentation();
    }
}

// --- upgrade-all rewards ---------------------------------------------------------------------

engine::Routine SpellManagerBody::DisplayUpgradeAllRewardSpellsRoutine(std::vector<SpellRef> rewards) {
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

void SpellManagerBody::DisplayRemainingUpgradeRewardSpellsInstantly(const std::vector<SpellRef>& rewards, int start) {
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < rewards.size(); ++i)
        if (rewards[i]) DisplaySpellInstantly(rewards[i]);
}
