/*
 * Borrows or copies result cards into the summon list, sets their look and plays the summon
 * sounds. AcquireCard hands out a card at rest, the Display methods fill one and put it straight
 * into its final look, and ClearList empties the list. Both ends choose between pool and plain
 * objects by the same test on the tag that SetupPool stores. Scene objects are tested before use,
 * so a missing list or template leads to no card instead of a failure.
 */
#include "pets/PetDrawShow.h"

#include <utility>

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolManager.h"
#include "app/pools/TemplatePool.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetListItemView.h"
#include "pets/PetTuning.h"

// Prefers the group the card already refers to and searches its object only when there is none.
// The result can still be null, so callers test it.
engine::PanelGroup* PetDrawShow::CardGroup(PetListItemView* card) {
    if (!card) return nullptr;
    if (engine::PanelGroup* g = card->group.get()) return g;
    return card->GetComponent<engine::PanelGroup>();
}
void PetDrawShow::SetObjects(engine::GameObject* panel, engine::RectTransform* list, engine::Button* close,
                             engine::GameObject* cardTemplate) {
    panel_ = panel;
    list_ = list;
    close_ = close;
    cardTemplate_ = cardTemplate;
}

void PetDrawShow::SetCardSource(engine::AudioSource* source) { cardSource_ = source; }
engine::GameObject* PetDrawShow::Panel() const { return panel_.get(); }
engine::RectTransform* PetDrawShow::List() const { return list_.get(); }
engine::Button* PetDrawShow::CloseButton() const { return close_.get(); }
engine::GameObject* PetDrawShow::CardTemplate() const { return cardTemplate_.get(); }
engine::AudioSource* PetDrawShow::CardSource() const { return cardSource_.get(); }

void PetDrawShow::StopRevealSound() {
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopInterruptibleLegendaryRevealSound();
}

void PetDrawShow::SetCardLook(PetListItemView* card, float alpha, float scale, bool complete) {
    if (!card) return;
    // Tweens are ended before the look is written, or a running fade or scale would overwrite it
    // on its next step. The object, its rect and its group are separate tween targets, so each is
    // ended by itself.
    engine::Tween::Kill(card->gameObject(), complete);
    if (auto* r = engine::RectTransform::Of(card->gameObject())) engine::Tween::Kill(r, complete);
    card->transform().SetLocalRotationZ(0);
    card->transform().SetLocalScale({scale, scale, 1});
    if (engine::PanelGroup* g = CardGroup(card)) {
        engine::Tween::Kill(g, complete);
        g->alpha = alpha;
    }
}

void PetDrawShow::PlayCardSound() const {
    if (auto* source = cardSource_.get(); source && sound_) source->PlayOneShot(sound_);
}

void PetDrawShow::ShowPanel() {
    if (engine::GameObject* p = panel_.get()) p->SetActive(true);
}

void PetDrawShow::ClosePanel() {
    // Comes before the panel test, so the sound stops even when there is no panel.
    StopRevealSound();
    if (engine::GameObject* p = panel_.get()) p->SetActive(false);
}

void PetDrawShow::SetupPool(const PetTuning& tuning) {
    // With no tag returned, the earlier one stays and AcquireCard goes on as before.
    if (auto tag = EnsureTemplatePool(cardTemplate_.get(), {tuning.drawButtonPoolTag, tuning.drawButtonPoolPrewarm,
                                                            tuning.drawButtonPoolExpandable}))
        poolTag_ = std::move(*tag);
}

engine::GameObject* PetDrawShow::AcquireCard() {
    engine::RectTransform* content = list_.get();
    if (!content) return nullptr;
    PoolManager* pools = PoolManager::Instance;
    engine::GameObject* go = nullptr;
    // An existing pool is the sole source: if it hands out nothing, the method returns null and
    // does not copy the template. The copy is for a missing manager, an empty tag or a tag without
    // a pool.
    if (pools && !poolTag_.empty() && pools->HasPool(poolTag_)) go = pools->BorrowFromPool(poolTag_);
    else if (engine::GameObject* tpl = cardTemplate_.get()) go = engine::Instantiate(tpl, &content->transform(), false);
    if (!go) return nullptr;
    go->transform().SetParent(&content->transform(), false);
    // Cards() reports child order, so the newest card has to be the last child.
    go->transform().SetAsLastSibling();
    go->SetActive(true);
    if (auto* r = engine::RectTransform::Of(go)) {
        engine::Tween::Kill(r, true);
        r->anchoredPosition = {0, 0};
    }
    // Ended as completed before the resets below, so an end value written here, such as the 0.94
    // scale of an unfocused card, is replaced by 1.
    engine::Tween::Kill(go, true);
    go->transform().SetLocalRotationZ(0);
    go->transform().SetLocalScale({1, 1, 1});
    if (auto* card = go->GetComponent<PetListItemView>())
        if (engine::PanelGroup* g = CardGroup(card)) {
            engine::Tween::Kill(g, true);
            g->alpha = 1;
            // A reused card may come back dimmed or with input off, so input is restored along
            // with the alpha.
            g->interactable = g->blocksRaycasts = true;
        }
    return go;
}

void PetDrawShow::ClearList() {
    engine::RectTransform* content = list_.get();
    if (!content) return;
    PoolManager* pools = PoolManager::Instance;
    engine::Transform& t = content->transform();
    // Runs from the last child down, so a child that leaves the list during the loop shifts no
    // index still to be visited.
    for (int i = t.childCount() - 1; i >= 0; --i) {
        engine::GameObject* go = t.GetChild(i)->gameObject();
        if (pools && !poolTag_.empty() && pools->HasPool(poolTag_)) {
            pools->ReturnToPool(go);
        } else {
            go->SetActive(false);  // out of the list at once, though destroyed at the frame's end
            engine::Destroy(go);
        }
    }
}

std::vector<PetListItemView*> PetDrawShow::Cards() const {
    std::vector<PetListItemView*> cards;
    engine::RectTransform* content = list_.get();
    if (!content) return cards;
    engine::Transform& t = content->transform();
    for (int i = 0; i < t.childCount(); ++i) {
        engine::GameObject* go = t.GetChild(i)->gameObject();
        // Cards cleared without a pool stay children until the frame's end; the active test keeps
        // them out of the result.
        if (go->IsAlive() && go->activeSelf())
            if (auto* card = go->GetComponent<PetListItemView>()) cards.push_back(card);
    }
    return cards;
}

void PetDrawShow::DisplayPetInstantly(const PetInstanceRef& instance) {
    engine::GameObject* go = AcquireCard();
    auto* card = go ? go->GetComponent<PetListItemView>() : nullptr;
    if (!card) return;
    card->Configure(instance, nullptr, false);
    card->ResetRevealPresentation();
    // The look is set last, after the card is filled and its reveal presentation reset, so the
    // card ends at full alpha and scale 1 whatever tweens it had.
    SetCardLook(card, 1, 1, true);
}

void PetDrawShow::DisplayBondingStoneInstantly(const PetTuning& tuning, int amount, PetRarity rarity) {
    engine::GameObject* go = AcquireCard();
    auto* card = go ? go->GetComponent<PetListItemView>() : nullptr;
    if (!card) return;
    card->ConfigureBondingStones(tuning.bondingStoneRewardIcon, amount, rarity);
    card->RevealCurrencyRewardAmountInstant();
    card->ResetRevealPresentation();
    SetCardLook(card, 1, 1, true);
}

void PetDrawShow::DisplayAwakeningStoneInstantly(const PetTuning& tuning, int amount, PetRarity rarity) {
    engine::GameObject* go = AcquireCard();
    auto* card = go ? go->GetComponent<PetListItemView>() : nullptr;
    if (!card) return;
    card->ConfigureAwakeningStones(tuning.awakeningStoneRewardIcon, amount, rarity);
    card->RevealCurrencyRewardAmountInstant();
    card->ResetRevealPresentation();
    SetCardLook(card, 1, 1, true);
}

void PetDrawShow::ForceFinalState() {
    if (!list_) return;
    ResetFocus();
    for (PetListItemView* card : Cards()) {
        // Tweens are dropped here, not completed, because the final alpha and scale are written
        // directly.
        SetCardLook(card, 1, 1, false);
        card->ResetRevealPresentation();
    }
}

// One sound at most, the first that applies: a draw with both a legendary and a new pet plays the
// legendary one. Without the volume hub those three cases stay silent; they don't fall back to the
// card sound.
void PetDrawShow::PlaySummarySound(bool legendary, bool upgrade, bool isNew) const {
    DualVolumeControl* hub = DualVolumeControl::Instance;
    if (legendary) {
        if (hub) hub->PlayCardLegendarySound();
    } else if (upgrade) {
        if (hub) hub->PlayUpgradeRewardSound();
    } else if (isNew) {
        if (hub) hub->PlayNewRewardSound();
    } else if (auto* source = cardSource_.get(); source && sound_) {
        source->PlayOneShot(sound_);
    }
}

// Dims and shrinks every shown card but the focused one. With dimmedAlpha 0.4 and focusScale 1.1,
// the focused card goes to alpha 1 and scale 1.1, the others to 0.4 and 0.94. A null card leaves
// the current focus as it is.
void PetDrawShow::ApplyFocus(PetListItemView* focused, float dimmedAlpha, float focusScale) {
    if (!list_ || !focused) return;
    for (PetListItemView* card : Cards()) {
        const bool isFocused = card == focused;
        if (engine::PanelGroup* g = CardGroup(card)) {
            // When focus moves before the last fade ends, the old tween must go first, or two
            // would drive the same alpha.
            engine::Tween::Kill(g);
            engine::Tweens::Fade(*g, isFocused ? 1.0f : dimmedAlpha, 0.12f).SetEase(engine::Ease::OutQuad);
        }
        engine::Tween::Kill(card->gameObject());
        engine::Tweens::Scale(card->transform(), isFocused ? focusScale : 0.94f, 0.12f).SetEase(engine::Ease::OutQuad);
    }
}

void PetDrawShow::ResetFocus() {
    for (PetListItemView* card : Cards()) SetCardLook(card, 1, 1, false);
}
