// The equip flows on a manager with every spell owned: which slots open by world, in the
// eternal slot and under a pet's hold; equipping with its swap and restarted cooldown;
// switching loadouts; the boss loadout; the spell screen's selection modes.
#include <gtest/gtest.h>

#include "src/spells/SpellsTestSupport.h"
#include "state/RunSaves.h"
#include "state/RunView.h"

using MyGame::PPAdapter;

namespace {

// World 221 opens all six slots and every spell is owned, so a refusal in these tests comes from
// the rule under test and not from a closed slot or a missing spell.
class SpellSlots : public spelltest::SpellsTest {
protected:
    SpellManagerBody* m = nullptr;
    void SetUp() override {
        SpellsTest::SetUp();
        RunSaves::WorldNumber.Set(221);
        m = MakeManager();
        for (auto& s : catalogue) m->AddSpellToInventory(s);
    }
};

TEST_F(SpellSlots, SlotsOpenByWorldInTheNormalSlotAndFourAlwaysInTheEternal) {
    // Worlds 20 and 21 sit on both sides of the third slot's threshold, which shows that a slot
    // opens on reaching its world and not one later.
    struct Case {
        int world;
        std::vector<bool> open;
    } cases[] = {{1, {true, false, false, false, false, false}},
                 {20, {true, true, false, false, false, false}},
                 {21, {true, true, true, false, false, false}},
                 {221, {true, true, true, true, true, true}}};
    for (const auto& c : cases) {
        RunSaves::WorldNumber.Set(c.world);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(m->IsSlotOpen(i), c.open[static_cast<size_t>(i)]) << c.world << "/" << i;
    }
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    // World 500 is past every threshold, so the two slots that stay closed are closed by the
    // eternal slot's own rule.
    RunSaves::WorldNumber.Set(500);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m->IsSlotOpen(i), i < 4) << i;
    m->slotHolders.Reserve({3});
    EXPECT_FALSE(m->IsSlotOpen(3)) << "a pet holds it";
    // Index 6 is past the last slot. The largest int as its required world means that no world
    // reached in play opens it.
    EXPECT_EQ(m->GetRequiredWorldNumberForSpellSlot(6), 2147483647);
}

TEST_F(SpellSlots, EquippingOntoAHeldSlotSwapsAndEmptiesOnlyTheEquippedSpell) {
    m->EquipSpell(Of(m, "Boomerang"), 2);
    m->EquipSpell(Of(m, "Grenade"), 4);
    Frames(2000);  // both recharge fully
    ASSERT_EQ(Of(m, "Grenade")->currentCharges, 1);
    // Slot 4 holds Grenade and Boomerang comes from slot 2, so the two trade places. Boomerang,
    // the one being equipped, starts again from 0 charges and its full cooldown of 8.
    m->EquipSpell(Of(m, "Boomerang"), 4);
    EXPECT_EQ(m->EquippedSlots()[4], Of(m, "Boomerang"));
    EXPECT_EQ(m->EquippedSlots()[2], Of(m, "Grenade"));
    EXPECT_EQ(Of(m, "Boomerang")->currentCharges, 0);
    EXPECT_FLOAT_EQ(Of(m, "Boomerang")->currentCooldown, 8);
    EXPECT_EQ(Of(m, "Grenade")->currentCharges, 1) << "the swapped spell keeps its charges";
}

TEST_F(SpellSlots, ASwitchEmptiesEverySpellAndSwitchingToTheActiveLoadoutDoesNothing) {
    m->EquipSpell(Of(m, "Boomerang"), 0);
    Frames(1000);
    // Fills every copy, equipped or not, so that the switch below has something to empty on each
    // of them.
    for (auto& s : m->inventory.Copies()) s->currentCharges = s->maxCharges;
    int resets = 0;
    auto sub = m->CooldownsReset().Subscribe([&] { ++resets; });
    // Loadout 0 is already active. If this counted as a switch, tapping the current loadout would
    // throw away every charge.
    m->SwitchLoadout(0);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(Of(m, "Grenade")->currentCharges, 1);

    m->SwitchLoadout(1);
    EXPECT_EQ(resets, 1);
    for (auto& s : m->inventory.Copies()) {
        EXPECT_EQ(s->currentCharges, 0) << s->Name();
        EXPECT_GT(s->currentCooldown, 0);
    }
    EXPECT_EQ(m->EquippedSlots()[0], nullptr) << "loadout 1 is empty";
    // Boomerang sits in no slot of the loadout now active, so this also shows that unequipped
    // spells go on recharging.
    Frames(11 * 60 + 2);
    EXPECT_EQ(Of(m, "Boomerang")->currentCharges, 1) << "the recharge started by the switch refills it";
}

TEST_F(SpellSlots, ABossSpawnSwitchesToTheMarkedLoadoutAndTheFightsEndSwitchesBack) {
    m->SetBossLoadoutIndex(1);
    RunView::OnBossSpawned().Raise(5);
    EXPECT_EQ(m->CurrentLoadoutIndex(), 1);
    // The loadout to return to is the one active when the boss appeared. Changing to 2 in
    // mid-fight does not replace it, so the end of the fight goes back to 0.
    m->SwitchLoadout(2);  // by hand during the fight
    m->HandleBossFightEnded();
    EXPECT_EQ(m->CurrentLoadoutIndex(), 0);

    // With loadout 1 both marked and active, the spawn makes no switch and so leaves nothing to
    // undo; the end of the fight must not fall back to the 0 of the earlier fight.
    m->SwitchLoadout(1);  // the mark is on the active loadout: nothing moves
    RunView::OnBossSpawned().Raise(6);
    m->HandleBossFightEnded();
    EXPECT_EQ(m->CurrentLoadoutIndex(), 1);

    int raised = 0;
    auto sub = SpellManagerBody::OnBossLoadoutChanged().Subscribe([&] { ++raised; });
    m->SetBossLoadoutIndex(-1);
    // Loadouts run from 0 to 2, so 3 leaves the mark at none. It is none already, and so the event
    // is raised once for the two calls.
    m->SetBossLoadoutIndex(3);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(m->BossLoadoutIndex(), -1);
    // The fallback of 9 tells a stored -1 from a key that was never written.
    EXPECT_EQ(PPAdapter::GetInt("SpellBossLoadoutIndex", 9), -1);
}

TEST_F(SpellSlots, SelectionModesFillSlotsAndRefuseASpellAlreadyInAnActiveSlot) {
    m->EquipSpell(Of(m, "Boomerang"), 0);
    m->BeginSpellSelectionForSlot(1);
    EXPECT_EQ(m->GetFocusedArmorySlotIndex(), 1);
    // A refused spell leaves the selection running, which is why the next call can still fill the
    // slot without beginning again.
    EXPECT_FALSE(m->TryEquipSpellToSelectedSlot(m->GetSpellByName("Boomerang").get()));
    EXPECT_TRUE(m->TryEquipSpellToSelectedSlot(m->GetSpellByName("Grenade").get()));
    EXPECT_EQ(m->EquippedSlots()[1], Of(m, "Grenade"));
    EXPECT_FALSE(m->IsSelectingSpellForSlot());
    EXPECT_EQ(m->GetFocusedArmorySlotIndex(), -1);

    // Gives Grenade time to recharge, so that the 0 charges below come from equipping it again and
    // not from the first time.
    Frames(1000);
    m->StartSlotSelectionMode(m->GetSpellByName("Grenade"));
    m->EquipSpellToSlot(1);  // the slot that already holds it
    EXPECT_EQ(m->EquippedSlots()[1], Of(m, "Grenade"));
    EXPECT_EQ(Of(m, "Grenade")->currentCharges, 0) << "still restarts its cooldown";
    EXPECT_FALSE(m->IsSelectingSlot());

    // Slot 3 is still closed at world 21, as the table in the first test shows, so it is closed at
    // world 2 as well.
    RunSaves::WorldNumber.Set(2);
    m->BeginSpellSelectionForSlot(3);
    EXPECT_FALSE(m->IsSelectingSpellForSlot()) << "a closed slot takes no spell";
}

}  // namespace
