// The copies part through the pet manager, its host: summons, fusion, the five-star
// single copy, equipment slots and their requirement texts.
#include <gtest/gtest.h>

#include "eternal/PrestigeManager.h"
#include "pets/PetCopies.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;

class PetCopiesPart : public PetsTest {};

TEST_F(PetCopiesPart, SummonsAddCopiesThatShareTheirProgress) {
    PetManagerBody* m = MakeManager();
    bool isNew = false, upgradable = false;
    PetInstanceRef first = m->AddPetToInventoryInternal(Pet("Ember Kit"), isNew, upgradable, false);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(first->progress, 1);
    EXPECT_EQ(first->level, 1);
    EXPECT_EQ(first->maxProgress, 4);
    EXPECT_EQ(first->starLevel, 1);
    EXPECT_TRUE(first->isNewlyAcquired);

    PetInstanceRef second = m->AddPetToInventoryInternal(Pet("Ember Kit"), isNew, upgradable, false);
    EXPECT_FALSE(isNew);
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->isNewlyAcquired);
    EXPECT_EQ(first->progress, 2);
    EXPECT_EQ(second->progress, 2);
    EXPECT_EQ(first->statSlots, second->statSlots);  // one list for the pet

    m->AddPetToInventoryInternal(Pet("Ember Kit"), isNew, upgradable, false);
    EXPECT_FALSE(upgradable);
    m->AddPetToInventoryInternal(Pet("Ember Kit"), isNew, upgradable, false);
    EXPECT_TRUE(upgradable);  // the summon that fills the bar
    m->AddPetToInventoryInternal(Pet("Ember Kit"), isNew, upgradable, false);
    EXPECT_FALSE(upgradable);
    EXPECT_EQ(CopiesOf(m, "Ember Kit"), 5);

    // Added as an owned pet it stacks on the existing copy.
    m->AddOwnedPet(Pet("Ember Kit"));
    EXPECT_EQ(CopiesOf(m, "Ember Kit"), 5);
}

TEST_F(PetCopiesPart, TheOldLevelUpUsesOneMoreSummonPerLevel) {
    PetManagerBody* m = MakeManager();
    PetInstanceRef c = Summon(m, "Ember Kit");
    c->progress = 9;
    m->UpgradePets();
    EXPECT_EQ(c->level, 3);
    EXPECT_EQ(c->progress, 0);
    EXPECT_EQ(c->maxProgress, 6);
}

TEST_F(PetCopiesPart, FusionPaysAwakeningStonesByTheNewStar) {
    PetManagerBody* m = MakeManager();
    const int paid[] = {1, 2, 3, 5, 5};
    PetInstanceRef keeper = Summon(m, "Ember Kit");
    for (int step = 0; step < 5; ++step) {
        // Two more copies at the keeper's star.
        PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit");
        a->starLevel = b->starLevel = keeper->starLevel;
        const int before = m->AwakeningStones();
        PetInstanceRef upgraded;
        ASSERT_TRUE(m->TryFusePets({keeper, a, b}, upgraded)) << step;
        EXPECT_EQ(upgraded, keeper);
        EXPECT_EQ(keeper->starLevel, step + 2);
        EXPECT_EQ(m->AwakeningStones() - before, paid[step]) << "to " << step + 2 << " stars";
    }
    // At six stars nothing fuses.
    PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit");
    a->starLevel = b->starLevel = 6;
    PetInstanceRef upgraded;
    EXPECT_FALSE(m->TryFusePets({keeper, a, b}, upgraded));
}

TEST_F(PetCopiesPart, AFusionThatDoesNotMatchChangesNothing) {
    PetManagerBody* m = MakeManager();
    PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit"), c = Summon(m, "Ember Kit");
    PetInstanceRef owl = Summon(m, "Rune Owl");
    PetInstanceRef upgraded;
    EXPECT_FALSE(m->TryFusePets({a, b, owl}, upgraded));
    EXPECT_FALSE(m->TryFusePets({a, b, b}, upgraded));  // the same copy counts once
    c->starLevel = 2;
    EXPECT_FALSE(m->TryFusePets({a, b, c}, upgraded));
    EXPECT_EQ(m->OwnedPets().size(), 4u);
    EXPECT_EQ(m->AwakeningStones(), 0);

    // An object not owned stands for the first owned copy of its pet.
    c->starLevel = 1;
    auto stranger = std::make_shared<PetInstance>(Pet("Ember Kit"), 0, 0, 4, 1, 0, 0);
    EXPECT_TRUE(m->TryFusePets({stranger, b, c}, upgraded));
    EXPECT_EQ(upgraded, a);
}

TEST_F(PetCopiesPart, AutoFuseRegroupsAfterEveryFusion) {
    PetManagerBody* m = MakeManager();
    for (int i = 0; i < 9; ++i) Summon(m, "Ember Kit");
    PetInstanceRef last;
    EXPECT_EQ(m->AutoFuseAll(last), 4);
    ASSERT_EQ(m->OwnedPets().size(), 1u);
    EXPECT_EQ(m->OwnedPets()[0]->starLevel, 3);

    PetManagerBody* n = Restart();
    n->inventory.ClearCopies();
    for (int i = 0; i < 5; ++i) Summon(n, "Rune Owl");
    EXPECT_EQ(n->AutoFuseAll(last), 1);
    std::vector<int> stars;
    for (const PetInstanceRef& c : n->OwnedPets()) stars.push_back(c->starLevel);
    EXPECT_EQ(stars, (std::vector<int>{2, 1, 1}));
    EXPECT_FALSE(n->HasAutoFuseCandidates());  // a two-star and two one-stars
    Summon(n, "Rune Owl");
    EXPECT_TRUE(n->HasAutoFuseCandidates());
}

TEST_F(PetCopiesPart, AFusionToFiveStarsFoldsTheOtherCopiesInSilently) {
    PetManagerBody* m = MakeManager();
    PetInstanceRef keeper = Summon(m, "Ember Kit");
    keeper->starLevel = 4;
    PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit");
    a->starLevel = b->starLevel = 4;
    Summon(m, "Ember Kit");
    Summon(m, "Ember Kit");
    ASSERT_TRUE(m->TryEquipPet(0, Pet("Ember Kit")));
    int removedEvents = 0;
    auto sub = m->PetRemoved().Subscribe([&](PetInstanceRef) { ++removedEvents; });
    PetInstanceRef upgraded;
    ASSERT_TRUE(m->TryFusePets({keeper, a, b}, upgraded));
    EXPECT_EQ(m->OwnedPets().size(), 1u);
    EXPECT_EQ(removedEvents, 2);  // the two fused copies; the folded ones raise nothing
    EXPECT_EQ(m->GetEquippedInstance(0), keeper);
}

TEST_F(PetCopiesPart, EquipmentSlots) {
    PetManagerBody* m = MakeManager();
    PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit");
    auto stranger = std::make_shared<PetInstance>(Pet("Rune Owl"), 1, 1, 4, 1, 0, 0);
    EXPECT_FALSE(m->TryEquipPet(1, a));  // locked
    EXPECT_FALSE(m->TryEquipPet(0, stranger));
    EXPECT_FALSE(m->TryUnequipPet(0));  // empty

    int equipped = 0;
    auto sub = m->PetEquipped().Subscribe([&](int, PetInstanceRef) { ++equipped; });
    ASSERT_TRUE(m->TryEquipPet(0, a));
    EXPECT_EQ(equipped, 1);
    ASSERT_TRUE(m->TryEquipPet(0, b));  // the same pet: the slot shows the other copy
    EXPECT_EQ(equipped, 1);
    EXPECT_EQ(m->GetEquippedInstance(0), b);

    // Removing the shown copy keeps the pet with the best copy left; the last one unequips.
    int unequipped = 0;
    auto sub2 = m->PetUnequipped().Subscribe([&](int, PetInstanceRef) { ++unequipped; });
    m->RemovePetInstance(b);
    EXPECT_EQ(m->GetEquippedInstance(0), a);
    EXPECT_EQ(unequipped, 0);
    m->RemovePetInstance(a);
    EXPECT_EQ(m->Slots()[0].equippedPet, nullptr);
    EXPECT_EQ(unequipped, 1);
}

// A slot taken by another pet lets its old pet go first, so the old pet's stats are taken
// back before the new one's are stated.
TEST_F(PetCopiesPart, EquippingOverAnotherPetUnequipsItFirst) {
    PetManagerBody* m = MakeManager();
    PetInstanceRef kit = Summon(m, "Ember Kit"), owl = Summon(m, "Rune Owl");
    ASSERT_TRUE(m->TryEquipPet(0, kit));
    std::vector<std::string> order;
    auto off = m->PetUnequipped().Subscribe([&](int slot, PetInstanceRef c) {
        order.push_back("off " + std::to_string(slot) + " " + (c && c->pet ? c->pet->petName : "-"));
    });
    auto on = m->PetEquipped().Subscribe([&](int slot, PetInstanceRef c) {
        order.push_back("on " + std::to_string(slot) + " " + (c && c->pet ? c->pet->petName : "-"));
    });
    auto changed = m->PetsChanged().Subscribe([&] { order.push_back("changed"); });
    ASSERT_TRUE(m->TryEquipPet(0, owl));
    EXPECT_EQ(order, (std::vector<std::string>{"off 0 Ember Kit", "on 0 Rune Owl", "changed"}));
    EXPECT_EQ(m->GetEquippedInstance(0), owl);
    EXPECT_EQ(m->GetSlotIndex(Pet("Ember Kit")), -1);
}

TEST_F(PetCopiesPart, RequirementTextsComeFromTheEternalWaveOrTheDesigner) {
    auto* prestige = engine::GameObject::Create("PrestigeManager")->AddComponent<PrestigeManager>();
    prestige->unlockablePetSlots = {{"", 1, 12, ""}, {"", 2, 1, ""}};
    PetManagerBody* m = MakeManager([](PetTuning& p) { p.slotRequirements = {{"a"}, {"b"}, {"c"}, {"d"}}; });
    EXPECT_EQ(m->GetRequirementText(1), "Complete Eternal\nWave 2-1");
    EXPECT_EQ(m->GetRequirementText(2), "Unlocked automatically");
    EXPECT_EQ(m->GetRequirementText(3), "d");
    EXPECT_EQ(m->GetRequirementText(9), "");

    prestige->unlockablePetSlots = {{"", 1, 12, ""}, {"", 3, 42, ""}};
    // As the pets' scene part hands them over.
    PrestigeManager::unlockPetSlot = [m](int slot) { return m->UnlockSlot(slot); };
    PrestigeManager::savePetSlots = [m] { m->SaveInventory(); };
    prestige->ApplyPetSlotUnlocks(20);
    PrestigeManager::unlockPetSlot = nullptr;
    PrestigeManager::savePetSlots = nullptr;
    EXPECT_TRUE(m->Slots()[1].isUnlocked);
    EXPECT_FALSE(m->Slots()[3].isUnlocked);
}

// A slot added at run time is the inventory's: its requirement shows, and the designer's
// record keeps the numbers it was given.
TEST_F(PetCopiesPart, AnAddedSlotsRequirementShowsAndTheDesignerRecordStaysAsGiven) {
    PetManagerBody* m = MakeManager([](PetTuning& p) { p.slotRequirements = {{"a"}, {"b"}}; });
    ASSERT_EQ(m->Slots().size(), 4u);
    const PetSlotUnlockRequirement fifth{"Reach world 40"};
    EXPECT_EQ(m->AddSlot(&fifth), 4);
    EXPECT_EQ(m->AddSlot(nullptr), 5);
    EXPECT_EQ(m->Slots().size(), 6u);
    EXPECT_EQ(m->inventory.RuntimeCount(), 6) << "each added slot runs";
    EXPECT_EQ(m->GetRequirementText(0), "a");
    EXPECT_EQ(m->GetRequirementText(3), "");
    EXPECT_EQ(m->GetRequirementText(4), "Reach world 40");
    EXPECT_EQ(m->GetRequirementText(5), "");
    EXPECT_EQ(m->Tuning().maxSlotCount, 4);
    EXPECT_EQ(m->Tuning().slotRequirements.size(), 2u);
}

}  // namespace
