#pragma once
// The summon panel's cards: the panel and its result list, the pooled result cards (taken
// from the pool the card template names, else copied), results shown at once, the focus
// a high-rarity reveal puts on one card, and the summon sounds. The pet screen's builder
// hands over the objects; the pet manager runs the reveals and hands the tuning per call.
// Owned by the pet manager; included only by the pets' own sources (and their tests).
//
//   show.SetObjects(panel, list, close, cardTemplate);
//   show.SetupPool(tuning);
//   show.ShowPanel();
//   if (engine::GameObject* card = show.AcquireCard()) ...
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "pets/PetRecords.h"

namespace engine {
class AudioClip;
class AudioSource;
class Button;
class GameObject;
class PanelGroup;
class RectTransform;
}  // namespace engine
class PetListItemView;
struct PetTuning;

class PetDrawShow {
public:
    // --- the scene's objects (any may be none) ---
    void SetObjects(engine::GameObject* panel, engine::RectTransform* list, engine::Button* close,
                    engine::GameObject* cardTemplate);
    // The summon sound, played on the card source.
    void SetSound(std::shared_ptr<engine::AudioClip> clip) { sound_ = std::move(clip); }
    void SetCardSource(engine::AudioSource* source);
    engine::GameObject* Panel() const;
    engine::RectTransform* List() const;
    engine::Button* CloseButton() const;
    engine::GameObject* CardTemplate() const;
    const std::shared_ptr<engine::AudioClip>& Sound() const { return sound_; }
    engine::AudioSource* CardSource() const;
    const std::string& PoolTag() const { return poolTag_; }

    // --- the panel and its cards ---
    void ShowPanel();
    // Also stops a rare reveal's sound.
    void ClosePanel();
    // The card template's pool (its own tag and size, else the tuning's).
    void SetupPool(const PetTuning& tuning);
    // A card at the end of the list, at rest; none without a list.
    engine::GameObject* AcquireCard();
    // Every card back to the pool (or gone).
    void ClearList();
    // The shown cards, in list order.
    std::vector<PetListItemView*> Cards() const;
    void DisplayPetInstantly(const PetInstanceRef& instance);
    void DisplayBondingStoneInstantly(const PetTuning& tuning, int amount, PetRarity rarity);
    void DisplayAwakeningStoneInstantly(const PetTuning& tuning, int amount, PetRarity rarity);
    // Every card at rest, its reveal ended.
    void ForceFinalState();

    // --- focus and sound ---
    void ApplyFocus(PetListItemView* focused, float dimmedAlpha, float focusScale);
    void ResetFocus();
    // A skipped draw's closing sound, by priority.
    void PlaySummarySound(bool legendary, bool upgrade, bool isNew) const;
    // The summon sound of an ordinary card.
    void PlayCardSound() const;
    static void StopRevealSound();
    // The card's fading group (its own, else the one on its object).
    static engine::PanelGroup* CardGroup(PetListItemView* card);
    // The card's own scale and alpha, its tweens ended (completed or not).
    static void SetCardLook(PetListItemView* card, float alpha, float scale, bool complete);

private:
    engine::Ref<engine::GameObject> panel_;
    engine::Ref<engine::RectTransform> list_;
    engine::Ref<engine::Button> close_;
    engine::Ref<engine::GameObject> cardTemplate_;
    std::string poolTag_;
    std::shared_ptr<engine::AudioClip> sound_;
    engine::Ref<engine::AudioSource> cardSource_;
};
