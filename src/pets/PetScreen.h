#pragma once
// The pets on the summon frame of the bottom bar: the four equipment slots, the summon
// buttons with the summoning lock, the stone balances and the last summon's results; MY
// PETS opens the pet screen over everything. Texts change only when the manager reports
// a change.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "pets/PetRecords.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class RectTransform;
class Transform;
}  // namespace engine
class PetManagerBody;
class PetScreenController;

class PetScreen : public engine::Behaviour<PetScreen> {
public:
    struct SummonButton {
        engine::Ref<engine::Button> button;
        int pets = 1;
        int cost = 10;
    };
    struct SlotView {
        engine::Ref<engine::Button> button;
        engine::Ref<engine::Image> icon;
        engine::Ref<engine::Label> name;
        engine::Ref<engine::Label> requirement;
    };

    PetManagerBody* manager = nullptr;
    std::vector<SummonButton> summonButtons;
    std::vector<SlotView> slotViews;
    engine::Ref<engine::Label> stonesLabel, lockLabel, resultsLabel;
    engine::Ref<engine::Button> collectionButton;
    // The summon buttons' panel: the manager's summoning lock covers it.
    engine::Ref<engine::GameObject> summonPanel;

    // The pet screen over everything (MY PETS, the HUD pet button, a slot tap).
    engine::Ref<PetScreenController> controller;

    // The pet card (pet list and summon results), and the sprites it and the screens use.
    static engine::GameObject* BuildCardTemplate(const std::string& name, float width, float height);
    static void RegisterSprites();

    // Builds the frame's widgets under `frame` and the collection panel under `overlay`.
    static PetScreen* Build(engine::RectTransform* frame, engine::Transform* overlay, PetManagerBody* manager,
                            const std::vector<std::pair<int, int>>& drawButtons);

    void OnEnable() override;
    void OnDisable() override;

    void Refresh();
    void ShowCollection(bool show);
    void ShowResults(const std::vector<std::string>& lines);

private:
    void RefreshSlots();
    void RefreshSummon();
    void OnSlotClicked(int index);

    engine::SubscriptionSet subs_, managerSubs_;
};
