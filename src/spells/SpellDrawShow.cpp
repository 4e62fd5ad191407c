// The draw panel's objects, its pooled cards, their focus and the draw sound.
#include "spells/SpellDrawShow.h"

#include <algorithm>
#include <utility>

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolManager.h"
#include "app/pools/TemplatePool.h"
#include "app/pools/PooledId.h"
#include "app/ui/TweenSafe.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellButton.h"
#include "spells/SpellTuning.h"

// --- objects -----------------------------------------------------------------------------------

void SpellDrawShow::SetObjects(const Objects& objects) {
    // These links are held as engine::Ref and read again through get() at each use, so a missing
    // object is met by a null check in the method that needs it, not here.
    panel_ = objects.panel;
    list_ = objects.list;
    close_ = objects.close;
    cardTemplate_ = objects.cardTemplate;
}

engine::GameObject* SpellDrawShow::Panel() const { return panel_.get(); }
engine::RectTransform* SpellDrawShow::List() const { return list_.get(); }
engine::Button* SpellDrawShow::CloseButton() const { return close_.get(); }
engine::GameObject* SpellDrawShow::CardTemplate() const { return cardTemplate_.get(); }
void SpellDrawShow::SetCardSource(engine::AudioSource* source) { cardSource_ = source; }
engine::AudioSource* SpellDrawShow::CardSource() const { return cardSource_.get(); }

// --- the panel -----------------------------------------------------------------------------------

void SpellDrawShow::ShowPanel() {
    if (engine::GameObject* panel = panel_.get()) {
        panel->SetActive(true);
        panel->transform().SetAsLastSibling();
    }
}

// The sound is stopped before the panel is looked up, so a reveal cannot keep sounding even when
// no panel was set.
void SpellDrawShow::ClosePanel() {
    StopRevealSound();
    if (engine::GameObject* panel = panel_.get()) panel->SetActive(false);
}

// --- pool and list -------------------------------------------------------------------------

void SpellDrawShow::SetupPool(const SpellTuning& tuning) {
    // The tag is replaced only when a pool was obtained. With no tag at all, AcquireCard makes
    // plain copies of the template instead.
    if (auto tag = EnsureTemplatePool(cardTemplate_.get(), {tuning.drawButtonPoolTag, tuning.drawButtonPoolPrewarm,
                                                            tuning.drawButtonPoolExpandable}))
        poolTag_ = std::move(*tag);
}

// There are two sources: with no usable pool the template is copied, and with one a used card is
// borrowed and every trace of its last reveal is undone below. A pool that hands out nothing gives
// null, which AcquireOrCopyCard turns into a copy.
engine::GameObject* SpellDrawShow::AcquireCard() {
    engine::RectTransform* content = list_.get();
    engine::GameObject* tpl = cardTemplate_.get();
    if (!content) return nullptr;
    PoolManager* pools = PoolManager::Instance;
    if (!pools || poolTag_.empty() || !pools->HasPool(poolTag_))
        return tpl ? engine::Instantiate(tpl, &content->transform(), false) : nullptr;
    engine::GameObject* go = pools->BorrowFromPool(poolTag_);
    if (!go) return nullptr;
    go->transform().SetParent(&content->transform(), false);
    go->transform().SetAsLastSibling();
    // Tweens end before the pose is reset, since one left from the card's last use would go on
    // moving it away from these values.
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
    // Activated last, so the card first appears in its resting look.
    go->SetActive(true);
    return go;
}

engine::GameObject* SpellDrawShow::AcquireOrCopyCard() {
    engine::GameObject* go = AcquireCard();
    // Reached with a list only when the pool gave nothing or no copy could be made above.
    if (!go && cardTemplate_ && list_) go = engine::Instantiate(cardTemplate_.get(), &list_->transform(), false);
    return go;
}

void SpellDrawShow::ReleaseCard(engine::GameObject* card) {
    if (!card) return;
    TweenSafe::Kill(card);
    PoolManager* pools = PoolManager::Instance;
    auto* id = card->GetComponent<PooledId>();
    // Only a card whose tag names an existing pool goes back; a plain copy of the template, or a
    // card whose pool is gone, is destroyed instead.
    if (pools && id && pools->HasPool(id->tag)) {
        pools->ReturnToPool(card);
    } else {
        card->SetActive(false);  // gone from the list at once, though destroyed at the frame's end
        engine::Destroy(card);
    }
}

void SpellDrawShow::ClearList() {
    engine::RectTransform* content = list_.get();
    if (!content) return;
    engine::Transform& t = content->transform();
    // Runs from the last child to the first, because a released card may leave the list and shift
    // those behind it. With three cards the order is 2, 1, 0, so no index still to come is
    // disturbed.
    for (int i = t.childCount() - 1; i >= 0; --i) ReleaseCard(t.GetChild(i)->gameObject());
}

std::vector<SpellButton*> SpellDrawShow::Cards() const {
    std::vector<SpellButton*> cards;
    engine::RectTransform* content = list_.get();
    if (!content) return cards;
    engine::Transform& t = content->transform();
    for (int i = 0; i < t.childCount(); ++i) {
        // Inactive children are left out, which also drops cards that ReleaseCard has switched off
        // but that are not destroyed until the frame ends.
        engine::GameObject* go = t.GetChild(i)->gameObject();
        if (go->IsAlive() && go->activeSelf())
            if (auto* card = go->GetComponent<SpellButton>()) cards.push_back(card);
    }
    return cards;
}

void SpellDrawShow::ForceFinalState() {
    ResetFocus();
    for (SpellButton* card : Cards()) {
        SetCardLook(card, 1, 1);
        card->ResetRevealPresentation();
    }
}

// During a draw this only raises the skip flag and settles the cards already shown. The panel
// stays open while the draw routine shows the rest, and a tap after End has run closes it.
void SpellDrawShow::HandleClose() {
    StopRevealSound();
    if (!Running()) {
        ClosePanel();
        return;
    }
    Skip();
    ForceFinalState();
}

// --- focus and sound -------------------------------------------------------------------------

void SpellDrawShow::ApplyFocus(SpellButton* focused, float dimmedAlpha, float focusScale) {
    for (SpellButton* card : Cards()) {
        const bool isFocused = card == focused;
        const float scale = isFocused ? focusScale : 0.94f;
        // The previous focus tween is ended first, otherwise two tweens would pull the same scale
        // in different directions when the focus moves quickly.
        TweenSafe::Kill(card->gameObject());
        engine::Tweens::Scale(card->transform(), scale, 0.12f).SetEase(engine::Ease::OutQuad);
        if (auto* g = card->group.get()) {
            // The fade runs on the group and not on the card's object, so it has to be ended
            // separately from the scale tween.
            TweenSafe::Kill(static_cast<engine::Object*>(g));
            engine::Tweens::Fade(*g, isFocused ? 1.0f : dimmedAlpha, 0.12f).SetEase(engine::Ease::OutQuad);
        }
    }
}

void SpellDrawShow::ResetFocus() {
    for (SpellButton* card : Cards()) SetCardLook(card, 1, 1);
}

void SpellDrawShow::PlayDrawSound() const {
    if (auto* source = cardSource_.get(); source && sound_) source->PlayOneShot(sound_);
}

void SpellDrawShow::StopRevealSound() {
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopInterruptibleLegendaryRevealSound();
}

// Sets the look at once, without a tween. Both the object's and the group's tweens are ended
// first, or they would overwrite the values on a later frame.
void SpellDrawShow::SetCardLook(SpellButton* card, float alpha, float scale) {
    if (!card) return;
    TweenSafe::Kill(card->gameObject());
    card->transform().SetLocalRotationZ(0);
    card->transform().SetLocalScale({scale, scale, 1});
    if (auto* g = card->group.get()) {
        TweenSafe::Kill(static_cast<engine::Object*>(g));
        g->alpha = alpha;
    }
}

void SpellDrawShow::StopSpawnEffect(SpellButton* card, bool clear) {
    auto* fx = card ? card->spawnEffect.get() : nullptr;
    if (!fx) return;
    fx->Stop();
    if (clear) fx->Clear();
}

// --- the running draw ----------------------------------------------------------------------------

void SpellDrawShow::Begin(engine::RoutineHandle routine) { routine_ = routine; }

// Dropping the handle makes Running false, so the next HandleClose closes the panel; clearing the
// skip keeps it from reaching the next draw.
void SpellDrawShow::End() {
    routine_.reset();
    skip_ = false;
}
