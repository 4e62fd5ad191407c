// The flask's card draw: a tap spends a charge and deals three cards, rolled by the
// flask level's rates with a legendary pity; the player keeps one (or the gamble card),
// may reroll for dragon essence; the Spirit Moth makes a free draw of its own.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/audio/DualVolumeControl.h"
#include "app/format/NumberFormatter.h"
#include "app/pools/PoolManager.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveChange.h"
#include "app/ui/TooltipSystem.h"
#include "cards/Card.h"
#include "cards/SoulArmoryManager.h"
#include "economy/CurrencyManager.h"
#include "economy/DragonEssenceManager.h"
#include "economy/GoldGainText.h"
#include "economy/GoldManager.h"
#include "engine/anim/Ease.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "eternal/PrestigeManager.h"
#include "flask/FlaskManagerBody.h"
#include "flask/FlaskSaveKeys.h"
#include "flask/SoulBank.h"
#include "state/RunView.h"

namespace {

using engine::BigDouble;
using engine::GameObject;

DualVolumeControl* Sound() { return DualVolumeControl::Instance; }

void ReturnCardView(GameObject* go) {
    if (!go) return;
    engine::Tween::Kill(go);
    if (PoolManager* pool = PoolManager::Instance) pool->Despawn(go);
    else engine::Destroy(go);
}

engine::PanelGroup* GroupOf(GameObject* go) {
    if (!go) return nullptr;
    auto* group = go->GetComponent<engine::PanelGroup>();
    return group ? group : go->AddComponent<engine::PanelGroup>();
}

// Screen point -> local point of a rect (centre-anchored children).
engine::Vector2 LocalPointOf(engine::RectTransform* within, engine::Vector2 screen) {
    engine::Vector2 local{0, 0};
    if (within) within->ScreenPointToLocalPoint(screen, local);
    return local;
}

// Moves a card under a new parent rect, keeping where it shows on screen.
void Reparent(Card* card, engine::RectTransform* parent) {
    auto* rect = engine::RectTransform::Of(card->gameObject());
    if (!rect || !parent) return;
    const engine::Vector2 screen = rect->ScreenCenter();
    card->transform().SetParent(&parent->transform(), false);
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = LocalPointOf(parent, screen);
    auto* element = card->gameObject()->GetComponent<engine::LayoutElement>();
    if (!element) element = card->gameObject()->AddComponent<engine::LayoutElement>();
    element->ignoreLayout = true;
}

}  // namespace

// --- rates and texts ------------------------------------------------------------------

const RaritySpawnChances& FlaskManagerBody::DefaultChances() {
    static const RaritySpawnChances none{};
    return none;
}

std::string FlaskManagerBody::FormatGoldDuration(int totalMinutes) {
    if (totalMinutes < 1) return "0min";
    if (totalMinutes < 60) return fmt::format("{}min", totalMinutes);
    const int hours = totalMinutes / 60, minutes = totalMinutes % 60;
    if (minutes == 0) return fmt::format("{}h", hours);
    return fmt::format("{}h {}min", hours, minutes);
}

int FlaskManagerBody::GetGoldMinutesForRarity(Rarity rarity) const {
    switch (rarity) {
        case Rarity::Uncommon: return eternalGoldMinutesUncommon;
        case Rarity::Rare: return eternalGoldMinutesRare;
        case Rarity::Epic: return eternalGoldMinutesEpic;
        case Rarity::Legendary: return eternalGoldMinutesLegendary;
        default: return eternalGoldMinutesCommon;
    }
}

// --- the rarity roll ------------------------------------------------------------------

int FlaskManagerBody::CurrentLevelIndex() const {
    if (levelConfigs.empty()) return 0;
    const int current = IsEternalWaveActive() ? 1 : level.Current();
    return std::clamp(current - 1, 0, static_cast<int>(levelConfigs.size()) - 1);
}

RaritySpawnChances FlaskManagerBody::GetRarityChancesForLevel(int levelIndex) const {
    if (IsEternalWaveActive() && !eternalRarityChances.empty()) return eternalRarityChances.front();
    const bool eternal = IsEternalWaveActive();
    if (levelConfigs.empty())
        return FlaskRarityRoll::EffectiveChances(Tuning(), nullptr, GetMinutesPerChargeForLevelIndex(levelIndex), eternal);
    levelIndex = std::clamp(levelIndex, 0, static_cast<int>(levelConfigs.size()) - 1);
    return FlaskRarityRoll::EffectiveChances(Tuning(), &levelConfigs[levelIndex].chances,
                                             GetMinutesPerChargeForLevelIndex(levelIndex), eternal);
}

float FlaskManagerBody::GetLegendaryBaseChanceForCurrentDraw() const {
    return std::clamp(GetRarityChancesForLevel(CurrentLevelIndex()).legendaryChance, 0.0f, 100.0f);
}

Rarity FlaskManagerBody::GetRandomRarityWithPityAndLevel() {
    const int index = CurrentLevelIndex();
    const RaritySpawnChances chances = GetRarityChancesForLevel(index);
    const FlaskLevelConfig* config = levelConfigs.empty() ? nullptr : &levelConfigs[index];
    return rarityRoll.Roll(chances, config, GetLegendaryBaseChanceForCurrentDraw());
}

void FlaskManagerBody::ApplyLegendaryPityBonusIfNeeded(bool legendaryDrawn, float baseLegendaryForLevel) {
    rarityRoll.GrowPity(legendaryDrawn, baseLegendaryForLevel, !levelConfigs.empty());
}

// --- the draw -------------------------------------------------------------------------

GameObject* FlaskManagerBody::ResolveSpawnCardTemplate(bool isEternal) const {
    if (isEternal && DrawViews().eternalCardStatsTemplate) return DrawViews().eternalCardStatsTemplate.get();
    return DrawViews().cardTemplate.get();
}

namespace {
Card* TakeCardView(GameObject* prefab, engine::RectTransform* parent) {
    if (!prefab || !parent) return nullptr;
    GameObject* go = nullptr;
    if (PoolManager* pool = PoolManager::Instance) go = pool->SpawnLike(prefab, &parent->transform(), {0, 0, 0});
    if (!go) {
        go = engine::Instantiate(prefab, &parent->transform());
        if (go) PoolManager::NotifySpawned(go);
    }
    if (!go) return nullptr;
    go->SetActive(true);
    // A view back from a flight or a moth preview may still be faded or inert.
    if (auto* group = go->GetComponent<engine::PanelGroup>()) {
        engine::Tween::Kill(group);
        group->alpha = 1;
        group->interactable = group->blocksRaycasts = true;
    }
    if (auto* element = go->GetComponent<engine::LayoutElement>()) element->ignoreLayout = false;
    return go->GetComponent<Card>();
}

CardType RandomCardType() { return static_cast<CardType>(engine::Random::Range(0, 3)); }
}  // namespace

void FlaskManagerBody::SpawnCards() {
    if (!IsEternalWaveActive() && GetHooks().introSpawnThreeCardsDialogue && GetHooks().introSpawnThreeCardsDialogue()) return;
    int previous = 0;
    if (!TryBeginCardDraw(true, previous, true, false, true)) return;
    openDraw.MarkTapStarted();
    ManualCardSpawnStarted().Raise();
    ShowSpawnPanel();
    StartRoutine(SpawnCardsRoutine(openDraw.Generation()));
    if (DualVolumeControl* s = Sound()) s->PlaySoulGlobeSound();
}

bool FlaskManagerBody::TryBeginCardDraw(bool playSpawnEffect, int& previousTotal, bool consumeSouls,
                                    bool allowDuringSpiritMothAnimation, bool hideFlaskDuringDraw) {
    previousTotal = 0;
    if (openDraw.Dealing() || (openDraw.HeldByMoth() && !allowDuringSpiritMothAnimation) || !bank_) return false;
    const int before = bank_->Total;
    if (consumeSouls) {
        if (!CanAffordCardSpawn(bank_->Total) && !playSpawnEffect) return false;
        // The spend and the note of what it owes until a card is kept commit together.
        MyGame::SaveChange change;
        const int charge = bank_->CapacityPerSlider;
        if (!bank_->TrySpendForSpawn()) {
            if (playSpawnEffect) ShowNotEnoughSoulsTooltip();
            return false;
        }
        FlaskOpenDraw::NoteOwedSouls(charge);
        MyGame::PPAdapter::Save();
        if (IsEternalWaveActive() && eternalHourlyRefillEnabled && !IsEternalSoulBankFull())
            refill.Ensure(Tuning(), EternalNow());
    }
    previousTotal = before;
    const int generation = openDraw.Begin();
    ClearCardContainers();
    if (sliderButton) sliderButton->interactable = false;
    if (playSpawnEffect) PlaySpawnEffect();
    UpdateAllSliders(bank_->Total);
    UpdateForceFieldState();
    StartRoutine(DelayedUpdateSliders(0.65f));
    if (hideFlaskDuringDraw && DrawViews().flaskObject)
        Invoke("HideFlaskDuringDraw", 0.65f, [this, generation] {
            // Only while this draw is still open: a kept card shows the flask again.
            if (DrawViews().flaskObject && openDraw.Dealing() && generation == openDraw.Generation() && IsSpawnPanelOpen())
                DrawViews().flaskObject->SetActive(false);
        });
    return true;
}

void FlaskManagerBody::ShowNotEnoughSoulsTooltip() {
    if (IsEternalWaveActive() || !bank_) return;
    if (TooltipSystem* tooltip = TooltipSystem::Instance)
        tooltip->Show(GetSoulsTooltipText(), TooltipAnchor(), notEnoughSoulsTooltipOffset, true);
}

void FlaskManagerBody::RestartParticleSystem(GameObject* effect) {
    if (!effect) return;
    // Generated effects are plain objects: showing them again restarts their animation.
    effect->SetActive(false);
    effect->SetActive(true);
}

void FlaskManagerBody::PlaySpawnEffect() { RestartParticleSystem(DrawViews().spawnEffect.get()); }
void FlaskManagerBody::PlayMothSpawnEffect() { RestartParticleSystem(DrawViews().mothSpawnEffect.get()); }

void FlaskManagerBody::ShowSpawnPanel() {
    drawPanel.Open(*this, level.Current(), level.DrawsThisLevel(),
                   levelConfigs.empty() ? nullptr : &levelConfigs[CurrentLevelIndex()]);
}

void FlaskManagerBody::ClearCardContainers() {
    for (engine::RectTransform* container : {DrawViews().normalcardContainer.get(), DrawViews().gambleCardContainer.get()}) {
        if (!container) continue;
        for (int i = container->transform().childCount() - 1; i >= 0; --i) {
            GameObject* child = container->transform().GetChild(i)->gameObject();
            // Only card views go back; the container's own furniture stays.
            if (child->GetComponent<Card>()) ReturnCardView(child);
        }
    }
    openDraw.ClearCards();
}

engine::Routine FlaskManagerBody::SpawnCardsRoutine(int generation) {
    co_await engine::WaitForSeconds(initialCardBatchDelay);
    if (generation != openDraw.Generation()) co_return;
    openDraw.ClearCards();
    const bool eternal = IsEternalWaveActive();
    GameObject* prefab = ResolveSpawnCardTemplate(eternal);
    int count = 3;
    bool legendaryDealt = false;
    EternalDrawPlan plan;
    std::vector<StatType> usedStats;
    if (eternal) {
        plan = BuildEternalDrawPlan();
        openDraw.SetBatchRarity(plan.BatchRarity);
        count = std::max(1, plan.CardCount);
    }
    const bool portrait = drawPanel.ShouldUsePortraitLayoutForTotalCount(Tuning(), count);
    for (int i = 0; i < count; ++i) {
        Card* card = TakeCardView(prefab, DrawViews().normalcardContainer.get());
        if (!card) continue;
        card->flaskManagerInstance = this;
        if (eternal) {
            FlaskEternalPlan::PrepareCard(card, plan, i, usedStats, Tuning());
        } else {
            card->cardRarity = GetRandomRarityWithPityAndLevel();
            card->cardType = RandomCardType();
        }
        if (card->cardRarity == Rarity::Legendary) legendaryDealt = true;
        openDraw.AddCard(card);
        drawPanel.ApplyLayoutToCard(Tuning(), card, i, portrait);
        if (portrait) FlaskDrawPanel::ApplyCardScale(Tuning(), card, true, true);
        else card->PlaySpawnAnimation();
        card->FlipCard(true);
        // The roll happens as the turn starts: later cards of the batch avoid this stat.
        if (eternal && card->lastEternalRolledPrimaryStat != StatType::None)
            usedStats.push_back(card->lastEternalRolledPrimaryStat);
        if (DualVolumeControl* s = Sound()) s->PlayFlipCardSound();
        if (cardSpawnInterval > 0) {
            co_await engine::WaitForSeconds(cardSpawnInterval);
            if (generation != openDraw.Generation()) co_return;
        }
    }
    drawPanel.RefreshSpawnedCardLayout(*this);
    if (!eternal) ApplyLegendaryPityBonusIfNeeded(legendaryDealt, GetRarityChancesForLevel(CurrentLevelIndex()).legendaryChance);
    else eternalPlan.CountSpellOffer(plan);
    drawPanel.StartFadeInUI(*this);
    co_await engine::WaitForSeconds(postCardBatchDelay);
    // A card kept already, or a later draw: this draw's tail is not its to run.
    if (generation != openDraw.Generation() || !IsSpawnPanelOpen()) co_return;

    BigDouble total;
    for (auto& card : openDraw.Cards())
        if (card) total = total + card->soulPower;
    DealGambleCard(total);
    if (CurrencyManager* currencies = CurrencyManager::Instance) currencies->SigilSpawned();
    if (GetHooks().notifySoulsReleased) GetHooks().notifySoulsReleased(1);
    if (!eternal) level.CountDraw();
    co_await engine::WaitForSeconds(1.0f);
    if (!eternal) co_await drawPanel.ProgressBarRoutine(*this, level.DrawsThisLevel());
    if (generation != openDraw.Generation()) co_return;
    openDraw.SetDealing(false);
    drawPanel.UpdateRerollButtonState(*this, CurrentDragonEssences());
}

void FlaskManagerBody::CheckForLevelUp() {
    if (!IsEternalWaveActive() && !levelConfigs.empty()) {
        const auto& config = levelConfigs[CurrentLevelIndex()];
        if (level.DrawsThisLevel() >= config.spawnsToNextLevel) {
            level.LevelUp(static_cast<int>(levelConfigs.size()));
            drawPanel.ResetViewToggles(*this, true);
            drawPanel.OpenXPPanel();
            drawPanel.ShowLevel(level.Current());
            drawPanel.ShowLevelReached(levelConfigs[CurrentLevelIndex()].spawnsToNextLevel);
            MyGame::PPAdapter::Save();
            RemovePointer();
            ApplyChargesForCurrentLevel(true, false);
            UpdateSliderMaxValueForLevel();
            RefreshDynamicSoulCapacityIfNeeded(true);
            if (bank_) UpdateAllSliders(bank_->Total);
            UpdateForceFieldState();
            drawPanel.ShowLevelUpText(*this);
        }
    }
    drawPanel.UpdateToggleVisibility(*this, HasAscendedOnce());
}

void FlaskManagerBody::ResolveManualSpawnIfNeeded() {
    if (!openDraw.TakeTapStarted()) return;
    ManualCardSpawnResolved().Raise();
}

// --- keeping ----------------------------------------------------------------------------


void FlaskManagerBody::SaveSelectedCard() {
    Card* card = Card::currentlySelectedCard;
    SoulArmoryManager* armory = SoulArmoryManager::Instance;
    if (!card || !armory) return;
    const bool eternal = IsEternalWaveActive();
    if (card->isGambleCard && !eternal) {
        StartRoutine(AnimateAndResolveGambleCard(card, true));
        return;
    }
    {
        MyGame::SaveChange change;  // the kept card and the end of its draw's refund together
        if (card->isGambleCard) {
            RedeemGoldCard(card);
        } else {
            armory->AddItemToInventory(card->KeptItem(), true);
            armory->SaveAllCardLoadouts();
        }
        SettleOpenDraw();
    }
    FlyKeptCard(card);
    for (auto& other : openDraw.Cards())
        if (other && other.get() != card) ReturnCardView(other->gameObject());
    openDraw.ClearCards();
    HideSpawnPanel();
    if (DrawViews().flaskObject) DrawViews().flaskObject->SetActive(true);
    Card::currentlySelectedCard = nullptr;
    openDraw.SetDealing(false);
    ResolveManualSpawnIfNeeded();
    SetSliderButtonInteractable(true);
}

void FlaskManagerBody::SettleOpenDraw() { FlaskOpenDraw::Settle(); }

void FlaskManagerBody::RefundUnkeptDraw() {
    int owed = 0;
    if (!bank_ || !FlaskOpenDraw::Owed(owed)) return;
    MyGame::SaveChange change;
    // A refused write (a slot switch running) keeps the note for the next start.
    if (owed > 0 && !bank_->Add(owed)) return;
    FlaskOpenDraw::DropOwed();
    engine::Log::Info("[FlaskManager] A draw dealt but never kept gave back its " + std::to_string(owed) + " souls.");
}

void FlaskManagerBody::FlyKeptCard(Card* card) {
    engine::RectTransform* target = openDraw.TakeKeepTarget();
    if (!target) target = inventoryButton.get();
    auto* rect = engine::RectTransform::Of(card->gameObject());
    engine::RectTransform* root = nullptr;
    if (target) root = engine::RectTransform::Of(target->transform().root()->gameObject());
    if (!root && rect) root = engine::RectTransform::Of(card->transform().root()->gameObject());
    if (!root) root = engine::RectTransform::Of(gameObject());
    if (!rect || !root) {
        ReturnCardView(card->gameObject());
        return;
    }
    Reparent(card, root);
    engine::PanelGroup* group = GroupOf(card->gameObject());
    const engine::Vector2 end = target ? LocalPointOf(root, target->ScreenCenter()) : rect->anchoredPosition;
    engine::RectTransform* punched = target ? target : inventoryButton.get();
    engine::Ref<engine::GameObject> go = card->gameObject();
    engine::Ref<engine::RectTransform> punchRef = punched;
    engine::Ref<engine::PanelGroup> groupRef = group;
    auto seq = engine::Sequence::Create();
    seq.AppendInterval(0.25f)
        .Append(engine::Tweens::AnchorPos(*rect, end, 0.7f).SetEase(engine::Ease::InOutQuad))
        .Join(engine::Tweens::Scale(card->transform(), 0.1f, 0.7f).SetEase(engine::Ease::InOutQuad))
        .AppendInterval(0.1f)
        .AppendCallback([punchRef] {
            if (punchRef) engine::Tweens::PunchScale(punchRef->transform(), {0.2f, 0.2f, 0.2f}, 0.3f, 1, 0.5f);
        })
        .AppendInterval(0.3f)
        .Append(engine::Tweens::Scale(card->transform(), 0.0f, 0.2f).SetEase(engine::Ease::InBack))
        .Join(engine::Tweens::Fade(*group, 0.0f, 0.2f))
        .SetTarget(card->gameObject())
        .OnComplete([go, groupRef] {
            if (!go) return;
            if (auto* element = go->GetComponent<engine::LayoutElement>()) element->ignoreLayout = false;
            if (groupRef) {
                groupRef->alpha = 1;
                groupRef->interactable = groupRef->blocksRaycasts = true;
            }
            go->transform().SetLocalScale({1, 1, 1});
            ReturnCardView(go.get());
        });
}

void FlaskManagerBody::RedeemGoldCard(Card* goldCard) {
    GoldManager* gold = GoldManager::Instance;
    if (!goldCard || !gold) return;
    const int minutes = GetGoldMinutesForRarity(goldCard->cardRarity);
    gold->AddImmediateGold(gold->GetGoldPerMinute() * BigDouble(static_cast<double>(minutes)));
}

engine::RectTransform* FlaskManagerBody::ResolveGambleAnimationTarget() const {
    return drawPanel.CanUseThreeCardPortraitLayout(Tuning()) ? DrawViews().portraitTopSlot.get() : nullptr;
}

engine::Routine FlaskManagerBody::AnimateAndResolveGambleCard(engine::Ref<Card> gambleCard, bool) {
    const int generation = openDraw.Generation();
    if (gambleCard) {
        engine::RectTransform* canvas = nullptr;
        if (GameObject* main = GameObject::FindWithTag("MainCanvas")) canvas = engine::RectTransform::Of(main);
        Reparent(gambleCard.get(), canvas);
    }
    HideSpawnPanel();
    if (DrawViews().flaskObject) DrawViews().flaskObject->SetActive(true);
    if (gambleCard) {
        auto* rect = engine::RectTransform::Of(gambleCard->gameObject());
        engine::RectTransform* target = ResolveGambleAnimationTarget();
        auto* parent = rect ? rect->parentRect() : nullptr;
        if (rect) {
            const engine::Vector2 end = target && parent ? LocalPointOf(parent, target->ScreenCenter())
                                                         : rect->anchoredPosition + engine::Vector2{0, 480};
            engine::Tweens::AnchorPos(*rect, end, 0.69f).SetEase(engine::Ease::OutCubic);
        }
        co_await engine::WaitForSeconds(0.69f);
    }
    co_await engine::WaitForSeconds(0.42f);
    if (gambleCard) {
        const BigDouble amount = gambleCard->soulPower * BigDouble(PrestigeManager::GetSoulPowerMultiplier());
        if (DualVolumeControl* s = Sound()) s->PlayGambleWinSound();
        if (SoulArmoryManager* armory = SoulArmoryManager::Instance) {
            MyGame::SaveChange change;  // the payout and the end of its draw's refund together
            armory->AddSoulPower(amount);
            armory->SaveAllCardLoadouts();
            SettleOpenDraw();
        }
        SpawnSoulPowerGainText(amount);
        ReturnCardView(gambleCard->gameObject());
    }
    for (auto& card : openDraw.Cards())
        if (card) ReturnCardView(card->gameObject());
    openDraw.ClearCards();
    if (DrawViews().flaskObject) DrawViews().flaskObject->SetActive(true);
    Card::currentlySelectedCard = nullptr;
    if (generation == openDraw.Generation()) openDraw.SetDealing(false);
    SetSliderButtonInteractable(true);
    ResolveManualSpawnIfNeeded();
}

void FlaskManagerBody::SpawnSoulPowerGainText(const BigDouble& amount) {
    PoolManager* pool = PoolManager::Instance;
    GameObject* main = GameObject::FindWithTag("MainCanvas");
    if (!pool || !main || !pool->HasPool(soulPowerTextPoolKey)) return;
    GameObject* go = pool->SpawnUnderParent(soulPowerTextPoolKey, &main->transform(), {0, 0, 0});
    if (!go) return;
    if (auto* rect = engine::RectTransform::Of(go)) {
        rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
        rect->anchoredPosition = {0, 0};
    }
    if (auto* text = go->GetComponent<GoldGainText>()) text->Init(NumberFormatter::FormatCurrency(amount), std::nullopt, true);
}

Card* FlaskManagerBody::CurrentGambleCard() const {
    if (!DrawViews().gambleCardContainer) return nullptr;
    for (int i = 0; i < DrawViews().gambleCardContainer->transform().childCount(); ++i) {
        GameObject* child = DrawViews().gambleCardContainer->transform().GetChild(i)->gameObject();
        if (!child->activeSelf()) continue;
        if (Card* card = child->GetComponent<Card>(); card && card->isGambleCard) return card;
    }
    return nullptr;
}

void FlaskManagerBody::DealGambleCard(const BigDouble& totalSoulPower) {
    const bool eternal = IsEternalWaveActive();
    if (eternal) {
        // A batch of spells only (a spell offer) has no gold card; one other card is enough.
        const bool allSpells = std::all_of(openDraw.Cards().begin(), openDraw.Cards().end(), [](const engine::Ref<Card>& c) {
            return !c || c->cardType == CardType::Spell;
        });
        if (allSpells) return;
    } else if (!IsGambleCardUnlocked()) {
        return;
    }
    Card* card = TakeCardView(DrawViews().gambleCardTemplate.get(), DrawViews().gambleCardContainer.get());
    if (!card) return;
    card->isGambleCard = true;
    card->PlaySpawnAnimation();
    if (eternal) {
        card->cardRarity = openDraw.BatchRarity();
        card->RevealInstantly(false, false);
        card->SetGoldRewardText(FormatGoldDuration(GetGoldMinutesForRarity(card->cardRarity)));
    } else {
        card->SetGambleSoulPowerText(totalSoulPower);
        card->soulPower = totalSoulPower;
    }
}

// --- the reroll -------------------------------------------------------------------------

int FlaskManagerBody::CurrentDragonEssences() const {
    return DragonEssenceManager::Instance ? DragonEssenceManager::Instance->Essences : 0;
}

void FlaskManagerBody::OnRerollButtonClicked() {
    DragonEssenceManager* essences = DragonEssenceManager::Instance;
    if (!essences) {
        engine::Log::Error("DragonEssenceManager missing!");
        return;
    }
    if (openDraw.Dealing() || openDraw.HeldByMoth()) return;
    if (!essences->TrySpend(dragonRerollCost)) return;
    if (DualVolumeControl* s = Sound()) s->PlayRerollSound();
    StartRoutine(RerollUnlockedCards(openDraw.Generation()));
}

engine::Routine FlaskManagerBody::RerollUnlockedCards(int generation) {
    openDraw.SetDealing(true);
    if (DrawViews().rerollButton) DrawViews().rerollButton->interactable = false;
    for (int i = static_cast<int>(openDraw.Cards().size()) - 1; i >= 0; --i) {
        Card* card = openDraw.Cards()[static_cast<size_t>(i)].get();
        if (card && card->boundItem && card->boundItem->isLocked) continue;
        if (card) ReturnCardView(card->gameObject());
        openDraw.EraseCard(static_cast<size_t>(i));
    }
    drawPanel.RefreshSpawnedCardLayout(*this);
    co_await engine::NextFrame{};
    if (generation != openDraw.Generation()) co_return;
    co_await SpawnCardsIntoSlots(generation);
    if (generation != openDraw.Generation()) co_return;
    drawPanel.RefreshSpawnedCardLayout(*this);
    if (DrawViews().rerollButton) DrawViews().rerollButton->interactable = true;
    openDraw.SetDealing(false);
    drawPanel.UpdateRerollButtonState(*this, CurrentDragonEssences());
}

engine::Routine FlaskManagerBody::SpawnCardsIntoSlots(int generation) {
    const bool eternal = IsEternalWaveActive();
    GameObject* prefab = ResolveSpawnCardTemplate(eternal);
    const int needed = 3 - static_cast<int>(openDraw.Cards().size());
    const bool portrait = drawPanel.ShouldUsePortraitLayoutForTotalCount(Tuning(), 3);
    for (size_t i = 0; i < openDraw.Cards().size(); ++i)
        if (openDraw.Cards()[i]) drawPanel.ApplyLayoutToCard(Tuning(), openDraw.Cards()[i].get(), static_cast<int>(i), portrait);
    for (int n = 0; n < needed; ++n) {
        Card* card = TakeCardView(prefab, DrawViews().normalcardContainer.get());
        if (!card) continue;
        card->flaskManagerInstance = this;
        card->cardRarity = GetRandomRarityWithPityAndLevel();
        // Eternal rules without a plan: no offer, no mythic effect, no excluded stats.
        card->useEternalWaveRules = eternal;
        card->suppressSoulPowerDisplay = eternal;
        if (eternal) card->eternalRollMultiplier = FlaskEternalPlan::RollMultiplier(Tuning(), card->cardRarity);
        card->cardType = RandomCardType();
        openDraw.AddCard(card);
        drawPanel.ApplyLayoutToCard(Tuning(), card, static_cast<int>(openDraw.Cards().size()) - 1, portrait);
        if (portrait) FlaskDrawPanel::ApplyCardScale(Tuning(), card, true, true);
        else card->PlaySpawnAnimation();
        card->FlipCard(true);
        if (DualVolumeControl* s = Sound()) s->PlayFlipCardSound();
        if (cardSpawnInterval > 0) {
            co_await engine::WaitForSeconds(cardSpawnInterval);
            if (generation != openDraw.Generation()) co_return;
        }
    }
    drawPanel.RefreshSpawnedCardLayout(*this);
}

// --- the Spirit Moth's draw -------------------------------------------------------------

Card* FlaskManagerBody::GetRandomSpawnedCard(const std::vector<engine::Ref<Card>>& cards) {
    Card* pick = nullptr;
    int seen = 0;
    for (const auto& card : cards) {
        if (!card) continue;
        ++seen;
        if (engine::Random::Range(0, seen) == 0) pick = card.get();
    }
    return pick;
}

engine::RectTransform* FlaskManagerBody::ResolveSpiritMothAnchor() {
    if (DrawViews().spiritMothCardAnchor) return DrawViews().spiritMothCardAnchor.get();
    if (!mainCanvasRect_)
        if (GameObject* main = GameObject::FindWithTag("MainCanvas")) mainCanvasRect_ = engine::RectTransform::Of(main);
    return mainCanvasRect_.get();
}

engine::RectTransform* FlaskManagerBody::PrepareSpiritMothAutoCard(Card* card) {
    engine::RectTransform* anchor = ResolveSpiritMothAnchor();
    auto* rect = card ? engine::RectTransform::Of(card->gameObject()) : nullptr;
    if (!anchor || !rect) return nullptr;
    card->transform().SetParent(&anchor->transform(), false);
    if (auto* element = card->gameObject()->GetComponent<engine::LayoutElement>()) element->ignoreLayout = true;
    else card->gameObject()->AddComponent<engine::LayoutElement>()->ignoreLayout = true;
    // On the start point's own anchors: the card keeps the draw row's, which put the point's
    // offset from the flask's corner at the row's corner, half off the screen.
    const engine::RectTransform* start = DrawViews().spiritMothCardStartPoint.get();
    rect->anchorMin = start ? start->anchorMin : engine::Vector2{0.5f, 0.5f};
    rect->anchorMax = start ? start->anchorMax : engine::Vector2{0.5f, 0.5f};
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = start ? start->anchoredPosition : engine::Vector2{0, 0};
    card->transform().SetLocalScale({1, 1, 1});
    card->transform().SetLocalEulerAngles({0, 0, 0});
    engine::PanelGroup* group = GroupOf(card->gameObject());
    group->alpha = 0;
    // The moth keeps this card itself: a tap on the preview must not keep it a second time.
    group->interactable = group->blocksRaycasts = false;
    engine::Tweens::Fade(*group, 1.0f, spiritMothCardFadeDuration).SetEase(engine::Ease::OutQuad);
    return rect;
}

void FlaskManagerBody::AbortSpiritMothAutoDraw() {
    openDraw.SetDealing(false);
    openDraw.ClearKeepTarget();
    SetSliderButtonInteractable(true);
}

engine::Routine FlaskManagerBody::RunSpiritMothAutoDrawSequence(float previewDurationOverride, float revealDelayOverride) {
    int previous = 0;
    if (!TryBeginCardDraw(false, previous, false, true, false)) co_return;
    const int generation = openDraw.Generation();
    PlayMothSpawnEffect();
    if (DualVolumeControl* s = Sound()) s->PlaySoulGlobeSound();
    const float reveal = revealDelayOverride >= 0 ? revealDelayOverride : spiritMothCardRevealDelay;
    if (reveal > 0) co_await engine::WaitForSeconds(reveal);
    if (generation != openDraw.Generation()) co_return;
    if (!PoolManager::Instance) {
        AbortSpiritMothAutoDraw();
        co_return;
    }
    openDraw.ClearCards();
    const bool eternal = IsEternalWaveActive();
    GameObject* prefab = ResolveSpawnCardTemplate(eternal);
    int count = 3;
    EternalDrawPlan plan;
    std::vector<StatType> usedStats;
    if (eternal) {
        plan = BuildEternalDrawPlan();
        count = std::max(1, plan.CardCount);
    }
    const bool portrait = drawPanel.ShouldUsePortraitLayoutForTotalCount(Tuning(), count);
    bool legendaryDealt = false;
    for (int i = 0; i < count; ++i) {
        Card* card = TakeCardView(prefab, DrawViews().normalcardContainer.get());
        if (!card) continue;
        card->flaskManagerInstance = this;
        if (eternal) {
            FlaskEternalPlan::PrepareCard(card, plan, i, usedStats, Tuning());
            card->AssignRandomStats();
            if (card->lastEternalRolledPrimaryStat != StatType::None) usedStats.push_back(card->lastEternalRolledPrimaryStat);
        } else {
            card->cardRarity = GetRandomRarityWithPityAndLevel();
            card->cardType = RandomCardType();
            card->AssignRandomStats();
        }
        if (card->cardRarity == Rarity::Legendary) legendaryDealt = true;
        openDraw.AddCard(card);
        drawPanel.ApplyLayoutToCard(Tuning(), card, i, portrait);
    }
    drawPanel.RefreshSpawnedCardLayout(*this);
    if (!eternal) ApplyLegendaryPityBonusIfNeeded(legendaryDealt, GetRarityChancesForLevel(CurrentLevelIndex()).legendaryChance);
    else eternalPlan.CountSpellOffer(plan);
    Card* pick = GetRandomSpawnedCard(openDraw.Cards());
    if (!pick) {
        AbortSpiritMothAutoDraw();
        co_return;
    }
    if (pick->selectButtonObject) pick->selectButtonObject->SetActive(false);
    if (!PrepareSpiritMothAutoCard(pick)) {
        AbortSpiritMothAutoDraw();
        co_return;
    }
    pick->RevealInstantly(false, true);
    const float preview = previewDurationOverride >= 0 ? previewDurationOverride : spiritMothCardPreviewDuration;
    if (preview > 0) co_await engine::WaitForSeconds(preview);
    if (generation != openDraw.Generation() || !pick->IsAlive() || !pick->gameObject()->activeInHierarchy()) co_return;
    Card::currentlySelectedCard = pick;
    openDraw.SetKeepTarget(DrawViews().spiritMothCardDropTarget.get());
    SaveSelectedCard();
    openDraw.ClearKeepTarget();
    if (CurrencyManager* currencies = CurrencyManager::Instance) currencies->SigilSpawned();
    if (GetHooks().notifySoulsReleased) GetHooks().notifySoulsReleased(1);
    if (!eternal) level.CountDraw();
    co_await engine::WaitForSeconds(1.0f);
    if (!eternal) co_await drawPanel.ProgressBarRoutine(*this, level.DrawsThisLevel());
    if (generation != openDraw.Generation()) co_return;
    openDraw.SetDealing(false);
    drawPanel.UpdateRerollButtonState(*this, CurrentDragonEssences());
}
