// The thrown, flying and planted spells in the real game scene, against walking enemies.
#include <gtest/gtest.h>

#include "state/SpellStats.h"

#include "cards/LegendaryPrefix.h"

#include <cstdlib>
#include <string>

#include "app/save/PPAdapter.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyRegistry.h"
#include "combat/feedback/DamageMeterManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Screen.h"
#include "run/EnemySpawnerBody.h"
#include "spells/AutoCastManager.h"
#include "spells/SpellManagerBody.h"
#include "src/app/save/SaveTestSupport.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/spells/SpellFightFixture.h"

namespace {

// Fixture that leaves the spells as the one source of damage under test: the archer is switched
// off, auto-casting is off, and the castle gets a large health pool before the wait for four
// walkers. The tests can then read a rise in the damage meter, or a held enemy, as the result of
// the cast they just made.
class FieldSpellsInTheFight : public spellfight::FightAtWorldFive {
protected:
    void SetUp() override {
        // A fatal assertion in the base SetUp returns from that function alone. The wrapper ends
        // this one too, before Archer::Instance and spawner are dereferenced.
        ASSERT_NO_FATAL_FAILURE(FightAtWorldFive::SetUp());
        Archer::Instance->gameObject()->SetActive(false);  // only the spells hurt
        if (auto* autoCast = engine::FindObjectOfType<AutoCastManager>(true)) autoCast->SetAutoCastingState(false, true);
        LifeManager* castle = spawner->SceneRefs().lifeManager.get();
        // Both values are set together, so the castle starts at full health.
        castle->maxHealth = castle->currentHealth = engine::BigDouble(1, 12);
        // Walkers on the field, well inside the throws' reach.
        for (int i = 0; i < 60 * 40 && Walking() < 4; ++i) Frame();
        ASSERT_GE(Walking(), 4);
    }
    // Polled once a frame, so the scratch list is kept between calls. Callers use the returned
    // count and never see the list.
    static int Walking() {
        static std::vector<EnemyMovement*> live;
        return EnemyRegistry::GetActiveEnemies(&live, true);
    }
    // True as soon as one active enemy is snared, stunned or soaked; null entries are skipped. It
    // can't tell which spell holds the enemy.
    static bool AnyHeld() {
        std::vector<EnemyMovement*> live;
        EnemyRegistry::GetActiveEnemies(&live, false);
        for (EnemyMovement* e : live)
            if (e && (enemyprobe::IsSnaredOrStunned(e) || e->IsSoaked())) return true;
        return false;
    }
};

// Each spell goes through slot 0 in turn, in one continuing fight. A damaging spell passes when
// the meter's total under its name grows, a holding spell when AnyHeld finds an enemy.
TEST_F(FieldSpellsInTheFight, EachSpellReachesTheWalkingEnemies) {
    DamageMeterManager* meter = DamageMeterManager::Instance;
    ASSERT_NE(meter, nullptr);
    struct Case {
        const char* spell;
        bool damages;  // else it holds an enemy
        float seconds;
    };
    // The seconds are upper limits, counted at 60 frames each: Grenade gets at most 360 frames,
    // and the polling stops at the first frame that shows the effect.
    const Case cases[] = {{"Grenade", true, 6},       {"Card Barrage", true, 4}, {"Black Hole", true, 8},
                          {"Bola Shot", false, 5},    {"Boomerang", true, 10},   {"Fire Trap", true, 12},
                          {"Froststrike", true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spell);
        Ready(c.spell, 0);
        // The spells before this one may have killed walkers, so up to 2400 frames are spent
        // waiting for two targets.
        for (int i = 0; i < 60 * 40 && Walking() < 2; ++i) Frame();
        // Read right before the cast, so damage already logged under this name can't pass for this
        // cast's.
        const engine::BigDouble before = meter->TotalFor(c.spell);
        m->CastEquippedSpell(0);
        bool seen = false;
        for (int i = 0; i < static_cast<int>(60 * c.seconds) && !seen; ++i) {
            Frame();
            seen = c.damages ? before < meter->TotalFor(c.spell) : AnyHeld();
        }
        EXPECT_TRUE(seen);
    }
}

// With VELLISK_SHOT_DIR set: every one of them live on the field at once, at two sizes.
TEST_F(FieldSpellsInTheFight, ScreenshotsOfTheFieldSpells) {
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    // The skip leaves the test here, so an ordinary run casts nothing and writes no files.
    if (!keep) GTEST_SKIP() << "VELLISK_SHOT_DIR not set";
    const char* spells[] = {"Black Hole", "Fire Trap", "Froststrike", "Boomerang", "Card Barrage", "Grenade"};
    for (const char* name : spells) {
        Ready(name, 0);
        m->CastEquippedSpell(0);
        Frames(9);
    }
    // Cast last, so just the 12 frames of the first size pass between this cast and the first
    // picture.
    Ready("Bola Shot", 0);
    m->CastEquippedSpell(0);
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        Frames(12);
        std::string err;
        // The width is part of the file name, so the second size doesn't overwrite the first: 720
        // and 1080 give two files.
        ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/i45-field-" + std::to_string(w) + ".png", w, h, &err))
            << err;
    }
}

TEST_F(FieldSpellsInTheFight, TheTornadoMeteorsAndPiercingArrowReachTheWalkingEnemies) {
    DamageMeterManager* meter = DamageMeterManager::Instance;
    ASSERT_NE(meter, nullptr);
    // The value is stored for wearer 1. SyncStats then brings it into the manager before the
    // tornado is cast.
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::TornadoLift), 1.5f);  // a worn lift
    m->SyncStats();
    struct Case {
        const char* spell;
        float seconds;
    };
    for (const Case& c : {Case{"Tornado", 6}, Case{"Meteor", 8}, Case{"Piercing Arrow", 4}}) {
        SCOPED_TRACE(c.spell);
        Ready(c.spell, 0);
        for (int i = 0; i < 60 * 40 && Walking() < 2; ++i) Frame();
        const engine::BigDouble before = meter->TotalFor(c.spell);
        m->CastEquippedSpell(0);
        bool hurt = false, lifted = false;
        // Runs until both results are in or the time is up, so a tornado that hurts first still
        // gets the rest of its six seconds to stun.
        for (int i = 0; i < static_cast<int>(60 * c.seconds) && !(hurt && lifted); ++i) {
            Frame();
            hurt = before < meter->TotalFor(c.spell);
            // Latched, because a stun may end before the damage shows. For Meteor and Piercing
            // Arrow it turns true on the first frame, which leaves the damage to decide.
            lifted = lifted || std::string(c.spell) != "Tornado" || AnyHeld();
        }
        EXPECT_TRUE(hurt);
        EXPECT_TRUE(lifted) << "the lifting tornado stuns what it swirls";
    }
}

// With VELLISK_SHOT_DIR set: a tornado, a meteor shower and piercing arrows live on the field.
TEST_F(FieldSpellsInTheFight, ScreenshotsOfTheTornadoMeteorsAndArrows) {
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    if (!keep) GTEST_SKIP() << "VELLISK_SHOT_DIR not set";
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::TornadoLift), 1.5f);
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::PiercingArrowEcho), 2);
    m->SyncStats();
    Ready("Tornado", 0);
    m->CastEquippedSpell(0);
    // The casts are staggered so that all three kinds share the picture: the tornado is 60 frames
    // old when the arrow is cast.
    Frames(40);
    Ready("Meteor", 0);
    m->CastEquippedSpell(0);
    Frames(20);
    Ready("Piercing Arrow", 0);
    m->CastEquippedSpell(0);
    // Waits for the first arrow the manager tracks, at most 120 frames, so the eight frames after
    // it count from the arrow's appearance and not from the tap.
    for (int i = 0; i < 120 && m->Tracked(SpellManager::FieldKind::PiercingArrow).empty(); ++i) Frame();
    Frames(8);
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        Frames(3);
        std::string err;
        ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/i49b-field-" + std::to_string(w) + ".png", w, h, &err))
            << err;
    }
}

class HealingInTheFight : public spellfight::FightAtWorldFive {};

// The potion's glow shows over the castle for as long as its clip plays, not a fixed time.
TEST_F(HealingInTheFight, ThePotionsGlowLastsItsClip) {
    SpellInstanceRef potion = m->FindInstanceByName("Potion");
    ASSERT_TRUE(potion && potion->spell && potion->spell->isHealingSpell);
    // The level is set by hand, so the cast doesn't depend on what the save owns.
    potion->level = 1;
    // Finds the glow by the animator state it plays, so the test needs no pointer to the object
    // the cast makes.
    auto glows = [] {
        std::vector<engine::Animator*> shown;
        for (engine::Animator* a : engine::FindObjectsOfType<engine::Animator>())
            if (a->IsInState("HealAnimation")) shown.push_back(a);
        return shown;
    };
    // No glow may be running yet, or the single one counted after the cast could be an older one.
    ASSERT_TRUE(glows().empty());
    m->PerformSpellCast(potion);
    Frame();
    const std::vector<engine::Animator*> shown = glows();
    ASSERT_EQ(shown.size(), 1u);
    const engine::AnimationClip* clip = shown[0]->currentClip();
    ASSERT_NE(clip, nullptr);
    ASSERT_LT(clip->length, 4.0f) << "shorter than the fallback, so the test tells them apart";
    // The two checks stand on either side of the clip's end. For a clip of 1 s, 1 + 54 frames have
    // passed here, five short of 60; the 12 below make it 67, seven past the end.
    Frames(static_cast<int>(clip->length * 60.0f) - 6);
    EXPECT_EQ(glows().size(), 1u) << "still playing";
    Frames(12);
    EXPECT_TRUE(glows().empty()) << "gone with its clip";
}

}  // namespace
