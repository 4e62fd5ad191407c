// The lightning wisp: where it hovers, how long the bolt gathers at it, and the slot it
// seals beside a pixie.
#include "combat/pets/WispLightningPassive.h"

#include <gtest/gtest.h>

#include "combat/pets/PixieLaserPassive.h"
#include "combat/spells/SpellFieldBridge.h"
#include "spells/SpellManagerBody.h"
#include "src/combat/pets/PetFieldTestSupport.h"
#include "src/run/SpawnerProbe.h"

namespace {

// The bridge is handed archer and life from the base fixture, so PetField::SetUp runs before the
// rest. The spell manager built here is the one whose slot locks the seal test reads.
class WispLightning : public vtest::PetField {
protected:
    void SetUp() override {
        PetField::SetUp();
        spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
        auto* bridge = engine::GameObject::Create("SpellField")->AddComponent<SpellFieldBridge>();
        bridge->archer = archer;
        bridge->life = life;
        wisp = std::make_shared<WispLightningPassiveSO>();
        wisp->name = "Wisp";
        MakePets(wisp);
    }
    EnemyBody* Enemy(engine::Vector3 at, int world = 1) {
        EnemyBody* e = SpawnAt(walker, world, at);
        Frame();
        // Health this large keeps the enemy standing through any bolts, so a test does not lose
        // its target midway.
        e->currentHealth = 1e12;
        e->maxHealth = 1e12;
        return e;
    }
    SpellManagerBody* spells = nullptr;
    std::shared_ptr<WispLightningPassiveSO> wisp;
};

TEST_F(WispLightning, NearEnemiesAreStruckFromAboveFartherOnesFromTheWayOut) {
    const engine::Vector3 castle = castleObject->transform().position();
    EnemyBody* e = Enemy({0, 0, 0});
    // Distances are measured to the enemy's centre, not its transform. Subtracting this offset
    // when placing it puts the centre itself at 1.9 or 2.0 from the castle.
    const engine::Vector3 offset = PixieLaserPassiveSO::GetEnemyCenter(e) - e->transform().position();
    // An enemy whose centre is 1.9 from the castle: 0.75 above its centre.
    e->transform().SetPosition(castle + engine::Vector3{1.9f, 0, 0} - offset);
    engine::Vector3 p = wisp->ResolveTargetPoint(e, 0);
    EXPECT_NEAR(p.x, castle.x + 1.9f, 1e-4);
    EXPECT_NEAR(p.y, castle.y + 0.75f, 1e-4);
    // At 2.0: 62 % of the way out from the castle, 0.45 higher.
    e->transform().SetPosition(castle + engine::Vector3{2.0f, 0, 0} - offset);
    // The two probes bracket the switch: at 1.9 the wisp hovers at the enemy's own x, while at 2.0
    // it drops back to 2.0 * 0.62 = 1.24 from the castle. The far rule already holds at exactly
    // 2.0.
    p = wisp->ResolveTargetPoint(e, 0);
    EXPECT_NEAR(p.x, castle.x + 2.0f * 0.62f, 1e-4);
    EXPECT_NEAR(p.y, castle.y + 0.45f, 1e-4);
}

TEST_F(WispLightning, TheBoltGathersAtTheWispForBothHalvesOfItsPuff) {
    wisp->relayInflateDuration = 0.2f;
    wisp->relayExhaleDuration = 0.2f;
    Enemy({-1, 0, 0});
    Equip();
    Seconds(0.6f);
    const WispLightningPassiveSO::State* s = wisp->Find(Context());
    ASSERT_NE(s, nullptr);
    // The pause is the sum of both halves, 0.2 + 0.2 = 0.4 s.
    EXPECT_NEAR(s->lastPause, 0.4f, 1e-6);
    EXPECT_GT(Figure()->transform().localScale().x, 1.0f) << "puffed up";
    pets->TryUnequipPet(0);
    EXPECT_EQ(Figure(), nullptr);
}

TEST_F(WispLightning, UnequippingDuringThePuffRestoresItsSizeAndHome) {
    Enemy({-1, 0, 0});
    Equip();
    engine::GameObject* figure = Figure();
    const WispLightningPassiveSO::State* s = wisp->Find(Context());
    ASSERT_NE(s, nullptr);
    // Home and size are copied before any time passes, while the wisp is still at rest.
    const engine::Vector3 home = s->homePosition;
    const engine::Vector3 size = figure->transform().localScale();
    Seconds(0.5f);
    // Without this check the test would also pass for a wisp that had never left home.
    ASSERT_NE(figure->transform().position(), home);
    // OnUnequip is called directly because TryUnequipPet removes the figure, and its place and
    // size are still to be read.
    wisp->OnUnequip(Context());
    EXPECT_EQ(figure->transform().position(), home);
    EXPECT_EQ(figure->transform().localScale(), size);
}

TEST_F(WispLightning, WithTheOnlyFreeSlotTakenByAPixieItsSealWaitsForTheNextSlot) {
    Enemy({-1, 0, 0}, 1);  // world 1: only slot 0 is open
    auto pixie = std::make_shared<PixieLaserPassiveSO>();
    const PetPassiveContext other(pets->gameObject(), pet, 1, copy, pets, PetPassiveTier::ThreeStar, 0, 1);
    // The pixie goes first so that it holds slot 0 by the time the wisp looks for a slot to seal.
    pixie->OnEquip(other);
    ASSERT_TRUE(spells->IsSlotExternallyLocked(0));
    Equip();
    EXPECT_FALSE(spells->IsSlotExternallyLocked(1)) << "slot 1 is not open yet";
    spawnerprobe::SetWorldNumber(spawner, 2);  // slot 1 opens
    // Opening the slot is followed by a forced refresh of the locks; the waiting seal then lands
    // on slot 1 and the pixie keeps slot 0.
    spells->EnsureExternalSlotLocksCurrent(true);
    EXPECT_TRUE(spells->IsSlotExternallyLocked(1));
    EXPECT_TRUE(spells->IsSlotExternallyLocked(0));
    // The pixie was put on by hand rather than through the pet manager, so it is taken off by hand
    // with the same context.
    pixie->OnUnequip(other);
}

TEST_F(WispLightning, WithoutALightningSpellTheTextIsTheShortOneAndTheCooldown) {
    // The outer spaces show that the text is trimmed before the cooldown sentence is joined to it
    // with a single space.
    wisp->shortDescription = "  Calls lightning. ";
    EXPECT_EQ(wisp->GetDescription(PetPassiveContext()), "Calls lightning. Cooldown: <color=#66FF66>14s</color>.");
}

}  // namespace
