// The spells in the real game scene: a tap on a combat slot and auto-cast hurt the boss.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/save/PPAdapter.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "run/EnemySpawnerBody.h"
#include "spells/AutoCastManager.h"
#include "spells/SpellManagerBody.h"
#include "spells/SpellUIManager.h"
#include "src/app/save/SaveTestSupport.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/spells/SpellFightFixture.h"

namespace {

// Brings the fight to a living, targetable boss with the archer switched off, so that a drop in
// the boss's health can be put down to a spell.
class SpellsInTheFight : public spellfight::FightAtWorldFive {
protected:
    void SetUp() override {
        // A failed ASSERT in the base SetUp returns from that function alone. The wrapper stops
        // this one too, before it uses objects that may not exist.
        ASSERT_NO_FATAL_FAILURE(FightAtWorldFive::SetUp());
        Archer::Instance->gameObject()->SetActive(false);  // only the spells hurt
        Frame();
        spawner->runPosition.SetWave(4);
        spawner->flow.SetBattleBoss(false);
        spawner->StartBossFightFromCurrentState();
        // The boss appears some frames after the request. The wait is bounded, so a boss that does
        // not come fails the assertion below instead of hanging the test.
        for (int i = 0; i < 120 && !spawner->bossFight.Boss(); ++i) Frame();
        ASSERT_TRUE(spawner->bossFight.Boss());
        LifeManager* castle = spawner->SceneRefs().lifeManager.get();
        // The tests let the boss walk and attack for up to 1800 frames, so the castle gets enough
        // health to outlast them.
        castle->maxHealth = castle->currentHealth = engine::BigDouble(1, 12);
        boss = spawner->bossFight.Boss()->GetComponent<EnemyMovement>();
        // Health has to be set up before a test stores it as its starting value, or the later
        // comparison would be against a number from before the spawn finished. Neither this wait
        // nor the next one fails on a timeout.
        for (int i = 0; i < 10 && !enemyprobe::HealthInitializedThisSpawn(boss); ++i) Frame();
        for (int i = 0; i < 600 && !boss->IsTargetable(); ++i) Frame();
    }
    // A slot index alone is not enough, because a slot manager can be in another interaction mode.
    // Returns null when no combat slot has the index, so callers check before use.
    SpellUIManager* CombatSlot(int i) {
        for (SpellUIManager* s : engine::FindObjectsOfType<SpellUIManager>(true))
            if (s->spellSlotIndex == i && s->InteractionMode() == SpellUIManager::SlotInteractionMode::CombatCast) return s;
        return nullptr;
    }
    EnemyMovement* boss = nullptr;
};

TEST_F(SpellsInTheFight, ATapOnTheSlotStrikesTheBossAndTheSlotCoolsDown) {
    AutoCastManager* autoCast = engine::FindObjectOfType<AutoCastManager>(true);
    ASSERT_NE(autoCast, nullptr);
    // Auto-cast goes off before the spell is made ready, so the tap is what casts it.
    autoCast->SetAutoCastingState(false, true);
    Ready("Lightning", 0);
    SpellUIManager* slot = CombatSlot(0);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(boss->IsTargetable());
    const engine::BigDouble before = boss->currentHealth;
    slot->HandleCombatSlotClick();
    // The strike waits until the boss walks into the box around the archer.
    for (int i = 0; i < 60 * 20 && !(boss->currentHealth < before); ++i) Frame();
    EXPECT_LT(boss->currentHealth, before) << "the strike hurt the boss";
    EXPECT_EQ(m->FindInstanceByName("Lightning")->currentCharges, 0);
    // Checked when the strike has landed, so more than half of the cooldown must still be showing
    // after the wait.
    EXPECT_GT(slot->cooldownFillImage->fillAmount, 0.5f);
}

TEST_F(SpellsInTheFight, AutoCastCastsTheEquippedSpellsOnItsOwn) {
    AutoCastManager* autoCast = engine::FindObjectOfType<AutoCastManager>(true);
    ASSERT_NE(autoCast, nullptr);
    autoCast->SetAutoCastingState(true, true);
    Ready("Boomerang", 0);
    const engine::BigDouble before = boss->currentHealth;
    // Nothing is tapped or cast by the test. It just steps up to 1500 frames and stops at the
    // first loss of health.
    for (int i = 0; i < 60 * 25 && !(boss->currentHealth < before); ++i) Frame();
    EXPECT_LT(boss->currentHealth, before) << "auto-cast threw the boomerang";
    EXPECT_EQ(m->FindInstanceByName("Boomerang")->currentCharges, 0);
}

// With VELLISK_SHOT_DIR set: the field with a tornado and a meteor volley under way,
// the combat row's icons, cooldown fills and the auto-cast countdown, at two screen sizes.
TEST_F(SpellsInTheFight, ScreenshotsOfSpellsOnTheField) {
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    if (!keep) GTEST_SKIP() << "VELLISK_SHOT_DIR not set";
    Ready("Tornado", 0);
    Ready("Meteor", 1);
    Ready("Lightning", 2);
    Ready("Boomerang", 3);
    // Waits until the boss is close enough to attack, so the spells go off with it in the picture.
    for (int i = 0; i < 60 * 30 && !enemyprobe::CanAttack(boss); ++i) Frame();
    m->CastEquippedSpell(0);
    m->CastEquippedSpell(1);
    m->CastEquippedSpell(3);
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        // The frames after the resize let the layout and the running effects catch up before the
        // picture is taken. The width goes into the file name, as in i44-field-720.png, so the two
        // sizes do not overwrite each other.
        Frames(24);
        std::string err;
        ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/i44-field-" + std::to_string(w) + ".png", w, h, &err))
            << err;
    }
}

}  // namespace
