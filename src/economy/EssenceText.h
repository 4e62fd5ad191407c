#pragma once
// Holder of the boss essence, the currency of the skill tree: a whole number per save
// slot, saved at once after every change ("EssenceCount").
//
//   if (EssenceText* e = EssenceText::Instance; e && e->DeductEssences(cost)) { ...unlock... }
//   auto sub = EssenceText::Instance->OnEssenceChanged.Subscribe([] { ...read GetEssenceCount()... });
#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

class EssenceText : public SingletonBehaviour<EssenceText> {
public:
    static constexpr int BASE_STARTING_ESSENCES = 0;

    int essenceCount = BASE_STARTING_ESSENCES;
    // Its own label (taken from its object when unset) and the skill-tree screen's.
    engine::Ref<engine::Label> textMesh;
    engine::Ref<engine::Label> skillTreeEssence;
    // Shown while more than 9 essence are held.
    engine::Ref<engine::GameObject> pingSignal;
    // Raised after every change; listeners read GetEssenceCount().
    engine::Event<> OnEssenceChanged;

    int GetEssenceCount() const { return essenceCount; }
    // Adds any amount (bosses pay through here).
    void IncreaseValue(int amount);
    // False, and nothing changed, when fewer than amount are held.
    bool DeductEssences(int amount);
    void SetStartingEssences();
    void ResetForPrestige() { SetStartingEssences(); }
    void UpdateText();
    void SaveEssenceCount();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationQuit() override { SaveEssenceCount(); }

private:
    void Changed();
};
