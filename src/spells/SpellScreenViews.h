#pragma once
// The spell screen's views the manager keeps up to date: the grid (its container, its card
// template and the cards made from it), the spell chosen in the grid, the upgrade-all button
// with its signal, the detail panel, and the slot views with the worlds that open their
// slots (read from the views once, else the defaults). Also the armory pings' refresh due
// next frame. The spell screen's builder and the "SpellScreen" scene part hand over the
// views; owned by the spell manager; included only by the spells' own sources (and tests).
//
//   views.SetGrid(container, cardTemplate);
//   if (views.Choose(spell)) selectionChanged();   // true: another spell is chosen
//   int world = views.RequiredWorld(slot);
#include <array>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "spells/Spell.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
}  // namespace engine
class SpellArmoryManager;
class SpellButton;
class SpellUIManager;

class SpellScreenViews {
public:
    static constexpr int SlotCount = 6;
    static constexpr std::array<int, SlotCount> DefaultRequiredWorlds{1, 2, 21, 61, 141, 221};

    // --- the grid ---
    void SetGrid(engine::RectTransform* container, engine::GameObject* cardTemplate);
    engine::RectTransform* GridContainer() const;
    engine::GameObject* CardTemplate() const;
    const std::vector<engine::Ref<SpellButton>>& Cards() const { return cards_; }
    void ClearCards() { cards_.clear(); }
    void AddCard(SpellButton* card);

    // --- the grid's choice ---
    const SpellRef& Chosen() const { return chosen_; }
    bool IsChosen(const Spell* spell) const;
    // True when it changed (the same asset by name counts as the same spell).
    bool Choose(const SpellRef& spell);
    // Every card shows whether it is the chosen one.
    void MarkChosenCards() const;

    // --- the upgrade-all button, its signal and the detail panel (any may be none) ---
    void SetUpgradeButton(engine::Button* button);
    engine::Button* UpgradeButton() const;
    // The button's signal child, looked up by name once it is asked for.
    engine::GameObject* UpgradeSignal();
    void ForgetUpgradeSignal();
    void SetArmory(SpellArmoryManager* armory);
    SpellArmoryManager* Armory() const;

    // --- the slot views ---
    void SetSlotViews(const std::vector<SpellUIManager*>& views);
    const std::vector<engine::Ref<SpellUIManager>>& SlotViews() const { return slotViews_; }
    // The world a slot opens at; int max outside the slots.
    int RequiredWorld(int slot) const;

    // --- the armory pings' refresh a frame later ---
    engine::RoutineHandle& PingRefresh() { return pingRefresh_; }

    // The grid's chosen spell changed.
    engine::Event<>& ChoiceChanged() { return choiceChanged_; }

private:
    engine::Ref<engine::RectTransform> gridContainer_;
    engine::Ref<engine::GameObject> cardTemplate_;
    std::vector<engine::Ref<SpellButton>> cards_;
    SpellRef chosen_;
    engine::Ref<engine::Button> upgradeButton_;
    engine::Ref<engine::GameObject> upgradeSignal_;
    engine::Ref<SpellArmoryManager> armory_;
    std::vector<engine::Ref<SpellUIManager>> slotViews_;
    mutable std::vector<int> requiredWorlds_;  // read from the slot views once
    engine::RoutineHandle pingRefresh_;
    engine::Event<> choiceChanged_;
};
