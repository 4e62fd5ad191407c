// The pets on the game scene's wall as the game builds it from data/: saved three-star
// pets stand by the archer, the hawk strikes and marks, the frost wisp fills the shield
// bar, and the turtle's bonus reaches the castle. With VELLISK_SHOT_DIR set the field is
// kept as pictures at both screen sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/boot/LoadingScreen.h"
#include "app/save/SaveSlotManager.h"
#include "cards/SoulArmoryManager.h"
#include "flask/FlaskManagerBody.h"
#include "flask/SoulBank.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/pets/HawkMarkPassive.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/render/WindowHost.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "combat/pets/SpiritMothAgent.h"
#include "engine/core/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTestDriver.h"
#include "cards/Card.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "app/data/DataFile.h"
#include "pets/PetCatalog.h"
#include "pets/PetManagerBody.h"
#include "pets/PetSaveKeys.h"
#include "pets/passives/PetPassiveRuntime.h"
#include "app/save/PPAdapter.h"
#include "eternal/EternalSaves.h"
#include "combat/pets/DeerChargePassive.h"
#include "combat/pets/FoxCollectorPassive.h"
#include "combat/pets/PixieLaserPassive.h"
#include "combat/pets/SpiritMothPassive.h"
#include "combat/pets/WispLightningPassive.h"
#include "combat/pets/WispOrbitPassive.h"
#include "run/EnemySpawnerBody.h"
#include "run/GoblinMovement.h"
#include "spells/SpellManagerBody.h"
#include "state/StatLedger.h"
#include "support/EngineFixture.h"
#include "src/run/SpawnerProbe.h"

namespace {

// Runs pets in the real game scene. A test first writes its save, then calls LoadGame, and then
// finds the managers the scene made. To read a passive's state it builds a context with the same
// pet, slot, copy, tier and stack as the running one.
class PetsOnTheField : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The default store is dropped before and after a test, so that what one test saves does
        // not reach the next.
        engine::PrefStore::SetDefault(nullptr);
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    }
    void TearDown() override {
        // The base tears down first, so the store stays in place while it works.
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // Saves have to be written before this call, because the managers read them as the scene
    // loads.
    void LoadGame() {
        EternalSaves::FlaskButtonUnlocked.Set(1);  // a player with three-star pets has lost the castle once
        engine::SceneManager::LoadSceneImmediate("TD");
        // Set before the first frame runs, so that no wave of the spawner's own starts and the
        // field holds the enemies a test puts there.
        if (EnemySpawner* spawner = EnemySpawner::Instance) {
            spawnerprobe::TuningOf(spawner).autoStartGameOnSceneStart = false;
            spawnerprobe::TuningOf(spawner).waitForCloudPrefsSnapshotOnStartup = false;
        }
        // Searched with inactive objects included, and hidden so that it does not cover the field
        // or take its clicks.
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) screen->gameObject()->SetActive(false);
        Frame();
    }
    // Without the variable it does nothing. With it, two more frames of game time pass, so the
    // timings around a call need that much room. A failed assertion in here ends this helper and
    // not the test that called it.
    static void Shot(const std::string& name) {
        const char* keep = std::getenv("VELLISK_SHOT_DIR");
        if (!keep) return;
        for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
            engine::Screen::SetSize(w, h);
            // A frame at the new size lets the layout follow before the picture is taken.
            Frame();
            std::string err;
            ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/" + name + "-" + std::to_string(w) + ".png", w,
                                                       h, &err))
                << err;
        }
        // Back to the smaller size, which later checks on the screen's bounds rely on.
        engine::Screen::SetSize(720, 1280);
    }
};

TEST_F(PetsOnTheField, SavedThreeStarPetsStandOnTheWallAndAct) {
    // Marks the save as already converted, so the inventory below is taken as it is written.
    PetSaves::ProgressionV2Migrated.Set(1);
    PetSaves::Inventory.Set(R"({"petInstances":[
        {"petName":"Storm Hawk","progress":1,"level":1,"maxProgress":4,"starLevel":3},
        {"petName":"Frost Wisp","progress":1,"level":1,"maxProgress":4,"starLevel":3},
        {"petName":"Moss Turtle","progress":1,"level":1,"maxProgress":4,"starLevel":3}],
        "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Storm Hawk"},
                      {"slotIndex":1,"isUnlocked":true,"equippedPetName":"Frost Wisp"},
                      {"slotIndex":2,"isUnlocked":true,"equippedPetName":"Moss Turtle"}]})");
    LoadGame();
    PetManagerBody* pets = PetManagerBody::Running();
    ASSERT_NE(pets, nullptr);
    ASSERT_EQ(pets->Slots()[2].equippedPet ? pets->Slots()[2].equippedPet->petName : "", "Moss Turtle");
    engine::GameObject* hawk = pets->GetWorldInstanceForSlot(0);
    engine::GameObject* wisp = pets->GetWorldInstanceForSlot(1);
    engine::GameObject* turtle = pets->GetWorldInstanceForSlot(2);
    ASSERT_TRUE(hawk && wisp && turtle);
    // The slot decides the side: slot 0 hangs on the left anchor and slot 2 on the right one.
    EXPECT_EQ(hawk->transform().parent()->gameObject()->name(), "PetAnchorLeft");
    EXPECT_EQ(turtle->transform().parent()->gameObject()->name(), "PetAnchorRight");
    EXPECT_EQ(hawk->transform().parent()->parent()->gameObject()->name(), "PetWorldContainer");
    // The field's part hands the wall its numbers of pets.json (they differ from the code's).
    const PetWallTuning shipped = ReadPetWallTuning(MyGame::DataFile(std::string(PetCatalog::FileName)));
    // If the file held the same spacing as the code's default, the comparison below would pass
    // even when nothing had been handed over.
    ASSERT_NE(shipped.worldSpawnSpacing, PetWallTuning{}.worldSpawnSpacing);
    EXPECT_FLOAT_EQ(pets->Tuning().worldSpawnSpacing, shipped.worldSpawnSpacing);
    EXPECT_FLOAT_EQ(pets->Tuning().wispIdleRadiusX, shipped.wispIdleRadiusX);
    // Read from the ledger under the pets' own source, so health from cards or other sources
    // cannot stand in for the turtle's.
    EXPECT_DOUBLE_EQ(StatLedger::Game().SumBig(Stat::HealthFlat, SourceKind::PetPassives).ToDouble(), 150.0)
        << "the turtle's bulwark";
    Shot("pets-wall");

    // A strong enemy on the field: the hawk finds it at its interval.
    auto* spawner = dynamic_cast<EnemySpawnerBody*>(EnemySpawner::Instance);
    ASSERT_NE(spawner, nullptr);
    EnemyMovement* strong = nullptr;
    // The second enemy gets ten times the life of the first, 1e9 against 1e8. The hawk must pass
    // over the one spawned earlier.
    for (float x : {0.6f, 1.2f}) {
        engine::GameObject* t = spawner->Tuning().enemyPrefabs.empty() ? nullptr : spawnerprobe::TuningOf(spawner).enemyPrefabs[0].get();
        ASSERT_NE(t, nullptr);
        EnemyMovement* e = EnemyBody::Of(spawner->SpawnEnemy(t, {x, 2.5f, 0}, true));
        ASSERT_NE(e, nullptr);
        EnemyBody::Of(e)->speed = 0;
        Frame();
        // Set after a frame has run, so that the enemy's own start does not replace it.
        e->currentHealth = x > 1 ? 1e9 : 1e8;
        if (x > 1) strong = e;
    }
    const engine::Vector3 home = hawk->transform().position();
    // 918 frames, 0.3 s past the hawk's 15 s interval: it has left but not yet struck.
    Frames(static_cast<int>(15.3f * 60));
    EXPECT_NE(hawk->transform().position(), home) << "the hawk is out";
    Shot("pets-hawk-strike");
    // Half a second more, enough for the strike to land and leave its mark.
    Frames(30);
    EXPECT_FLOAT_EQ(PetPassiveRuntime::GetDamageMultiplier(strong), 1.1f);
    // The wisp's first shield comes after its 30 s cooldown.
    Frames(static_cast<int>(15.0f * 60));
    LifeManager* castle = LifeManager::Instance;
    ASSERT_NE(castle, nullptr);
    EXPECT_GT(castle->CurrentShield().ToDouble(), 0.0) << "the shield bar is filled";
    Shot("pets-wisp-shield");
}

// An old or edited save puts a pet in a slot that is still locked: the slot holds nothing at
// load, so the pet neither stands on the wall nor acts, and it stays owned.
TEST_F(PetsOnTheField, APetSavedInALockedSlotStaysOwnedButOffTheWall) {
    PetSaves::ProgressionV2Migrated.Set(1);
    PetSaves::Inventory.Set(R"({"petInstances":[
        {"petName":"Moss Turtle","progress":1,"level":1,"maxProgress":4,"starLevel":3},
        {"petName":"Storm Hawk","progress":1,"level":1,"maxProgress":4,"starLevel":3}],
        "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Moss Turtle"},
                      {"slotIndex":3,"isUnlocked":false,"equippedPetName":"Storm Hawk"}]})");
    LoadGame();
    PetManagerBody* pets = PetManagerBody::Running();
    ASSERT_NE(pets, nullptr);
    // Losing the slot must not cost the player the pet, so ownership is checked before the slots.
    ASSERT_EQ(pets->OwnedPets().size(), 2u) << "both stay owned";
    ASSERT_TRUE(pets->Slots()[0].equippedPet);
    EXPECT_EQ(pets->Slots()[0].equippedPet->petName, "Moss Turtle");
    EXPECT_FALSE(pets->Slots()[3].isUnlocked);
    EXPECT_FALSE(pets->Slots()[3].equippedPet);
    EXPECT_EQ(pets->GetWorldInstanceForSlot(3), nullptr);
    EXPECT_NE(pets->GetWorldInstanceForSlot(0), nullptr);
    const PetRef hawk = pets->GetPetDefinitionByName("Storm Hawk");
    ASSERT_TRUE(hawk && !hawk->threeStarPassives.empty());
    auto* mark = dynamic_cast<HawkMarkPassiveSO*>(hawk->threeStarPassives.at(0).get());
    ASSERT_NE(mark, nullptr);
    // The context has no copy, because the locked slot holds none that could be asked for.
    const PetPassiveContext ctx(pets->gameObject(), hawk, 3, nullptr, pets, PetPassiveTier::ThreeStar, 0, 1);
    EXPECT_EQ(mark->Find(ctx), nullptr) << "its passive never starts";
    pets->SaveInventory();
    EXPECT_EQ(PetSaves::Inventory.Get().find("\"equippedPetName\": \"Storm Hawk\""), std::string::npos)
        << "the slot is written empty";
}

TEST_F(PetsOnTheField, TheRuneOwlSealsASpellSlotAndSweepsItsBeamOverAWave) {
    // The world reached decides how many spell slots are open, so it is written before the scene
    // loads.
    MyGame::PPAdapter::SetInt("WorldNumber", 25);
    PetSaves::ProgressionV2Migrated.Set(1);
    PetSaves::Inventory.Set(R"({"petInstances":[{"petName":"Rune Owl","progress":1,"level":1,"maxProgress":4,"starLevel":3}],
        "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Rune Owl"}]})");
    LoadGame();
    PetManagerBody* pets = PetManagerBody::Running();
    SpellManagerBody* spells = SpellManagerBody::Running();
    ASSERT_TRUE(pets && spells);
    int sealed = -1;
    // Keeps the highest locked index, or -1 if no slot is locked.
    for (int i = 0; i < SpellManagerBody::ExpectedSlots; ++i)
        if (spells->IsSlotExternallyLocked(i)) sealed = i;
    EXPECT_EQ(sealed, 2) << "the rightmost slot world 25 opens";
    auto* spawner = dynamic_cast<EnemySpawnerBody*>(EnemySpawner::Instance);
    ASSERT_TRUE(spawner && !spawner->Tuning().enemyPrefabs.empty());
    // Three enemies side by side, so the beam has a row to sweep across.
    for (float x : {-0.8f, 0.0f, 0.8f}) {
        EnemyMovement* e = EnemyBody::Of(spawner->SpawnEnemy(spawnerprobe::TuningOf(spawner).enemyPrefabs[0].get(), {x, 1.6f, 0}, true));
        ASSERT_NE(e, nullptr);
        // They stand still, so the row keeps its place during the sweep.
        EnemyBody::Of(e)->speed = 0;
    }
    // Short enough that the first sweep is still going when the beam is examined.
    Frames(50);
    const PetPassiveContext ctx(pets->gameObject(), pets->Slots()[0].equippedPet, 0, pets->GetEquippedInstance(0), pets,
                                PetPassiveTier::ThreeStar, 0, 1);
    const PixieLaserPassiveSO::State* s = PixieLaserPassiveSO::Find(ctx);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->BeamRenderer);
    EXPECT_TRUE(s->BeamRenderer->enabled()) << "mid-sweep";
    // The stream and the sparks play in the field's world, like the field they light.
    const engine::GameObject* world = engine::GameObject::Find("World");
    ASSERT_TRUE(world && s->BeamParticleObject && s->BeamImpactObject);
    // Compared with the world's own transform. Being somewhere below it would not be enough.
    EXPECT_EQ(s->BeamParticleObject->transform().parent(), &world->transform());
    EXPECT_EQ(s->BeamImpactObject->transform().parent(), &world->transform());
    // The built stream: each mote shrinks to nothing through an ease, and fades through
    // the colour's ramp (full, four fifths by the middle, gone).
    const engine::ParticleSystem* ps = s->BeamParticleSystem.get();
    ASSERT_NE(ps, nullptr);
    ASSERT_TRUE(ps->sizeOverLifetime.enabled);
    EXPECT_FLOAT_EQ(ps->sizeOverLifetime.size.Evaluate(0), 0.85f);
    EXPECT_FLOAT_EQ(ps->sizeOverLifetime.size.Evaluate(1), 0.0f);
    // Half of 0.85 is 0.425. A curve that eases at both ends passes through its middle value at
    // half time.
    EXPECT_NEAR(ps->sizeOverLifetime.size.Evaluate(0.5f), 0.425f, 1e-3f) << "an ease: half-way at the middle";
    const float a = 0.75f;  // the shipped particle alpha
    EXPECT_NEAR(ps->colorOverLifetime.color.Evaluate(0).a, a, 1e-4f);
    // Four fifths of 0.75 is 0.6. The key sits at 0.45 of the lifetime, a little before the
    // middle.
    EXPECT_NEAR(ps->colorOverLifetime.color.Evaluate(0.45f).a, 0.8f * a, 1e-4f);
    EXPECT_NEAR(ps->colorOverLifetime.color.Evaluate(1).a, 0.0f, 1e-4f);
    // The ratios below mean nothing without living motes.
    ASSERT_GT(ps->particleCount(), 0);
    float smallest = 1e9f, largest = 0;
    for (const engine::ParticleSystem::Particle& p : ps->particles()) {
        // Dividing by the mote's own size removes the spread of starting sizes, so that what is
        // left depends on its age.
        smallest = std::min(smallest, ps->DrawnSize(p) / p.size);
        largest = std::max(largest, ps->DrawnSize(p) / p.size);
    }
    EXPECT_LT(smallest, largest) << "older motes are drawn smaller";
    // 0.85 is the curve's value at birth, so no mote may be drawn larger than that share of its
    // size.
    EXPECT_LE(largest, 0.85f + 1e-4f);
    Shot("pets-pixie-sweep");
    // Two more seconds of beam, in which the damage ticks must add up.
    Frames(120);
    EXPECT_GT(s->ticks, 10);
}

TEST_F(PetsOnTheField, TheStarWispFliesOutAndCallsLightningAboutEveryFifteenSeconds) {
    MyGame::PPAdapter::SetInt("WorldNumber", 25);
    PetSaves::ProgressionV2Migrated.Set(1);
    PetSaves::Inventory.Set(R"({"petInstances":[{"petName":"Star Wisp","progress":1,"level":1,"maxProgress":4,"starLevel":3}],
        "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Star Wisp"}]})");
    LoadGame();
    PetManagerBody* pets = PetManagerBody::Running();
    SpellManagerBody* spells = SpellManagerBody::Running();
    ASSERT_TRUE(pets && spells);
    // The lightning pet seals the same rightmost slot of world 25 as the beam pet does.
    EXPECT_TRUE(spells->IsSlotExternallyLocked(2));
    auto* spawner = dynamic_cast<EnemySpawnerBody*>(EnemySpawner::Instance);
    ASSERT_TRUE(spawner && !spawner->Tuning().enemyPrefabs.empty());
    EnemyMovement* e = EnemyBody::Of(spawner->SpawnEnemy(spawnerprobe::TuningOf(spawner).enemyPrefabs[0].get(), {0.5f, 2.2f, 0}, true));
    ASSERT_NE(e, nullptr);
    Frame();
    // It has to outlive the archer's arrows and two casts, or the second flight would have no
    // target.
    e->currentHealth = 1e12;
    EnemyBody::Of(e)->speed = 0;
    const PetRef star = pets->Slots()[0].equippedPet;
    const PetPassiveContext ctx(pets->gameObject(), star, 0, pets->GetEquippedInstance(0), pets, PetPassiveTier::ThreeStar, 0, 1);
    auto* lightning = dynamic_cast<WispLightningPassiveSO*>(star->threeStarPassives.at(0).get());
    ASSERT_NE(lightning, nullptr);
    const WispLightningPassiveSO::State* s = lightning->Find(ctx);
    ASSERT_NE(s, nullptr);
    // One second in two halves, with the picture taken in the middle of the first flight.
    Frames(30);
    Shot("pets-wisp-lightning");
    Frames(30);
    EXPECT_EQ(s->casts, 1) << "the first flight starts as soon as a target exists";
    // Brings the time to about 14.5 s, which must still be one cast. The 1.5 s after it lead to 16
    // s and the second.
    Frames(static_cast<int>(13.5f * 60));
    EXPECT_EQ(s->casts, 1);
    Frames(static_cast<int>(1.5f * 60));
    EXPECT_EQ(s->casts, 2);
    // The strikes are the player's own Lightning: at level 7 the text shows level 7's percent.
    const float fallback = spells->GetExternalLightningBaseDamagePercent(1);
    // The list may hold empty entries and copies without a spell, so both are checked before the
    // name is read.
    for (const SpellInstanceRef& i : spells->inventory.Copies())
        if (i && i->spell && i->spell->spellName == "Lightning") i->level = 7;
    EXPECT_GT(spells->GetExternalLightningBaseDamagePercent(1), fallback);
}

TEST_F(PetsOnTheField, TwoFiveStarWispsCircleTheCastleInStepAndSlowWhatTheyTouch) {
    PetSaves::ProgressionV2Migrated.Set(1);
    PetSaves::Inventory.Set(R"({"petInstances":[
        {"petName":"Star Wisp","progress":1,"level":1,"maxProgress":4,"starLevel":5},
        {"petName":"Frost Wisp","progress":1,"level":1,"maxProgress":4,"starLevel":5}],
        "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Star Wisp"},
                      {"slotIndex":1,"isUnlocked":true,"equippedPetName":"Frost Wisp"}]})");
    LoadGame();
    PetManagerBody* pets = PetManagerBody::Running();
    ASSERT_NE(pets, nullptr);
    // Standing in the orbit's path, low in front of the castle.
    auto* spawner = dynamic_cast<EnemySpawnerBody*>(EnemySpawner::Instance);
    ASSERT_TRUE(spawner && !spawner->Tuning().enemyPrefabs.empty());
    // The orbit runs around the castle, so the enemy's place is given relative to it.
    const engine::Vector3 castle = engine::GameObject::FindWithTag("castle")->transform().position();
    EnemyBody* e = EnemyBody::Of(spawner->SpawnEnemy(spawnerprobe::TuningOf(spawner).enemyPrefabs[0].get(), castle + engine::Vector3{0, -0.7f, 0}, true));
    ASSERT_NE(e, nullptr);
    Frame();
    e->speed = 0;
    e->currentHealth = 1e12;
    // Put back after its first frame, in which it may have walked while its speed was not yet
    // zero.
    e->transform().SetPosition(castle + engine::Vector3{0, -0.7f, 0});
    // A little over 15 s, by which time the first orbit has begun.
    Frames(static_cast<int>(15.6f * 60));
    // The group belongs to the pet manager, so both wisps find the same one and follow one leader.
    WispPassiveSO::SyncGroup* g = WispPassiveSO::GroupOf(pets);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->members.size(), 2u);
    ASSERT_TRUE(g->leader && g->leader->Agent);
    EXPECT_TRUE(g->leader->Agent->IsOrbiting()) << "the leader is out";
    Shot("pets-wisp-orbit");
    // Stops at the first frame that shows the slow, so one that wears off again is not missed. Six
    // seconds bound the wait.
    for (int i = 0; i < 6 * 60 && !e->isMovementSlowed; ++i) Frame();
    EXPECT_TRUE(e->isMovementSlowed) << "the orbit slows what it touches";
}

TEST_F(PetsOnTheField, TheAncientStagChargesAWavePressingTheWall) {
    PetSaves::ProgressionV2Migrated.Set(1);
    PetSaves::Inventory.Set(R"({"petInstances":[{"petName":"Ancient Stag","progress":1,"level":1,"maxProgress":4,"starLevel":3}],
        "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Ancient Stag"}]})");
    LoadGame();
    PetManagerBody* pets = PetManagerBody::Running();
    ASSERT_NE(pets, nullptr);
    auto* spawner = dynamic_cast<EnemySpawnerBody*>(EnemySpawner::Instance);
    ASSERT_TRUE(spawner && !spawner->Tuning().enemyPrefabs.empty());
    const engine::Vector3 castle = engine::GameObject::FindWithTag("castle")->transform().position();
    // The outer two are about 1.68 from the castle, inside the reach of the charge.
    for (float x : {-0.5f, 0.0f, 0.5f}) {
        EnemyBody* e = EnemyBody::Of(spawner->SpawnEnemy(spawnerprobe::TuningOf(spawner).enemyPrefabs[0].get(), castle + engine::Vector3{x, 1.6f, 0}, true));
        ASSERT_NE(e, nullptr);
        e->speed = 0;
        Frame();
        e->currentHealth = 1e12;  // they outlast the archer's volleys
    }
    const PetRef stag = pets->Slots()[0].equippedPet;
    const PetPassiveContext ctx(pets->gameObject(), stag, 0, pets->GetEquippedInstance(0), pets, PetPassiveTier::ThreeStar, 0, 1);
    auto* deer = dynamic_cast<DeerChargePassiveSO*>(stag->threeStarPassives.at(0).get());
    ASSERT_NE(deer, nullptr);
    // The 15 s cooldown has to be over before the castle is hurt, because an earlier loss is not
    // counted.
    Frames(static_cast<int>(15.2f * 60));
    LifeManager::Instance->ApplyTrueSelfDamagePercent(0.05f);  // the wave hurts the wall
    // The dust puffs of the departure play in the field's world, which shakes and scrolls
    // with the field, never at the top of the scene.
    const engine::GameObject* world = engine::GameObject::Find("World");
    ASSERT_NE(world, nullptr);
    int puffsInWorld = 0, puffsElsewhere = 0;
    // Runs once a frame and counts a puff again for as long as it lives. The totals therefore tell
    // zero from more than zero and are no number of puffs.
    auto countPuffs = [&] {
        for (engine::ParticleSystem* ps : engine::FindObjectsOfType<engine::ParticleSystem>())
            if (ps->gameObject()->name().find("PetDustPuff") != std::string::npos)
                ++(ps->transform().parent() == &world->transform() ? puffsInWorld : puffsElsewhere);
    };
    // Looking at each frame catches puffs that live briefly and would be gone by the end of the
    // wait.
    for (int i = 0; i < 40; ++i) {
        Frame();
        countPuffs();
    }
    const DeerChargePassiveSO::State* s = deer->Find(ctx);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->charges, 1);
    // The run is still under way after 40 frames, and the picture below needs it to be.
    EXPECT_TRUE(s->Agent) << "the stag runs on the field";
    EXPECT_GT(puffsInWorld, 0);
    EXPECT_EQ(puffsElsewhere, 0);
    Shot("pets-deer-charge");
    // Time for the stag to reach the wave. It may meet more than one enemy, so one ram is the
    // least expected.
    Frames(150);
    EXPECT_GE(s->rams, 1);
}

TEST_F(PetsOnTheField, TheEmberKitRunsOutAndCatchesTheBonusGoblin) {
    PetSaves::ProgressionV2Migrated.Set(1);
    PetSaves::Inventory.Set(R"({"petInstances":[{"petName":"Ember Kit","progress":1,"level":1,"maxProgress":4,"starLevel":3}],
        "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Ember Kit"}]})");
    LoadGame();
    PetManagerBody* pets = PetManagerBody::Running();
    ASSERT_NE(pets, nullptr);
    auto* spawner = dynamic_cast<EnemySpawnerBody*>(EnemySpawner::Instance);
    ASSERT_TRUE(spawner && spawner->Tuning().goblinPrefab);
    // The running fox takes its drawing layer from zones with these tags, so the scene has to hold
    // both.
    ASSERT_TRUE(engine::GameObject::FindWithTag("FrontCollider") && engine::GameObject::FindWithTag("BackCollider"))
        << "the castle's sorting zones";
    const PetRef kit = pets->Slots()[0].equippedPet;
    const PetPassiveContext ctx(pets->gameObject(), kit, 0, pets->GetEquippedInstance(0), pets, PetPassiveTier::ThreeStar, 0, 1);
    auto* fox = dynamic_cast<FoxCollectorPassiveSO*>(kit->threeStarPassives.at(0).get());
    ASSERT_NE(fox, nullptr);
    // 3600 frames are the fox's whole 60 s cooldown. The goblin comes after it, so the hunt can
    // start at once.
    Frames(60 * 60);
    spawner->Dev_SpawnGoblinNow();
    GoblinMovement* goblin = nullptr;
    // Keeps the last goblin found. The spawner has just been told to make one.
    for (GoblinMovement* g : engine::FindObjectsOfType<GoblinMovement>()) goblin = g;
    ASSERT_NE(goblin, nullptr);
    // The fox is out but has not reached the goblin yet, which the picture and the Agent check
    // depend on.
    Frames(75);
    const FoxCollectorPassiveSO::State* s = fox->Find(ctx);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->runs, 1);
    EXPECT_TRUE(s->Agent) << "the fox runs on the field";
    Shot("pets-fox-hunt");
    // Ends on the frame of the catch, or after six seconds without one.
    for (int i = 0; i < 60 * 6 && s->catches == 0; ++i) Frame();
    EXPECT_EQ(s->catches, 1);
    EXPECT_TRUE(goblin->IsDead());
}

TEST_F(PetsOnTheField, TheGlimmerMothFliesToTheFlaskAfterFourManualDrawsAndDealsAFreeCard) {
    PetSaves::ProgressionV2Migrated.Set(1);
    PetSaves::Inventory.Set(R"({"petInstances":[{"petName":"Glimmer Moth","progress":1,"level":1,"maxProgress":4,"starLevel":3}],
        "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Glimmer Moth"}]})");
    LoadGame();
    PetManagerBody* pets = PetManagerBody::Running();
    FlaskManagerBody* flask = FlaskManagerBody::Running();
    SoulArmoryManager* armory = SoulArmoryManager::Instance;
    ASSERT_TRUE(pets && flask && armory && SoulBank::Instance);
    const PetRef moth = pets->Slots()[0].equippedPet;
    auto* passive = dynamic_cast<SpiritMothPassiveSO*>(moth->threeStarPassives.at(0).get());
    ASSERT_NE(passive, nullptr);
    const PetPassiveContext ctx(pets->gameObject(), moth, 0, pets->GetEquippedInstance(0), pets, PetPassiveTier::ThreeStar, 0, 1);
    const SpiritMothPassiveSO::State* s = passive->Find(ctx);
    ASSERT_NE(s, nullptr);
    // Four draws the player makes at the flask: a tap, a card picked and kept.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The draws count 0, 1, 2, 3 at the head of the rounds. The fourth makes a trigger and
        // sets the count back to 0, which is checked after the loop.
        EXPECT_EQ(s->CompletedPlayerDraws, i);
        EXPECT_EQ(s->PendingTriggerCount, 0);
        // A full bank lets the tap on the flask draw a card, and the round before has spent its
        // souls.
        SoulBank::Instance->SetTotal(SoulBank::Instance->CapacityPerSlider);
        ASSERT_TRUE(engine::UiTestDriver::Click(flask->SliderButton()->gameObject()));
        // The cards take time to come out of the flask, and they can be clicked once they are
        // there.
        Frames(70);
        ASSERT_FALSE(flask->openDraw.Cards().empty());
        Card* pick = flask->openDraw.Cards().front().get();
        ASSERT_TRUE(engine::UiTestDriver::Click(pick->gameObject()));
        Frame();
        // The first click picks the card and this one on its text keeps it, which completes the
        // draw for the moth's count.
        ASSERT_TRUE(pick->selectionText && engine::UiTestDriver::Click(pick->selectionText.get()));
        Frame();
    }
    EXPECT_EQ(s->CompletedPlayerDraws, 0);
    // Taken after the four cards of the player, so the one card more at the end is the moth's.
    const size_t owned = armory->InventoryItems().size();
    const int souls = SoulBank::Instance->Total;
    // The whole way out stays in the camera's view (the flask sits in the top left corner,
    // where the moth's own arc would leave it), and the moth shows its glow.
    for (int i = 0; i < 60 && !(s->Agent && s->Agent->IsMoving()); ++i) Frame();
    ASSERT_TRUE(s->IsRunning && s->Agent) << "the moth is on its way to the flask";
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const engine::Rect view = camera->WorldRect();
    // The moth flies as its own wall figure, so that object's position is the flight and its
    // sprite must be visible.
    engine::GameObject* figure = pets->GetWorldInstanceForSlot(0);
    const auto* look = figure->GetComponentInChildren<engine::SpriteRenderer>(true);
    ASSERT_TRUE(look && look->enabled() && look->color.a > 0.5f);
    int outward = 0;
    // Follows the way out and stops when the moth turns home, with five seconds as the limit. The
    // frames counted here give the length of the flight.
    for (; s->Agent->IsMoving() && !s->Agent->IsReturningHome() && outward < 60 * 5; ++outward) {
        const engine::Vector3 at = figure->transform().position();
        ASSERT_TRUE(view.Contains({at.x, at.y})) << "frame " << outward << " of the flight at " << at.x << ", " << at.y;
        if (outward == 45) Shot("pets-moth-flight");
        Frame();
    }
    // More than 60 frames, so the way out takes longer than a second.
    EXPECT_GT(outward, 60) << "a flight the eye can follow";
    // The free card shows whole beside the flask while the moth flies home.
    for (int i = 0; i < 120 && flask->openDraw.Cards().empty(); ++i) Frame();
    Frames(25);
    const engine::Transform* canvas = &engine::GameObject::FindWithTag("MainCanvas")->transform();
    const Card* shown = nullptr;
    // The card on show is told from others by its parent, the main canvas itself.
    for (const auto& card : flask->openDraw.Cards())
        if (card && card->transform().parent() == canvas) shown = card.get();
    ASSERT_NE(shown, nullptr);
    // Both the rectangle and the screen's size are in pixels, so the four edges can be compared
    // directly.
    const engine::Rect r = engine::RectTransform::Of(shown->gameObject())->ScreenRect();
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= engine::Screen::width() && r.yMax() <= engine::Screen::height())
        << r.x << ", " << r.y << " " << r.width << " x " << r.height;
    Shot("pets-moth-free-card");
    // The trigger stays pending until the moth's draw is finished, so it going to zero ends the
    // wait.
    for (int i = 0; i < 60 * 8 && s->PendingTriggerCount > 0; ++i) Frame();
    EXPECT_EQ(s->draws, 1);
    EXPECT_EQ(s->PendingTriggerCount, 0);
    EXPECT_EQ(s->CompletedPlayerDraws, 0) << "the moth's own draw counts nothing";
    EXPECT_EQ(armory->InventoryItems().size(), owned + 1) << "a free card kept";
    EXPECT_EQ(SoulBank::Instance->Total, souls) << "no souls spent";
    // The lock taken for the moth's flight must be gone, or the player could not draw again.
    EXPECT_FALSE(flask->IsCardDrawLockedBySpiritMoth());
}

TEST_F(PetsOnTheField, TheMothsCountersComeBackAfterARestart) {
    PetSaves::ProgressionV2Migrated.Set(1);
    PetSaves::Inventory.Set(R"({"petInstances":[{"petName":"Glimmer Moth","progress":1,"level":1,"maxProgress":4,"starLevel":3}],
        "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Glimmer Moth"}]})");
    LoadGame();
    ASSERT_NE(FlaskManager::Instance, nullptr);
    FlaskManager::Instance->BeginSpiritMothAnimationLock();  // the moth cannot fly: a trigger stays pending
    // Seven draws with a trigger at every fourth: one trigger pending and three draws counted
    // towards the next.
    for (int i = 0; i < 7; ++i) FlaskManager::ManualCardSpawnResolved().Raise();
    Frame();

    engine::Application::ResetForTests();  // a new process on the same store
    // Repeats the fixture's setup except for dropping the default store, since what was saved
    // there is what this test is about.
    engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    // The scene is built again, so pointers from before the reset are not used and the managers
    // are looked up anew.
    LoadGame();
    PetManagerBody* pets = PetManagerBody::Running();
    ASSERT_NE(pets, nullptr);
    const PetRef moth = pets->Slots()[0].equippedPet;
    ASSERT_TRUE(moth);
    auto* passive = dynamic_cast<SpiritMothPassiveSO*>(moth->threeStarPassives.at(0).get());
    ASSERT_NE(passive, nullptr);
    const PetPassiveContext ctx(pets->gameObject(), moth, 0, pets->GetEquippedInstance(0), pets, PetPassiveTier::ThreeStar, 0, 1);
    const SpiritMothPassiveSO::State* s = passive->Find(ctx);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->CompletedPlayerDraws, 3);
    EXPECT_EQ(s->PendingTriggerCount, 1) << "earned before the restart, run now";
    // The lock of the first session was not saved, so the moth can fly now and work off its
    // pending trigger.
    for (int i = 0; i < 60 * 8 && s->PendingTriggerCount > 0; ++i) Frame();
    EXPECT_EQ(s->draws, 1);
}

}  // namespace
