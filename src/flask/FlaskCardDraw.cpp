// The open draw's deal: a tap spends a charge and deals three cards, rolled by the flask
// level's rates with a legendary pity; the player keeps one (or the gamble card), may reroll
// for dragon essence; the Spirit Moth makes a free draw of its own. The flask is the host.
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
#include "flask/FlaskManager.h"
#include "flask/FlaskOpenDraw.h"
#include "flask/FlaskSaveKeys.h"
#include "flask/SoulBank.h"
#include "state/RunView.h"

namespace {

using engine::BigDouble;
using engine::GameObject;

DualVolumeControl* Sound() { return DualVolumeControl::Instance; }

// Takes a card view off the screen, into the pool or, without a pool, by destroying it. The tweens
// on the object are killed first, or a running flight could go on moving a view that the pool has
// already handed out again.
void ReturnCardView(GameObject* go) {
    if (!go) return;
    engine::Tween::Kill(go);
    if (PoolManager* pool = PoolManager::Instance) pool->Despawn(go);
    else engine::Destroy(go);
}

// Adds the group when the object has none, so the result is null only for a null object.
engine::PanelGroup* GroupOf(GameObject* go) {
    if (!go) return nullptr;
    auto* group = go->GetComponent<engine::PanelGroup>();
    return group ? group : go->AddComponent<engine::PanelGroup>();
}

// Screen point -> local point of a rect (centre-anchored children).
engine::Vector2 LocalPointOf(engine::RectTransform* within, engine::Vector2 screen) {
    // Without a rect the answer stays (0, 0), the parent's own origin.
    engine::Vector2 local{0, 0};
    if (within) within->ScreenPointToLocalPoint(screen, local);
    return local;
}

// Moves a card under a new parent rect, keeping where it shows on screen.
void Reparent(Card* card, engine::RectTransform* parent) {
    auto* rect = engine::RectTransform::Of(card->gameObject());
    if (!rect || !parent) return;
    // Read before SetParent: the move keeps the local values (the false argument), so afterwards
    // the card would report a different place on screen.
    const engine::Vector2 screen = rect->ScreenCenter();
    card->transform().SetParent(&parent->transform(), false);
    // LocalPointOf gives an offset for centre-anchored children, so the anchors must sit in the
    // centre before that offset is assigned.
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = LocalPointOf(parent, screen);
    auto* element = card->gameObject()->GetComponent<engine::LayoutElement>();
    if (!element) element = card->gameObject()->AddComponent<engine::LayoutElement>();
    // Keeps a layout group on the new parent from pulling the card out of its place. TakeCardView
    // switches this off again when the view is reused.
    element->ignoreLayout = true;
}

}  // namespace

// --- texts ------------------------------------------------------------------------------

std::string FlaskOpenDraw::FormatGoldDuration(int totalMinutes) {
    // Zero and negative totals both read "0min". Whole hours drop the minutes: 59 gives "59min",
    // 120 gives "2h", 135 gives "2h 15min".
    if (totalMinutes < 1) return "0min";
    if (totalMinutes < 60) return fmt::format("{}min", totalMinutes);
    const int hours = totalMinutes / 60, minutes = totalMinutes % 60;
    if (minutes == 0) return fmt::format("{}h", hours);
    return fmt::format("{}h {}min", hours, minutes);
}


// --- the draw -------------------------------------------------------------------------

GameObject* FlaskOpenDraw::ResolveSpawnCardTemplate(Host& host, bool isEternal) const {
    // The eternal template is optional; without it eternal draws use the common card template.
    if (isEternal && host.Panel().Bound().eternalCardStatsTemplate) return host.Panel().Bound().eternalCardStatsTemplate.get();
    return host.Panel().Bound().cardTemplate.get();
}

namespace {
Card* TakeCardView(GameObject* prefab, engine::RectTransform* parent) {
    // A missing template or container yields null here, and the deals skip a null card, so an
    // incomplete panel shortens a draw instead of stopping it.
    if (!prefab || !parent) return nullptr;
    GameObject* go = nullptr;
    if (PoolManager* pool = PoolManager::Instance) go = pool->SpawnLike(prefab, &parent->transform(), {0, 0, 0});
    if (!go) {
        // Reached both without a pool and when the pool returned nothing.
        go = engine::Instantiate(prefab, &parent->transform());
        if (go) PoolManager::NotifySpawned(go);
    }
    if (!go) return nullptr;
    go->SetActive(true);
    // A view back from a flight or a moth preview may still be faded or inert.
    if (auto* group = go->GetComponent<engine::PanelGroup>()) {
        // A fade still running on the group would overwrite the alpha set on the next line.
        engine::Tween::Kill(group);
        group->alpha = 1;
        group->interactable = group->blocksRaycasts = true;
    }
    // Reparent and the moth's preview take a card out of the layout; a reused view has to join the
    // row again.
    if (auto* element = go->GetComponent<engine::LayoutElement>()) element->ignoreLayout = false;
    return go->GetComponent<Card>();
}

CardType RandomCardType() { return static_cast<CardType>(engine::Random::Range(0, 3)); }
}  // namespace

// The player's tap. It begins the draw, spending a charge, and leaves the dealing to
// SpawnCardsRoutine; the tap counts as resolved once a card has been kept.
void FlaskOpenDraw::SpawnCards(Host& host) {
    // The intro hook is asked before anything is spent: when it returns true it has taken the tap
    // over and no draw begins. Eternal waves skip it.
    if (!FlaskManager::IsEternalWaveActive() && FlaskManager::GetHooks().introSpawnThreeCardsDialogue && FlaskManager::GetHooks().introSpawnThreeCardsDialogue()) return;
    int previous = 0;
    // In order: play the effect, spend souls, refuse while the moth holds the flask, hide the
    // flask.
    if (!TryBeginCardDraw(host, true, previous, true, false, true)) return;
    // Marked only once the draw has really begun, so a refused tap raises neither the started nor
    // the resolved event.
    MarkTapStarted();
    FlaskManager::ManualCardSpawnStarted().Raise();
    host.ShowDrawScreen();
    // The routine gets the generation of the draw just begun and compares it after its waits,
    // which is how it notices that a later draw has replaced it.
    host.Owner().StartRoutine(SpawnCardsRoutine(host, Generation()));
    if (DualVolumeControl* s = Sound()) s->PlaySoulGlobeSound();
}

// The common start of the tap's and the moth's draw: checks that a draw may begin, spends if
// asked, clears the old cards and locks the tap target. On a refusal it returns false and
// previousTotal stays 0; on success previousTotal is the bank's total before the spend.
bool FlaskOpenDraw::TryBeginCardDraw(Host& host, bool playSpawnEffect, int& previousTotal, bool consumeSouls,
                                    bool allowDuringSpiritMothAnimation, bool hideFlaskDuringDraw) {
    previousTotal = 0;
    if (Dealing() || (HeldByMoth() && !allowDuringSpiritMothAnimation) || !host.Bank()) return false;
    const int before = host.Bank()->Total;
    if (consumeSouls) {
        // A tap that plays the effect goes on even when it can't pay: TrySpendForSpawn then
        // refuses and the tooltip explains why. A silent caller is turned away here without a
        // message.
        if (!host.CanAffordCardSpawn(host.Bank()->Total) && !playSpawnEffect) return false;
        // The spend and the note of what it owes until a card is kept commit together.
        MyGame::SaveChange change;
        // Taken before the spend, so the note records the price this draw was charged.
        const int charge = host.Bank()->CapacityPerSlider;
        if (!host.Bank()->TrySpendForSpawn()) {
            if (playSpawnEffect) host.ShowNotEnoughSoulsTooltip();
            return false;
        }
        // The debt stays noted until Settle runs when a card is kept or the gamble is paid out.
        FlaskOpenDraw::NoteOwedSouls(charge);
        MyGame::PPAdapter::Save();
        host.KeepRefillRunning();
    }
    previousTotal = before;
    // From here on this is the current draw; routines and callbacks that hold an older generation
    // stop at their next check.
    const int generation = Begin();
    ClearCardContainers(host);
    // The keeping paths and the moth's abort make the flask tappable again through
    // SetSliderButtonInteractable.
    if (engine::Button* tap = host.TapTarget()) tap->interactable = false;
    if (playSpawnEffect) PlaySpawnEffect(host);
    // Reads the bank again, because the spend above has lowered the total that was stored in
    // before.
    host.UpdateAllSliders(host.Bank()->Total);
    host.UpdateForceFieldState();
    host.Owner().StartRoutine(host.DelayedUpdateSliders(0.65f));
    // The delay lets the spawn effect play over the flask first. The callback stores the host's
    // address, so the host must outlive these 0.65 seconds.
    if (hideFlaskDuringDraw && host.Panel().Bound().flaskObject)
        host.Owner().Invoke("HideFlaskDuringDraw", 0.65f, [this, h = &host, generation] {
            // Only while this draw is still open: a kept card shows the flask again.
            const FlaskDrawPanel::Views& views = h->Panel().Bound();
            // Keeping a card within the 0.65 seconds clears the dealing flag and closes the panel,
            // so a late callback doesn't hide the flask that was just shown again.
            if (views.flaskObject && Dealing() && generation == Generation() && h->Panel().IsOpen())
                views.flaskObject->SetActive(false);
        });
    return true;
}

void FlaskOpenDraw::RestartParticleSystem(GameObject* effect) {
    if (!effect) return;
    // Generated effects are plain objects: showing them again restarts their animation.
    effect->SetActive(false);
    effect->SetActive(true);
}

void FlaskOpenDraw::PlaySpawnEffect(Host& host) { RestartParticleSystem(host.Panel().Bound().spawnEffect.get()); }
void FlaskOpenDraw::PlayMothSpawnEffect(Host& host) { RestartParticleSystem(host.Panel().Bound().mothSpawnEffect.get()); }

void FlaskOpenDraw::ClearCardContainers(Host& host) {
    for (engine::RectTransform* container : {host.Panel().Bound().normalcardContainer.get(), host.Panel().Bound().gambleCardContainer.get()}) {
        if (!container) continue;
        // Runs backwards because returning a view can take it out of the container, which would
        // shift the children after it and make a forward loop skip some.
        for (int i = container->transform().childCount() - 1; i >= 0; --i) {
            GameObject* child = container->transform().GetChild(i)->gameObject();
            // Only card views go back; the container's own furniture stays.
            if (child->GetComponent<Card>()) ReturnCardView(child);
        }
    }
    // The list has to be emptied as well, or it would still point at views that now belong to the
    // pool.
    ClearCards();
}

// Deals the batch card by card, then adds the gamble card, counts the draw and runs the progress
// bar. Every wait gives the player time to keep a card or start another draw, so the generation is
// compared again before the routine touches shared state.
engine::Routine FlaskOpenDraw::SpawnCardsRoutine(Host& host, int generation) {
    co_await engine::WaitForSeconds(host.DrawTuning().initialCardBatchDelay);
    if (generation != Generation()) co_return;
    ClearCards();
    // Read once, so the whole batch follows the same rules even if the wave ends between two
    // cards.
    const bool eternal = FlaskManager::IsEternalWaveActive();
    GameObject* prefab = ResolveSpawnCardTemplate(host, eternal);
    int count = 3;
    bool legendaryDealt = false;
    FlaskEternalPlan::DrawPlan plan;
    std::vector<StatType> usedStats;
    if (eternal) {
        plan = host.BuildEternalDrawPlan();
        // Kept beyond this loop because DealGambleCard gives the gold card the same rarity.
        SetBatchRarity(plan.BatchRarity);
        // A plan with zero cards still deals one.
        count = std::max(1, plan.CardCount);
    }
    // Chosen from the planned count before the first card appears, so the arrangement doesn't
    // switch while the row fills.
    const bool portrait = host.Panel().ShouldUsePortraitLayoutForTotalCount(host.DrawTuning(), count);
    for (int i = 0; i < count; ++i) {
        Card* card = TakeCardView(prefab, host.Panel().Bound().normalcardContainer.get());
        // A missing view leaves its slot empty; later cards keep their own index in the plan and
        // in the layout.
        if (!card) continue;
        card->flaskManagerInstance = host.Flask();
        if (eternal) {
            FlaskEternalPlan::PrepareCard(card, plan, i, usedStats, host.DrawTuning());
        } else {
            card->cardRarity = host.RollRarity();
            card->cardType = RandomCardType();
        }
        if (card->cardRarity == Rarity::Legendary) legendaryDealt = true;
        // Listed before the next wait: a card kept in the middle of the deal sends back the others
        // by walking this list.
        AddCard(card);
        host.Panel().ApplyLayoutToCard(host.DrawTuning(), card, i, portrait);
        // The portrait layout sets the card's scale itself, and PlaySpawnAnimation is used only in
        // the other layout.
        if (portrait) FlaskDrawPanel::ApplyCardScale(host.DrawTuning(), card, true, true);
        else card->PlaySpawnAnimation();
        card->FlipCard(true);
        // The roll happens as the turn starts: later cards of the batch avoid this stat.
        if (eternal && card->lastEternalRolledPrimaryStat != StatType::None)
            usedStats.push_back(card->lastEternalRolledPrimaryStat);
        if (DualVolumeControl* s = Sound()) s->PlayFlipCardSound();
        // With an interval of zero there is no wait and the whole batch appears in one frame.
        if (host.DrawTuning().cardSpawnInterval > 0) {
            co_await engine::WaitForSeconds(host.DrawTuning().cardSpawnInterval);
            if (generation != Generation()) co_return;
        }
    }
    host.Panel().RefreshSpawnedCardLayout(host);
    // The pity moves once per batch, not per card: one legendary among three cards is reported the
    // same way as three. Eternal batches leave it alone and count the spell offer instead.
    if (!eternal) host.GrowPityAfterBatch(legendaryDealt);
    else host.CountSpellOffer(plan);
    host.Panel().StartFadeInUI(host);
    co_await engine::WaitForSeconds(host.DrawTuning().postCardBatchDelay);
    // A card kept already, or a later draw: this draw's tail is not its to run.
    if (generation != Generation() || !host.Panel().IsOpen()) co_return;

    BigDouble total;
    // The gamble card is worth the sum of the batch: cards of 10, 20 and 30 soul power make a
    // gamble of 60.
    for (auto& card : Cards())
        if (card) total = total + card->soulPower;
    DealGambleCard(host, total);
    if (CurrencyManager* currencies = CurrencyManager::Instance) currencies->SigilSpawned();
    if (FlaskManager::GetHooks().notifySoulsReleased) FlaskManager::GetHooks().notifySoulsReleased(1);
    // Must come before the progress bar, which is given the number of draws this level and would
    // otherwise show one too few.
    if (!eternal) host.CountDraw();
    co_await engine::WaitForSeconds(1.0f);
    if (!eternal) co_await host.Panel().ProgressBarRoutine(host, host.DrawsThisLevel());
    // If another draw has begun during the bar, the dealing flag is that draw's and must not be
    // cleared here.
    if (generation != Generation()) co_return;
    // A reroll is refused until this point, and so is a new draw unless a card was kept earlier,
    // since keeping clears the flag too.
    SetDealing(false);
    host.Panel().UpdateRerollButtonState(host, host.DragonEssences());
}

// Raises the resolved event for a draw that SpawnCards marked. The moth's draw ends here too, but
// sets no mark of its own.
void FlaskOpenDraw::ResolveManualSpawnIfNeeded() {
    if (!TakeTapStarted()) return;
    FlaskManager::ManualCardSpawnResolved().Raise();
}

// --- keeping ----------------------------------------------------------------------------


void FlaskOpenDraw::SaveSelectedCard(Host& host) {
    Card* card = Card::currentlySelectedCard;
    SoulArmoryManager* armory = SoulArmoryManager::Instance;
    // Without a selected card or an armory nothing is kept and the draw stays open.
    if (!card || !armory) return;
    const bool eternal = FlaskManager::IsEternalWaveActive();
    // Outside eternal waves the gamble card pays soul power after an animation. That routine
    // settles the draw, closes the panel and clears the flags itself, so none of the steps below
    // may run for it.
    if (card->isGambleCard && !eternal) {
        host.Owner().StartRoutine(AnimateAndResolveGambleCard(host, card, true));
        return;
    }
    {
        MyGame::SaveChange change;  // the kept card and the end of its draw's refund together
        if (card->isGambleCard) {
            // The eternal gold card is turned into gold at once and adds nothing to the inventory.
            RedeemGoldCard(host, card);
        } else {
            armory->AddItemToInventory(card->KeptItem(), true);
            armory->SaveAllCardLoadouts();
        }
        Settle();
    }
    FlyKeptCard(host, card);
    // The kept card is left out because its flight still needs the view and returns it at the end.
    for (auto& other : Cards())
        if (other && other.get() != card) ReturnCardView(other->gameObject());
    ClearCards();
    host.Panel().Close(host);
    // The draw may have hidden the flask after its first 0.65 seconds.
    if (host.Panel().Bound().flaskObject) host.Panel().Bound().flaskObject->SetActive(true);
    Card::currentlySelectedCard = nullptr;
    // This also stops a pending hide of the flask, whose callback checks the flag first.
    SetDealing(false);
    ResolveManualSpawnIfNeeded();
    host.SetSliderButtonInteractable(true);
}

// Sends the kept card to the inventory target and then back to the pool. The item has been saved
// by now, so the flight is only for show and may be skipped.
void FlaskOpenDraw::FlyKeptCard(Host& host, Card* card) {
    // A target set for this one keep, as the moth does, goes before the host's usual one.
    engine::RectTransform* target = TakeKeepTarget();
    if (!target) target = host.KeptCardTarget();
    auto* rect = engine::RectTransform::Of(card->gameObject());
    engine::RectTransform* root = nullptr;
    // The target's root comes first, so that card and target share one rect to be measured in; the
    // card's own root and the flask owner's object are the fallbacks.
    if (target) root = engine::RectTransform::Of(target->transform().root()->gameObject());
    if (!root && rect) root = engine::RectTransform::Of(card->transform().root()->gameObject());
    if (!root) root = engine::RectTransform::Of(host.Owner().gameObject());
    // With nothing to fly in, the view goes straight back.
    if (!rect || !root) {
        ReturnCardView(card->gameObject());
        return;
    }
    // Must precede the reading of the end point: without a target the end is the card's own
    // anchored position, which only counts under the new parent.
    Reparent(card, root);
    engine::PanelGroup* group = GroupOf(card->gameObject());
    // Without a target the card shrinks where it is.
    const engine::Vector2 end = target ? LocalPointOf(root, target->ScreenCenter()) : rect->anchoredPosition;
    engine::RectTransform* punched = target ? target : host.KeptCardTarget();
    // The callbacks run up to 1.55 seconds later, when the scene's objects may be gone; the refs
    // let them test for that.
    engine::Ref<engine::GameObject> go = card->gameObject();
    engine::Ref<engine::RectTransform> punchRef = punched;
    engine::Ref<engine::PanelGroup> groupRef = group;
    auto seq = engine::Sequence::Create();
    // The timeline: 0.25 s rest, 0.7 s flight while shrinking to a tenth, 0.1 s pause, the
    // target's punch, 0.3 s pause and 0.2 s fading out, 1.55 s in all.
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
            // TakeCardView resets the alpha and the layout flag but not the scale, so without this
            // line the next card taken from the pool could show at size zero.
            go->transform().SetLocalScale({1, 1, 1});
            ReturnCardView(go.get());
        });
}

void FlaskOpenDraw::RedeemGoldCard(Host& host, Card* goldCard) {
    GoldManager* gold = GoldManager::Instance;
    if (!goldCard || !gold) return;
    // The reward is income over time: a rarity worth 30 minutes at 200 gold per minute pays 6000
    // gold.
    const int minutes = host.GetGoldMinutesForRarity(goldCard->cardRarity);
    gold->AddImmediateGold(gold->GetGoldPerMinute() * BigDouble(static_cast<double>(minutes)));
}

engine::RectTransform* FlaskOpenDraw::ResolveGambleAnimationTarget(Host& host) const {
    // Null when the three-card portrait layout can't be used; the gamble animation then simply
    // rises from where the card is.
    return host.Panel().CanUseThreeCardPortraitLayout(host.DrawTuning()) ? host.Panel().Bound().portraitTopSlot.get() : nullptr;
}

// Lifts the gamble card out of the panel, pays its soul power and ends the draw. The card is
// tested again after the waits because its view can disappear meanwhile.
engine::Routine FlaskOpenDraw::AnimateAndResolveGambleCard(Host& host, engine::Ref<Card> gambleCard, bool) {
    const int generation = Generation();
    if (gambleCard) {
        engine::RectTransform* canvas = nullptr;
        if (GameObject* main = GameObject::FindWithTag("MainCanvas")) canvas = engine::RectTransform::Of(main);
        // Done before the panel closes, so the card can stay visible on the main canvas. Without a
        // canvas Reparent leaves the card where it is.
        Reparent(gambleCard.get(), canvas);
    }
    host.Panel().Close(host);
    if (host.Panel().Bound().flaskObject) host.Panel().Bound().flaskObject->SetActive(true);
    if (gambleCard) {
        auto* rect = engine::RectTransform::Of(gambleCard->gameObject());
        engine::RectTransform* target = ResolveGambleAnimationTarget(host);
        auto* parent = rect ? rect->parentRect() : nullptr;
        if (rect) {
            // The slot's position is converted into the parent's space; without a slot or parent
            // the card goes up by 480 units.
            const engine::Vector2 end = target && parent ? LocalPointOf(parent, target->ScreenCenter())
                                                         : rect->anchoredPosition + engine::Vector2{0, 480};
            engine::Tweens::AnchorPos(*rect, end, 0.69f).SetEase(engine::Ease::OutCubic);
        }
        // The tween isn't awaited itself, so this wait has to match its 0.69 seconds.
        co_await engine::WaitForSeconds(0.69f);
    }
    co_await engine::WaitForSeconds(0.42f);
    if (gambleCard) {
        // The card holds the plain sum and the prestige multiplier is applied only here: 60 soul
        // power at a multiplier of 1.5 pays 90.
        const BigDouble amount = gambleCard->soulPower * BigDouble(PrestigeManager::GetSoulPowerMultiplier());
        if (DualVolumeControl* s = Sound()) s->PlayGambleWinSound();
        if (SoulArmoryManager* armory = SoulArmoryManager::Instance) {
            MyGame::SaveChange change;  // the payout and the end of its draw's refund together
            armory->AddSoulPower(amount);
            armory->SaveAllCardLoadouts();
            // Settled only where the payout happened: without an armory the charge stays noted as
            // owed.
            Settle();
        }
        SpawnSoulPowerGainText(host, amount);
        ReturnCardView(gambleCard->gameObject());
    }
    // The gamble card was never added to this list, so it is returned on its own above and the
    // loop sends back the ordinary cards.
    for (auto& card : Cards())
        if (card) ReturnCardView(card->gameObject());
    ClearCards();
    if (host.Panel().Bound().flaskObject) host.Panel().Bound().flaskObject->SetActive(true);
    Card::currentlySelectedCard = nullptr;
    // A draw begun during the animation keeps its own dealing flag.
    if (generation == Generation()) SetDealing(false);
    host.SetSliderButtonInteractable(true);
    ResolveManualSpawnIfNeeded();
}

void FlaskOpenDraw::SpawnSoulPowerGainText(Host& host, const BigDouble& amount) {
    PoolManager* pool = PoolManager::Instance;
    GameObject* main = GameObject::FindWithTag("MainCanvas");
    // The text is decoration: if the pool, the canvas or the pool key is missing it is left out,
    // and the payout made before is not affected.
    if (!pool || !main || !pool->HasPool(host.DrawTuning().soulPowerTextPoolKey)) return;
    GameObject* go = pool->SpawnUnderParent(host.DrawTuning().soulPowerTextPoolKey, &main->transform(), {0, 0, 0});
    if (!go) return;
    if (auto* rect = engine::RectTransform::Of(go)) {
        rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
        rect->anchoredPosition = {0, 0};
    }
    if (auto* text = go->GetComponent<GoldGainText>()) text->Init(NumberFormatter::FormatCurrency(amount), std::nullopt, true);
}

Card* FlaskOpenDraw::CurrentGambleCard(Host& host) const {
    if (!host.Panel().Bound().gambleCardContainer) return nullptr;
    for (int i = 0; i < host.Panel().Bound().gambleCardContainer->transform().childCount(); ++i) {
        GameObject* child = host.Panel().Bound().gambleCardContainer->transform().GetChild(i)->gameObject();
        // Inactive children don't count, even if they carry the gamble flag.
        if (!child->activeSelf()) continue;
        if (Card* card = child->GetComponent<Card>(); card && card->isGambleCard) return card;
    }
    return nullptr;
}

// Puts the extra card beside the batch: gold in eternal waves, otherwise the batch's summed soul
// power once the gamble is unlocked. It is kept out of the card list, so a reroll doesn't sweep it
// away.
void FlaskOpenDraw::DealGambleCard(Host& host, const BigDouble& totalSoulPower) {
    const bool eternal = FlaskManager::IsEternalWaveActive();
    if (eternal) {
        // A batch of spells only (a spell offer) has no gold card; one other card is enough.
        const bool allSpells = std::all_of(Cards().begin(), Cards().end(), [](const engine::Ref<Card>& c) {
            return !c || c->cardType == CardType::Spell;
        });
        if (allSpells) return;
    } else if (!host.IsGambleCardUnlocked()) {
        return;
    }
    Card* card = TakeCardView(host.Panel().Bound().gambleCardTemplate.get(), host.Panel().Bound().gambleCardContainer.get());
    if (!card) return;
    // SaveSelectedCard decides by this flag whether to pay out or to store an item.
    card->isGambleCard = true;
    card->PlaySpawnAnimation();
    if (eternal) {
        // The gold card isn't rolled: the batch's rarity sets how many minutes of gold it is
        // worth.
        card->cardRarity = BatchRarity();
        card->RevealInstantly(false, false);
        card->SetGoldRewardText(FormatGoldDuration(host.GetGoldMinutesForRarity(card->cardRarity)));
    } else {
        card->SetGambleSoulPowerText(totalSoulPower);
        // The payout reads this field, not the text set above.
        card->soulPower = totalSoulPower;
    }
}

// --- the reroll -------------------------------------------------------------------------

void FlaskOpenDraw::OnRerollButtonClicked(Host& host) {
    DragonEssenceManager* essences = DragonEssenceManager::Instance;
    if (!essences) {
        engine::Log::Error("DragonEssenceManager missing!");
        return;
    }
    // Tested before the essence is spent, so a click during a deal or while the moth holds the
    // flask costs nothing.
    if (Dealing() || HeldByMoth()) return;
    if (!essences->TrySpend(host.DrawTuning().dragonRerollCost)) return;
    if (DualVolumeControl* s = Sound()) s->PlayRerollSound();
    // A reroll belongs to the open draw and starts no generation of its own.
    host.Owner().StartRoutine(RerollUnlockedCards(host, Generation()));
}

engine::Routine FlaskOpenDraw::RerollUnlockedCards(Host& host, int generation) {
    // Blocks a second reroll and a new draw while slots are empty.
    SetDealing(true);
    if (host.Panel().Bound().rerollButton) host.Panel().Bound().rerollButton->interactable = false;
    // Goes backwards so that erasing an entry doesn't move the ones still to be visited.
    for (int i = static_cast<int>(Cards().size()) - 1; i >= 0; --i) {
        Card* card = Cards()[static_cast<size_t>(i)].get();
        // Locked cards stay in the list; everything else, empty entries included, is erased.
        if (card && card->boundItem && card->boundItem->isLocked) continue;
        if (card) ReturnCardView(card->gameObject());
        EraseCard(static_cast<size_t>(i));
    }
    // Closes the gaps between the locked cards before the new ones arrive.
    host.Panel().RefreshSpawnedCardLayout(host);
    co_await engine::NextFrame{};
    if (generation != Generation()) co_return;
    co_await SpawnCardsIntoSlots(host, generation);
    if (generation != Generation()) co_return;
    host.Panel().RefreshSpawnedCardLayout(host);
    if (host.Panel().Bound().rerollButton) host.Panel().Bound().rerollButton->interactable = true;
    SetDealing(false);
    host.Panel().UpdateRerollButtonState(host, host.DragonEssences());
}

// Tops the list up to three cards behind the locked ones. The pity step and the draw counter
// belong to the original batch and aren't repeated here.
engine::Routine FlaskOpenDraw::SpawnCardsIntoSlots(Host& host, int generation) {
    const bool eternal = FlaskManager::IsEternalWaveActive();
    GameObject* prefab = ResolveSpawnCardTemplate(host, eternal);
    // One locked card leaves two to deal; with three locked the loop doesn't run and the essence
    // is spent all the same.
    const int needed = 3 - static_cast<int>(Cards().size());
    const bool portrait = host.Panel().ShouldUsePortraitLayoutForTotalCount(host.DrawTuning(), 3);
    // Locked cards take the first slots in list order, since the erased ones may have left them
    // with a different index.
    for (size_t i = 0; i < Cards().size(); ++i)
        if (Cards()[i]) host.Panel().ApplyLayoutToCard(host.DrawTuning(), Cards()[i].get(), static_cast<int>(i), portrait);
    for (int n = 0; n < needed; ++n) {
        Card* card = TakeCardView(prefab, host.Panel().Bound().normalcardContainer.get());
        if (!card) continue;
        card->flaskManagerInstance = host.Flask();
        card->cardRarity = host.RollRarity();
        // Eternal rules without a plan: no offer, no mythic effect, no excluded stats.
        card->useEternalWaveRules = eternal;
        card->suppressSoulPowerDisplay = eternal;
        if (eternal) card->eternalRollMultiplier = FlaskEternalPlan::RollMultiplier(host.DrawTuning(), card->cardRarity);
        card->cardType = RandomCardType();
        AddCard(card);
        // The card is already in the list, so its slot is the last index: behind one locked card
        // the new ones get 1 and 2.
        host.Panel().ApplyLayoutToCard(host.DrawTuning(), card, static_cast<int>(Cards().size()) - 1, portrait);
        if (portrait) FlaskDrawPanel::ApplyCardScale(host.DrawTuning(), card, true, true);
        else card->PlaySpawnAnimation();
        card->FlipCard(true);
        if (DualVolumeControl* s = Sound()) s->PlayFlipCardSound();
        if (host.DrawTuning().cardSpawnInterval > 0) {
            co_await engine::WaitForSeconds(host.DrawTuning().cardSpawnInterval);
            if (generation != Generation()) co_return;
        }
    }
    host.Panel().RefreshSpawnedCardLayout(host);
}

// --- the Spirit Moth's draw -------------------------------------------------------------

Card* FlaskOpenDraw::GetRandomSpawnedCard(const std::vector<engine::Ref<Card>>& cards) {
    // Picks evenly in one pass without counting the live cards first: the n-th live card replaces
    // the pick with a chance of one in n. Of three cards the second is taken with 1/2 and then
    // survives the third with 2/3, which makes 1/3. Null only if no card is live.
    Card* pick = nullptr;
    int seen = 0;
    for (const auto& card : cards) {
        if (!card) continue;
        ++seen;
        if (engine::Random::Range(0, seen) == 0) pick = card.get();
    }
    return pick;
}

engine::RectTransform* FlaskOpenDraw::ResolveSpiritMothAnchor(Host& host) {
    if (host.Panel().Bound().spiritMothCardAnchor) return host.Panel().Bound().spiritMothCardAnchor.get();
    // The canvas is looked up by tag once and remembered; a failed search is repeated on the next
    // call.
    if (!mainCanvasRect_)
        if (GameObject* main = GameObject::FindWithTag("MainCanvas")) mainCanvasRect_ = engine::RectTransform::Of(main);
    return mainCanvasRect_.get();
}

// Moves the picked card out of the row to the moth's start point and fades it in. Returns null,
// with the card untouched, when there is no anchor or no rect.
engine::RectTransform* FlaskOpenDraw::PrepareSpiritMothAutoCard(Host& host, Card* card) {
    engine::RectTransform* anchor = ResolveSpiritMothAnchor(host);
    auto* rect = card ? engine::RectTransform::Of(card->gameObject()) : nullptr;
    if (!anchor || !rect) return nullptr;
    card->transform().SetParent(&anchor->transform(), false);
    // Otherwise a layout group on the anchor could override the position set below.
    if (auto* element = card->gameObject()->GetComponent<engine::LayoutElement>()) element->ignoreLayout = true;
    else card->gameObject()->AddComponent<engine::LayoutElement>()->ignoreLayout = true;
    // On the start point's own anchors: the card keeps the draw row's, which put the point's
    // offset from the flask's corner at the row's corner, half off the screen.
    const engine::RectTransform* start = host.Panel().Bound().spiritMothCardStartPoint.get();
    rect->anchorMin = start ? start->anchorMin : engine::Vector2{0.5f, 0.5f};
    rect->anchorMax = start ? start->anchorMax : engine::Vector2{0.5f, 0.5f};
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = start ? start->anchoredPosition : engine::Vector2{0, 0};
    card->transform().SetLocalScale({1, 1, 1});
    card->transform().SetLocalEulerAngles({0, 0, 0});
    engine::PanelGroup* group = GroupOf(card->gameObject());
    // Set before the fade starts, so the card doesn't flash at full strength for a frame.
    group->alpha = 0;
    // The moth keeps this card itself: a tap on the preview must not keep it a second time.
    group->interactable = group->blocksRaycasts = false;
    engine::Tweens::Fade(*group, 1.0f, host.DrawTuning().spiritMothCardFadeDuration).SetEase(engine::Ease::OutQuad);
    return rect;
}

// Ends a moth draw that can't show a card. The moth's draw spent no souls, so there is nothing to
// refund, only the flag, the target and the tap to release.
void FlaskOpenDraw::AbortSpiritMothAutoDraw(Host& host) {
    SetDealing(false);
    ClearKeepTarget();
    host.SetSliderButtonInteractable(true);
}

// Runs a whole draw without the player: deals the batch, picks one card at random, previews it and
// keeps it through SaveSelectedCard.
engine::Routine FlaskOpenDraw::RunSpiritMothAutoDrawSequence(Host& host, float previewDurationOverride, float revealDelayOverride) {
    int previous = 0;
    // In order: no tap effect, no souls spent, allowed while the moth holds the flask, and the
    // flask stays visible.
    if (!TryBeginCardDraw(host, false, previous, false, true, false)) co_return;
    const int generation = Generation();
    PlayMothSpawnEffect(host);
    if (DualVolumeControl* s = Sound()) s->PlaySoulGlobeSound();
    // A negative override means the tuned delay; zero is a real value and skips the wait.
    const float reveal = revealDelayOverride >= 0 ? revealDelayOverride : host.DrawTuning().spiritMothCardRevealDelay;
    if (reveal > 0) co_await engine::WaitForSeconds(reveal);
    if (generation != Generation()) co_return;
    if (!PoolManager::Instance) {
        AbortSpiritMothAutoDraw(host);
        co_return;
    }
    ClearCards();
    const bool eternal = FlaskManager::IsEternalWaveActive();
    GameObject* prefab = ResolveSpawnCardTemplate(host, eternal);
    int count = 3;
    FlaskEternalPlan::DrawPlan plan;
    std::vector<StatType> usedStats;
    if (eternal) {
        plan = host.BuildEternalDrawPlan();
        count = std::max(1, plan.CardCount);
    }
    const bool portrait = host.Panel().ShouldUsePortraitLayoutForTotalCount(host.DrawTuning(), count);
    bool legendaryDealt = false;
    for (int i = 0; i < count; ++i) {
        Card* card = TakeCardView(prefab, host.Panel().Bound().normalcardContainer.get());
        if (!card) continue;
        card->flaskManagerInstance = host.Flask();
        if (eternal) {
            FlaskEternalPlan::PrepareCard(card, plan, i, usedStats, host.DrawTuning());
            // These cards aren't flipped one by one, so the stats are rolled here directly instead
            // of when a turn starts. The roll must come before the next line reads the primary
            // stat for the later cards to avoid.
            card->AssignRandomStats();
            if (card->lastEternalRolledPrimaryStat != StatType::None) usedStats.push_back(card->lastEternalRolledPrimaryStat);
        } else {
            card->cardRarity = host.RollRarity();
            card->cardType = RandomCardType();
            card->AssignRandomStats();
        }
        if (card->cardRarity == Rarity::Legendary) legendaryDealt = true;
        AddCard(card);
        host.Panel().ApplyLayoutToCard(host.DrawTuning(), card, i, portrait);
    }
    host.Panel().RefreshSpawnedCardLayout(host);
    // A free draw moves the pity and the spell offer just as a paid one does.
    if (!eternal) host.GrowPityAfterBatch(legendaryDealt);
    else host.CountSpellOffer(plan);
    Card* pick = GetRandomSpawnedCard(Cards());
    if (!pick) {
        AbortSpiritMothAutoDraw(host);
        co_return;
    }
    // The moth does the keeping, so the card shows no button for it.
    if (pick->selectButtonObject) pick->selectButtonObject->SetActive(false);
    if (!PrepareSpiritMothAutoCard(host, pick)) {
        AbortSpiritMothAutoDraw(host);
        co_return;
    }
    pick->RevealInstantly(false, true);
    const float preview = previewDurationOverride >= 0 ? previewDurationOverride : host.DrawTuning().spiritMothCardPreviewDuration;
    if (preview > 0) co_await engine::WaitForSeconds(preview);
    // During the preview a later draw may have begun or the view may have been taken away; the
    // card is kept only if it is still this draw's and still on screen.
    if (generation != Generation() || !pick->IsAlive() || !pick->gameObject()->activeInHierarchy()) co_return;
    // SaveSelectedCard works on this shared selection, so it has to be set first.
    Card::currentlySelectedCard = pick;
    // Must be set before the keep, because FlyKeptCard takes it while SaveSelectedCard runs.
    SetKeepTarget(host.Panel().Bound().spiritMothCardDropTarget.get());
    SaveSelectedCard(host);
    // Also covers a keep that returned early, so the player's next kept card doesn't fly to the
    // moth's target.
    ClearKeepTarget();
    if (CurrencyManager* currencies = CurrencyManager::Instance) currencies->SigilSpawned();
    if (FlaskManager::GetHooks().notifySoulsReleased) FlaskManager::GetHooks().notifySoulsReleased(1);
    // Counted after the keep, so a moth draw that was aborted or replaced during the preview
    // doesn't advance the flask level.
    if (!eternal) host.CountDraw();
    co_await engine::WaitForSeconds(1.0f);
    if (!eternal) co_await host.Panel().ProgressBarRoutine(host, host.DrawsThisLevel());
    if (generation != Generation()) co_return;
    SetDealing(false);
    host.Panel().UpdateRerollButtonState(host, host.DragonEssences());
}
