/*
 * Answers the milestone code's questions about the soul-card screen straight from public fields,
 * so a test writes a field and the next call sees it; the screen itself always counts as present.
 * The fields are independent: selecting a card does not open the view, and filling a slot does not
 * change selectedSlot, so a test has to set a consistent combination itself. The pointers are not
 * owned here.
 */
#pragma once
// A soul-card screen whose parts the milestone tests move by hand: given a parent, it makes
// its buttons, first card and three slots there; without one, the test hands them in.
#include <array>
#include <cstddef>

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "rewards/MilestoneManager.h"

namespace milestonetest {

class FakeSoulScreen final : public MilestoneSoulCardScreenView {
public:
    FakeSoulScreen() = default;
    // Makes the nodes only; no card is selected and the slots still count as empty until the test
    // says otherwise.
    explicit FakeSoulScreen(engine::Transform* parent) {
        auto button = [&](const char* name) {
            return engine::UiFactory::CreateNode(name, parent)->gameObject()->AddComponent<engine::Button>();
        };
        upgrade = button("Upgrade");
        lvlUp = button("LvlUp");
        equip = button("Equip");
        card = engine::UiFactory::CreateNode("Card", parent);
        for (size_t i = 0; i < slots.size(); ++i) slots[i] = engine::UiFactory::CreateNode("Slot", parent);
    }
    bool IsScreenPresent() const override { return true; }
    bool HasSelectedCard() const override { return selected; }
    int SelectedCardEquippedSlot() const override { return selectedSlot; }
    bool IsCardViewVisible() const override { return viewOpen; }
    bool IsInUpgradeMode() const override { return upgradeMode; }
    engine::Button* UpgradeButton() const override { return upgrade; }
    engine::Button* LvlUpButton() const override { return lvlUp; }
    engine::Button* EquipButton() const override { return equip; }
    engine::RectTransform* FirstInventoryCardInViewport() const override { return card; }
    // The lowest filled slot wins: with slots 1 and 2 filled it gives 1, and with none filled -1.
    int FirstOccupiedEquippedSlot() const override {
        for (int i = 0; i < 3; ++i)
            if (occupied[static_cast<size_t>(i)]) return i;
        return -1;
    }
    bool IsEquippedSlotOccupied(int slot) const override { return slot >= 0 && slot < 3 && occupied[static_cast<size_t>(slot)]; }
    // Expects a slot from 0 to 2, and gives null for one the test has not handed in.
    engine::RectTransform* EquippedSlotRect(int slot) const override { return slots[static_cast<size_t>(slot)]; }

    engine::Button *upgrade = nullptr, *lvlUp = nullptr, *equip = nullptr;
    engine::RectTransform* card = nullptr;
    std::array<engine::RectTransform*, 3> slots{};
    std::array<bool, 3> occupied{};
    bool selected = false, viewOpen = false, upgradeMode = false;
    int selectedSlot = -1;
};

}  // namespace milestonetest
