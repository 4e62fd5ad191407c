#pragma once
// The draw panel and the draw that runs on it: the panel with its card list and close button,
// the pooled draw cards (from the pool the card template names, else the tuning's), the focus
// a high-rarity reveal puts on one card, the draw sound, and the running draw with the
// player's skip and the shards a card is worth. The spell screen's builder hands over the
// objects; the spell manager runs the draw and its reveals and hands the tuning per call.
// Owned by the spell manager; included only by the spells' own sources (and their tests).
//
//   show.SetObjects({panel, list, close, cardTemplate});
//   show.SetupPool(tuning);
//   show.Begin(StartRoutine(...));   show.Skip();   show.End();
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioClip;
class AudioSource;
class Button;
class GameObject;
class RectTransform;
}  // namespace engine
class SpellButton;
struct SpellTuning;

class SpellDrawShow {
public:
    struct Objects {
        engine::GameObject* panel = nullptr;
        engine::RectTransform* list = nullptr;
        engine::Button* close = nullptr;
        engine::GameObject* cardTemplate = nullptr;
    };
    // --- the scene's objects (any may be none) ---
    void SetObjects(const Objects& objects);
    engine::GameObject* Panel() const;
    engine::RectTransform* List() const;
    engine::Button* CloseButton() const;
    engine::GameObject* CardTemplate() const;
    // The draw sound, played on the card source.
    void SetSound(std::shared_ptr<engine::AudioClip> clip) { sound_ = std::move(clip); }
    const std::shared_ptr<engine::AudioClip>& Sound() const { return sound_; }
    void SetCardSource(engine::AudioSource* source);
    engine::AudioSource* CardSource() const;
    const std::string& PoolTag() const { return poolTag_; }

    // --- the panel and its cards ---
    // Shown over its siblings.
    void ShowPanel();
    // Also stops a rare reveal's sound.
    void ClosePanel();
    // The card template's pool (its own tag and size, else the tuning's).
    void SetupPool(const SpellTuning& tuning);
    // A card at the end of the list, at rest; none without a list.
    engine::GameObject* AcquireCard();
    // A card from the pool, else a copy of the template; none without a list.
    engine::GameObject* AcquireOrCopyCard();
    // Back to its pool, else gone from the list at once.
    static void ReleaseCard(engine::GameObject* card);
    void ClearList();
    // The shown cards, in list order.
    std::vector<SpellButton*> Cards() const;
    // Every card at rest, its reveal ended.
    void ForceFinalState();
    // The close button's and the panel's tap: skips a running draw (every card at rest), else closes.
    void HandleClose();

    // --- focus and sound ---
    void ApplyFocus(SpellButton* focused, float dimmedAlpha, float focusScale);
    void ResetFocus();
    void PlayDrawSound() const;
    static void StopRevealSound();
    // The card's own scale and alpha, its tweens ended.
    static void SetCardLook(SpellButton* card, float alpha, float scale);
    static void StopSpawnEffect(SpellButton* card, bool clear);

    // --- the running draw ---
    bool Running() const { return routine_.Running(); }
    // A new draw (or reward reveal) starts unskipped.
    void Begin(engine::RoutineHandle routine);
    void End();
    bool Skipped() const { return skip_; }
    void Skip() { skip_ = true; }
    void ClearSkip() { skip_ = false; }
    // The shards one card of the draw being paid for is worth; 0 once the draw began.
    int CostShare() const { return costShare_; }
    void SetCostShare(int share) { costShare_ = share; }
    // The pool is set up once the manager started; a scene bound before that waits for Start.
    bool PoolAllowed() const { return poolAllowed_; }
    void AllowPool() { poolAllowed_ = true; }

private:
    engine::Ref<engine::GameObject> panel_;
    engine::Ref<engine::RectTransform> list_;
    engine::Ref<engine::Button> close_;
    engine::Ref<engine::GameObject> cardTemplate_;
    std::string poolTag_;
    std::shared_ptr<engine::AudioClip> sound_;
    engine::Ref<engine::AudioSource> cardSource_;
    engine::RoutineHandle routine_;
    bool skip_ = false;
    int costShare_ = 0;
    bool poolAllowed_ = false;
};
