// Worn legendary prefixes in the game as it is built: they change the fight's archer,
// spawner and spells, and survive the game scene being rebuilt without doubling.
#include <gtest/gtest.h>

#include "support/LedgerReads.h"

#include <memory>

#include "cards/Item.h"
#include "cards/SoulArmoryManagerBody.h"
#include "combat/archer/Archer.h"
#include "engine/core/Scene.h"
#include "engine/data/PrefStore.h"
#include "cards/LegendaryCodexManager.h"
#include "flask/LegendaryOrbManager.h"
#include "spells/SpellManagerBody.h"
#include "src/combat/QuietGameScene.h"
#include "state/RunRequests.h"
#include "src/run/SpawnerProbe.h"

namespace {

using P = LegendaryPrefix;

// Runs the built game scene on an empty store, so no orb or card from another test is already
// worn.
class LegendaryInFight : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        // Must come before the base set-up, which loads the scene and with it the saved loadouts.
        engine::PrefStore::SetDefault(nullptr);  // a fresh save
        QuietGameScene::SetUp();
    }
    void TearDown() override {
        QuietGameScene::TearDown();
        // Dropped after the scene is torn down, so whatever the scene still writes on its way out
        // goes with the old store.
        engine::PrefStore::SetDefault(nullptr);
    }
};

TEST_F(LegendaryInFight, WornOrbsAndCardsComeBackAfterASceneReloadWithoutDoubling) {
    LegendaryCodexManager* codex = LegendaryCodexManager::Instance;
    LegendaryOrbManager* orbs = LegendaryOrbManager::Instance;
    SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    ASSERT_TRUE(codex && orbs && armory && SpellManagerBody::Running() && Archer::Instance && RunRequests::Current());
    // An orb can be equipped once the codex knows its prefix, so discovery comes first.
    for (P p : {P::ArrowHaste, P::EliteSpawnChance, P::MeteorOverload}) codex->DiscoverPrefix(p);

    const float hasteBefore = Archer::Instance->arrowHasteProcChance;
    // Three orbs for three readers: the archer, the spawner's elite chance and the spell manager.
    // Slot 2 accepts one on a fresh save, as TryEquipOrb does not apply the world lock that the
    // slot's widget shows.
    ASSERT_TRUE(orbs->TryEquipOrb(P::ArrowHaste, 0));
    ASSERT_TRUE(orbs->TryEquipOrb(P::EliteSpawnChance, 1));
    ASSERT_TRUE(orbs->TryEquipOrb(P::MeteorOverload, 2));
    // A real stat of the fight moves.
    Archer::Instance->SyncStats();
    EXPECT_GT(Archer::Instance->arrowHasteProcChance, hasteBefore);
    EXPECT_EQ(Archer::Instance->EquippedBowLegendaryPrefix(), P::ArrowHaste);

    // A card wearing two prefixes of the spell manager.
    auto card = std::make_shared<Item>(5, 0, 0, 0, 0, Rarity::Legendary, engine::BigDouble(1.0), CardType::Bow, 1);
    card->legendaryAffixes = {{P::BoomerangBounces, 2}, {P::LightningFork, 1}};
    // The card has to be in the inventory before it is equipped, and the loadouts saved before the
    // reload, which brings back what was stored.
    armory->AddItemToInventory(card, false);
    armory->EquipCard(card, 0);
    armory->SaveAllCardLoadouts();

    SpellManagerBody* spells = SpellManagerBody::Running();
    const float meteor = spells->WornPrefixTotals().meteorOverloadBonus;
    const int bounces = spells->WornPrefixTotals().boomerangExtraBounces;
    // Rows are counted because lightningForkOnHit is a yes or no: two rows for one wearer would
    // read the same as one.
    const int forks = vtest::LedgerRows({Stat::SpellAffix, static_cast<uint16_t>(P::LightningFork)}, SourceKind::LegendaryAffixes);
    Archer::Instance->SyncStats();
    const float haste = Archer::Instance->arrowHasteProcChance;
    const float elite = vtest::LedgerSum(Stat::EliteSpawnChance, SourceKind::LegendaryAffixes);
    EXPECT_GT(meteor, 0);
    EXPECT_EQ(bounces, 2);
    EXPECT_EQ(forks, 1);
    EXPECT_GT(elite, 0);

    Frame();  // the old card views' destroys run before the scene goes
    engine::SceneManager::LoadSceneImmediate("TD");
    // Set between the load and the first frame, before the new objects start, so that neither the
    // spawner nor the loading screen sets off a run.
    if (EnemySpawner::Instance) {
        spawnerprobe::TuningOf(EnemySpawner::Instance).autoStartGameOnSceneStart = false;
        spawnerprobe::TuningOf(EnemySpawner::Instance).waitForCloudPrefsSnapshotOnStartup = false;
    }
    if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) screen->autoRunOnStart = false;
    Frame();
    Frame();

    // The same spell manager lives through the reload. Loadouts applied again on top of the old
    // values would therefore show, with bounces at 4 instead of 2.
    ASSERT_EQ(SpellManagerBody::Running(), spells);
    EXPECT_FLOAT_EQ(spells->WornPrefixTotals().meteorOverloadBonus, meteor);
    EXPECT_EQ(spells->WornPrefixTotals().boomerangExtraBounces, bounces);
    EXPECT_EQ(vtest::LedgerRows({Stat::SpellAffix, static_cast<uint16_t>(P::LightningFork)}, SourceKind::LegendaryAffixes), forks) << "one row per wearer, never two";
    EXPECT_TRUE(spells->WornPrefixTotals().lightningForkOnHit);
    ASSERT_NE(Archer::Instance, nullptr);
    // The archer's fields are brought up to date first; otherwise the comparison could read stats
    // from before the affixes were counted.
    Archer::Instance->SyncStats();
    EXPECT_FLOAT_EQ(Archer::Instance->arrowHasteProcChance, haste);
    ASSERT_NE(RunRequests::Current(), nullptr);
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::EliteSpawnChance, SourceKind::LegendaryAffixes), elite);
}

// Only the card loadout is switched here. The orb manager has to follow by itself, taking the old
// loadout's prefixes off the spell manager and putting them back on return.
TEST_F(LegendaryInFight, TheOrbLoadoutFollowsTheCardLoadout) {
    LegendaryOrbManager* orbs = LegendaryOrbManager::Instance;
    SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    ASSERT_TRUE(orbs && armory && SpellManagerBody::Running());
    LegendaryCodexManager::Instance->DiscoverPrefix(P::MeteorOverload);
    ASSERT_TRUE(orbs->TryEquipOrb(P::MeteorOverload, 0));
    armory->SwitchCardLoadout(1);
    EXPECT_EQ(orbs->currentOrbLoadoutIndex, 1);
    EXPECT_EQ(orbs->GetEquippedOrbInSlot(0), P::None);  // its own, empty loadout
    EXPECT_EQ(SpellManagerBody::Running()->WornPrefixTotals().meteorOverloadBonus, 0);
    armory->SwitchCardLoadout(0);
    EXPECT_EQ(orbs->currentOrbLoadoutIndex, 0);
    EXPECT_EQ(orbs->GetEquippedOrbInSlot(0), P::MeteorOverload);
    // The orb comes back from loadout 0 without being equipped again, so the switch away kept it
    // stored there.
    EXPECT_GT(SpellManagerBody::Running()->WornPrefixTotals().meteorOverloadBonus, 0);
}

}  // namespace
