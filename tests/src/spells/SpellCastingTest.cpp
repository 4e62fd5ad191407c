/*
 * Exercises the spell manager's casting rules without a game scene: cooldowns, damage, charges,
 * waiting casts, reactive defence, volleys, pet strikes and held slots. FakeField stands in for
 * the battlefield and answers from fields the test sets, while RecordingEffect replaces a spell's
 * template and logs each launch with its game time. Tests set bonuses through SpellStats or an
 * eternal run, cast, step time in frames of 0.01 s and compare the result. The launch log is
 * static and the field registers itself as the current one, so both have to be reset between
 * tests.
 */
#include <gtest/gtest.h>

#include "app/pools/PoolManager.h"

#include "cards/LegendaryPrefix.h"

#include "state/SpellStats.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalStatsManager.h"
#include "engine/core/Time.h"
#include "spells/SpellEffect.h"
#include "src/spells/SpellsTestSupport.h"
#include "state/SpellField.h"
#include "src/eternal/EternalTestRun.h"

namespace {

// The field as a test sets it: an archer hit, a castle, enemies as plain transforms.
class FakeField : public SpellField {
public:
    // Registers itself as the current field for as long as it lives. As a member of the fixture it
    // is in place before SetUp makes the manager, and the destructor clears the pointer so that it
    // can't dangle.
    FakeField() { SetCurrent(this); }
    ~FakeField() override { SetCurrent(nullptr); }
    // Base of the damage figures: a spell at 140 % deals 1400.
    engine::BigDouble archerHit{1000.0};
    // With these defaults a spell that needs enemies near, or a hurt castle, waits instead of
    // casting. Tests flip a flag to let it go.
    bool readyTarget = false, castleFull = true, enemiesNear = false;
    int burnStacks = 0, invulnerableCasts = 0;
    // The enemy that targeting returns; null plays an empty field.
    engine::Transform* priority = nullptr;
    engine::Transform* archer = nullptr;
    struct Song {
        float snare, slowSeconds, multiplier;
    };
    std::vector<Song> songs;

    bool HasArcher() const override { return true; }
    engine::Transform* ArcherTransform() const override { return archer; }
    engine::BigDouble ArcherFinalDamage() const override { return archerHit; }
    bool HasAttackReadyTarget() override { return readyTarget; }
    void ApplyAttackSpeedBuff(float, float) override {}
    void ApplyFreezingArrowBuff(float, float, float, float) override {}
    bool HasCastle() const override { return true; }
    bool IsCastleAtFullHealth() const override { return castleFull; }
    engine::BigDouble CastleMaxHealth() const override { return engine::BigDouble(100.0); }
    void HealCastle(const engine::BigDouble&) override {}
    void HealCastleOverTime(const engine::BigDouble&, float) override {}
    void ActivateInvulnerability(float) override { ++invulnerableCasts; }
    void GainThornsStacks(int) override {}
    void ApplyDamageReduction(float, float) override {}
    void ApplyTrueSelfDamagePercent(float) override {}
    bool AreEnemiesInBox(engine::Vector2, engine::Vector2) override { return enemiesNear; }
    engine::Transform* GetPriorityEnemy(float) override { return priority; }
    // A forced target wins when its x distance to the archer is within range, where a missing
    // archer counts as x = 0. Out of range, a strict call gets null and any other call falls back
    // to the priority enemy.
    engine::Transform* ResolveLightningTarget(float range, engine::Transform* forced, bool strict) override {
        const float x = archer ? archer->position().x : 0;
        if (forced && std::fabs(forced->position().x - x) <= range) return forced;
        return strict ? nullptr : priority;
    }
    int SumBurnStacks(int cap) override { return std::min(burnStacks, cap); }
    void SnareAndSlowNonBosses(float snare, float slowSeconds, float multiplier, engine::Color) override {
        songs.push_back({snare, slowSeconds, multiplier});
    }
    engine::Transform* WorldParent() const override { return nullptr; }
};

// Writes down every launch it gets, with the game time.
struct Launches {
    // Static, because the effects are copies made from a template during a cast and the test holds
    // no pointer to them.
    static inline std::vector<std::pair<float, SpellEffectLaunch>> seen;
};
// Logs its launch and does nothing else: it doesn't move, hit or end itself, so counts and times
// in the log come from the manager alone.
class RecordingEffect final : public engine::Behaviour<RecordingEffect>, public SpellEffect {
public:
    void Launch(const SpellEffectLaunch& l) override { Launches::seen.push_back({engine::Time::time(), l}); }
};

// Builds a manager over a nine-spell catalogue, one enemy and one archer. The last number of a
// catalogue entry is the base cooldown in seconds, 10 or 20.
class SpellCasting : public spelltest::SpellsTest {
protected:
    void SetUp() override {
        SpellsTest::SetUp();
        run.Claim();
        // The log outlives a test, so entries from the one before would spoil the counts.
        Launches::seen.clear();
        catalogue = MakeCatalogue({{"Boomerang", SpellRarity::Common, 10},
                                   {"Fire Trap", SpellRarity::Rare, 10},
                                   {"Thorns", SpellRarity::Rare, 10},
                                   {"Lightning", SpellRarity::Epic, 10},
                                   {"Piercing Arrow", SpellRarity::Epic, 10},
                                   {"Card Barrage", SpellRarity::Epic, 10},
                                   {"Meteor", SpellRarity::Legendary, 20},
                                   {"Song of Sirens", SpellRarity::Legendary, 20},
                                   {"Invulnerability", SpellRarity::Legendary, 20}});
        m = MakeManager();
        enemy = engine::GameObject::Create("Enemy");
        field.priority = &enemy->transform();
        field.archer = &engine::GameObject::Create("Archer")->transform();
        Frame();  // the manager's start clears every cooldown
    }
    void TearDown() override {
        // A modifier run that a test leaves open would change the cooldowns of the next one.
        EternalRunModifierService::Reset();
        SpellsTest::TearDown();
    }
    // Gives the manager's own copy a level and the full charges of that level. A second call for
    // the same spell changes that same copy and refills it.
    SpellInstanceRef Owned(const char* name, int level = 1) {
        SpellInstanceRef s = Of(m, name);
        s->level = level;
        s->maxCharges = s->currentCharges = SpellInstance::ChargesAtLevel(s->spell.get(), level);
        return s;
    }
    // A template that only records what it is launched with.
    void Recorded(const char* name) {
        engine::GameObject* t = engine::GameObject::CreateTemplate(std::string("Spell_") + name);
        t->AddComponent<RecordingEffect>();
        // Replaces the template on the catalogue's spell, so it must run before the cast that
        // should be recorded.
        m->GetSpellByName(name)->spellTemplate = t;
    }
    // Steps of 0.01 s. Adding 0.5 rounds to the nearest frame, so a product like 34.9999 still
    // runs 35 frames.
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 100 + 0.5f); ++i) Frame(0.01f);
    }

    FakeField field;
    spelltest::FakeRunView run{30};
    SpellManagerBody* m = nullptr;
    engine::GameObject* enemy = nullptr;
};

TEST_F(SpellCasting, CooldownsFollowHastePetsEternalStatsAndTheShortCircuit) {
    SpellInstanceRef s = Owned("Boomerang");
    // Arguments after the source id, as these tests use them: global damage, haste, armour
    // penetration, then one spell's name with its own damage bonus, and the extra charges.
    SpellStats::ApplySpellCardStats(1, 0, 40, 0, "", 0, {});
    SpellStats::ApplySkillTreeHaste(39);
    // Haste of 40 from the card and 39 from the tree make 79, which leaves 0.75 of 10 s.
    EXPECT_NEAR(m->GetFinalCooldown(*s), 7.5f, 1e-4f);
    auto* stats = engine::GameObject::Create("Eternal")->AddComponent<EternalStatsManager>();
    stats->SetStatValue("spell_cooldown_reduction", 0.25f);  // only 0.10 counts
    // 7.5 × 0.9.
    EXPECT_NEAR(m->GetFinalCooldown(*s), 6.75f, 1e-4f);
    SpellStats::ApplyPetSpellStats(1, 0, 0, 2);
    // The pet's flat 2 s come off after the factors: 6.75 - 2.
    EXPECT_NEAR(m->GetFinalCooldown(*s), 4.75f, 1e-4f);
    // The short circuit runs in the eternal slot, where the eternal stats count nothing: half of 5.5.
    ASSERT_TRUE(eternaltest::BeginModifierRun(EternalRunModifierId::Kurzschluss));
    EXPECT_NEAR(m->GetFinalCooldown(*s), 2.75f, 1e-4f);
    SpellStats::ApplyPetSpellStats(2, 0, 0, 100);
    // The second pet's 100 s would push the cooldown below zero; it stops at the floor.
    EXPECT_FLOAT_EQ(m->GetFinalCooldown(*s), 0.05f);

    // Haste below zero counts as none, never a division by zero.
    eternaltest::EndModifierRun();
    // Every other source is taken off first, so the negative haste is all that could move the base
    // of 10 s.
    SpellStats::RemovePetSpellStats(1);
    SpellStats::RemovePetSpellStats(2);
    stats->ClearStatValues();
    SpellStats::RemoveSpellCardStats(1);
    SpellStats::ApplySkillTreeHaste(-79);
    EXPECT_FLOAT_EQ(m->GetFinalCooldown(*s), 10);
}

TEST_F(SpellCasting, DamageScalesWithLevelGlobalSingleAndPenetration) {
    SpellInstanceRef s = Owned("Boomerang", 5);
    // 140 % at level 5, times the archer's hit of 1000.
    EXPECT_NEAR(m->CalculateFinalSpellDamage(*s).ToDouble(), 1400, 1e-3);
    SpellStats::ApplySpellCardStats(1, 20, 0, 0, "Boomerang", 5, {});
    // The global 20 and the single 5 add before they multiply: 1400 × 1.25.
    EXPECT_NEAR(m->CalculateFinalSpellDamage(*s).ToDouble(), 1750, 1e-3);
    SpellStats::ApplySpellCardStats(2, 0, 0, 10, "", 0, {});
    // Penetration is a factor of its own: 1750 × 1.1.
    EXPECT_NEAR(m->CalculateFinalSpellDamage(*s).ToDouble(), 1925, 1e-3);
    m->GetSpellByName("Thorns")->isDamageSpell = false;
    EXPECT_EQ(m->GetFinalDamagePercent(*Owned("Thorns")), 0);

    // The pets' share survives the cards' reset, and taking the pet off again leaves nothing behind.
    SpellStats::ApplyPetSpellStats(1, 30, 10, 0);
    SpellStats::ResetCardDerivedSpellStats();
    // The reset took the cards' 25 away and left the pet's 30.
    EXPECT_FLOAT_EQ(m->GetFinalDamagePercent(*s), 30);
    EXPECT_FLOAT_EQ(m->TotalAbilityHaste(), 10);
    SpellStats::RemovePetSpellStats(1);
    EXPECT_FLOAT_EQ(m->GetFinalDamagePercent(*s), 0);
    EXPECT_FLOAT_EQ(m->TotalAbilityHaste(), 0);
    // A card restated with another single spell no longer names the first.
    SpellStats::ApplySpellCardStats(1, 0, 0, 0, "Boomerang", 5, {});
    SpellStats::ApplySpellCardStats(1, 0, 0, 0, "Grenade", 5, {});
    // Both calls use source id 1, so the second replaces the first and its 5 now belongs to
    // Grenade.
    EXPECT_FLOAT_EQ(m->GetFinalDamagePercent(*s), 0);
}

TEST_F(SpellCasting, BonusSourcesCombineByLargestOrSumPerWearer) {
    using P = LegendaryPrefix;
    const auto wear = [](uint64_t wearer, P prefix, float value) {
        SpellStats::SetSpellPrefixValue(wearer, static_cast<int>(prefix), value);
    };
    wear(1, P::GlacialAura, 95);
    // The slow is capped at 90 %, so 95 still leaves a tenth of the speed.
    EXPECT_FLOAT_EQ(m->GetEnemyAttackSpeedMultiplier(), 0.1f);
    wear(1, P::GlacialAura, 30);
    wear(2, P::GlacialAura, 50);
    // The larger slow counts, 50 over 30; adding them would give 0.2.
    EXPECT_FLOAT_EQ(m->GetEnemyAttackSpeedMultiplier(), 0.5f);
    wear(2, P::GlacialAura, 0);  // the wearer's row goes, whatever value it was
    EXPECT_FLOAT_EQ(m->GetEnemyAttackSpeedMultiplier(), 0.7f);

    struct Case {
        float overload;
        int meteors;
    } cases[] = {{2.5f, 5}, {0.5f, 3}, {1.5f, 5}, {0.4f, 3}, {2, 5}};
    // Three meteors plus the overload rounded half to even: 2.5 gives 2 and 1.5 gives 2, so both
    // make 5, while 0.5 rounds to 0 and leaves 3.
    for (const Case& c : cases) {
        wear(1, P::MeteorOverload, c.overload);
        EXPECT_EQ(m->GetTotalMeteorCount(), c.meteors) << c.overload;
    }

    wear(1, P::TornadoLift, 1.0f);
    wear(2, P::TornadoLift, 2.7f);
    EXPECT_FLOAT_EQ(m->GetTornadoLiftDuration(), 2.7f);
    wear(2, P::TornadoLift, 0);
    EXPECT_FLOAT_EQ(m->GetTornadoLiftDuration(), 1.0f);

    wear(1, P::ThornedBulwark, 10);
    wear(2, P::ThornedBulwark, 15);
    // The bulwark adds up over its wearers, 10 + 15, unlike the aura and the lift.
    EXPECT_FLOAT_EQ(m->WornPrefixTotals().thornedBulwarkBonusPercent, 25);
    wear(1, P::ThornedBulwark, 0);
    wear(2, P::ThornedBulwark, 0);
    EXPECT_FALSE(m->WornPrefixTotals().thornedBulwarkEquipped);

    // Extra charges of a card: two Fire Trap entries add up, a zero entry adds nothing.
    SpellInstanceRef trap = Owned("Fire Trap");
    ASSERT_EQ(trap->maxCharges, 2);
    SpellStats::ApplySpellCardStats(1, 0, 0, 0, "", 0, {{"Fire Trap", 1}, {"Fire Trap", 2}, {"Froststrike", 0}});
    m->SyncStats();
    // The 2 charges of level 1 plus 1 and 2 from the card.
    EXPECT_EQ(trap->maxCharges, 5);
    trap->currentCharges = 5;
    SpellStats::RemoveSpellCardStats(1);
    m->SyncStats();
    EXPECT_EQ(trap->maxCharges, 2);
    // Charges in hand are cut down to the new maximum, so the 5 held before don't outlast the
    // card.
    EXPECT_EQ(trap->currentCharges, 2);
}

TEST_F(SpellCasting, TheCastLockEatsASecondTapAndChargesComeBackOnePerCooldown) {
    // With enemies near, the trap casts on the tap instead of waiting.
    field.enemiesNear = true;
    SpellInstanceRef trap = Owned("Fire Trap", 6);
    trap->maxCharges = trap->currentCharges = 3;
    m->loadouts.SetActiveSlotForTests(0, trap);
    m->CastEquippedSpell(0);
    Seconds(0.5f);
    m->CastEquippedSpell(0);
    EXPECT_EQ(trap->currentCharges, 2) << "two taps half a second apart cast once";
    // Brings the clock to 1.1 s, past the lock of the first cast, so this tap counts. The next
    // comes at 2.2 s and spends the third charge.
    Seconds(0.6f);
    m->CastEquippedSpell(0);
    Seconds(1.1f);
    m->CastEquippedSpell(0);
    EXPECT_EQ(trap->currentCharges, 0);
    // The first charge's cooldown started at the first cast (10 s): back at 10 s, the next at 20 s.
    Seconds(10 - 2.2f - 0.05f);
    EXPECT_EQ(trap->currentCharges, 0);
    // The clock goes from 9.95 s to 10.05 s, across the first return.
    Seconds(0.1f);
    EXPECT_EQ(trap->currentCharges, 1);
    // At 19.85 s there is still one charge: the charges come back one after another, although all
    // three were spent by 2.2 s.
    Seconds(9.8f);
    EXPECT_EQ(trap->currentCharges, 1);
    Seconds(0.2f);
    EXPECT_EQ(trap->currentCharges, 2);
}

// The countdown passes over the copies once it found them all at zero: every way a timer
// can start after that must still be counted down.
TEST_F(SpellCasting, TimersStartedAfterAnIdleFrameStillCountDown) {
    field.enemiesNear = true;
    struct Case {
        const char* name;
        // Starts one timer in its own way and returns the copy that carries it; castLock tells the
        // loop which of the two timers to watch.
        std::function<SpellInstanceRef(SpellManagerBody&)> start;  // the copy whose timer runs
        bool castLock;
    };
    const Case cases[] = {
        {"set in place", [this](SpellManagerBody& mgr) {
             SpellInstanceRef s = Of(&mgr, "Meteor");
             s->currentCooldown = 5;
             return s;
         }, false},
        {"copied over from a running copy", [this](SpellManagerBody& mgr) {
             // A separate copy outside the inventory. Assigning it over the manager's copy brings
             // the running cooldown along without a cast.
             SpellInstance running(mgr.GetSpellByName("Thorns"));
             running.currentCooldown = 5;
             SpellInstanceRef s = Of(&mgr, "Thorns");
             *s = running;
             return s;
         }, false},
        // Last: the trap's recharge keeps its cooldown running afterwards.
        {"a cast's lock", [this](SpellManagerBody& mgr) {
             SpellInstanceRef trap = Owned("Fire Trap", 6);
             trap->maxCharges = trap->currentCharges = 3;
             mgr.loadouts.SetActiveSlotForTests(0, trap);
             mgr.CastEquippedSpell(0);
             return trap;
         }, true},
    };
    // A copy that got its cooldown before the idle frame joins the inventory after it.
    auto late = std::make_shared<SpellInstance>(m->GetSpellByName("Lightning"));
    // This timer is already set when the copy joins, so the countdown has to notice the new member
    // itself.
    late->currentCooldown = 5;
    Frame(0.01f);
    Frame(0.01f);
    m->inventory.Add(late);
    Seconds(1);
    EXPECT_NEAR(late->currentCooldown, 4, 0.02f);
    // Stopped by hand, so the countdown can go idle before the first case.
    late->currentCooldown = 0;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame(0.01f);  // nothing running: the countdown goes idle
        SpellInstanceRef s = c.start(*m);
        const float before = c.castLock ? s->castLockTimer : s->currentCooldown;
        // The half second that follows must fit inside the timer, or the difference checked after
        // it would be cut off at zero.
        ASSERT_GT(before, 0.5f);
        Seconds(0.5f);
        EXPECT_NEAR(c.castLock ? s->castLockTimer : s->currentCooldown, before - 0.5f, 0.02f);
        // Half a second more than the timer needs, so an exact 0 also shows that it stops there
        // and doesn't go negative.
        Seconds(before);
        EXPECT_EQ(s->castLockTimer, 0);
        // The trap is still recharging at this point, so its cooldown may rightly be above zero.
        if (!c.castLock) {
            EXPECT_EQ(s->currentCooldown, 0);
        }
        s->currentCooldown = 0;
    }
}

TEST_F(SpellCasting, AnArmedReactiveSpellAbsorbsExactlyOneHitAndAMoveDisarmsIt) {
    SpellInstanceRef shield = Owned("Invulnerability");
    shield->spell->isReactiveDefense = true;
    shield->maxCharges = shield->currentCharges = 2;
    m->loadouts.SetActiveSlotForTests(1, shield);
    m->CastEquippedSpell(1);
    // The second tap on an armed spell changes nothing; one hit still uses up the arming.
    m->CastEquippedSpell(1);
    EXPECT_TRUE(shield->isPendingCast);
    EXPECT_EQ(shield->currentCharges, 2) << "arming spends nothing";
    EXPECT_TRUE(m->TryActivateReactiveDefense());
    // The first hit disarmed the spell, so the second gets no shield even though a charge is left.
    EXPECT_FALSE(m->TryActivateReactiveDefense());
    EXPECT_EQ(shield->currentCharges, 1);
    EXPECT_EQ(field.invulnerableCasts, 1);

    // Armed, then moved: the move disarms it and nothing fires on 0 charges.
    m->CastEquippedSpell(1);
    ASSERT_TRUE(shield->isPendingCast);
    // The shield sits in slot 1, so equipping it to slot 0 is a move.
    m->EquipSpell(shield, 0);
    EXPECT_FALSE(shield->isPendingCast);
    EXPECT_FALSE(m->TryActivateReactiveDefense());
    EXPECT_GE(shield->currentCharges, 0);
}

TEST_F(SpellCasting, WaitingCastsFireAtTheFirstCheckThatFindsTheirCondition) {
    SpellInstanceRef bolt = Owned("Boomerang");
    m->loadouts.SetActiveSlotForTests(0, bolt);
    m->CastEquippedSpell(0);
    EXPECT_TRUE(bolt->isPendingCast);
    Seconds(0.1f);
    m->CastEquippedSpell(0);  // tapping meanwhile does nothing more
    Seconds(0.1f);
    field.enemiesNear = true;  // found at the check at 0.5 s
    // At 0.4 s the enemies have been near for 0.2 s and the charge is still there: the condition
    // is looked at from time to time, not on each frame.
    Seconds(0.2f);
    EXPECT_EQ(bolt->currentCharges, 1);
    // Now at 0.55 s, just past the check that fires the cast.
    Seconds(0.15f);
    EXPECT_EQ(bolt->currentCharges, 0);
    EXPECT_FALSE(bolt->isPendingCast);

    // A healing spell waits for a hurt castle; a full reset cancels the wait.
    SpellInstanceRef potion = Owned("Thorns");
    potion->spell->waitForMissingHealth = true;
    m->loadouts.SetActiveSlotForTests(1, potion);
    m->CastEquippedSpell(1);
    EXPECT_TRUE(potion->isPendingCast);
    // Ends the wait before the castle is hurt and refills the charges, which is why the Boomerang
    // spent above is back at 1 below.
    m->ResetAllCooldowns();
    field.castleFull = false;
    Seconds(1);
    EXPECT_EQ(potion->currentCharges, 1) << "the wait ended without casting";
    EXPECT_EQ(bolt->currentCharges, 1);
}

TEST_F(SpellCasting, InfernalArrowsAndArrowHasteCutCooldowns) {
    SpellInstanceRef s = Owned("Boomerang");
    s->currentCooldown = 10;
    field.burnStacks = 40;
    ASSERT_TRUE(eternaltest::BeginModifierRun(EternalRunModifierId::InfernalArrows));
    Seconds(1);
    // One second of play takes 2.5 s off: the plain countdown's 1 s and 1.5 s more from the
    // burning enemies.
    EXPECT_NEAR(s->currentCooldown, 7.5f, 0.02f);
    eternaltest::EndModifierRun();

    s->currentCooldown = 10;
    // Just one spell is cooling, so the random pick has a single candidate and the result is
    // exact.
    m->TryReduceRandomSpellCooldown(100);
    EXPECT_NEAR(s->currentCooldown, 8, 1e-4f);
    s->currentCooldown = 0;
    m->TryReduceRandomSpellCooldown(100);  // nothing cooling: nothing happens
    EXPECT_EQ(s->currentCooldown, 0);
}

TEST_F(SpellCasting, PiercingEchoesMeteorsSirensAndCardsLaunchOnTheirBeat) {
    engine::GameObject::Create("Pools")->AddComponent<PoolManager>();  // the arrows, meteors and cards are pooled
    Recorded("Piercing Arrow");
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::PiercingArrowEcho), 2);  // worn
    m->SyncStats();
    const float start = engine::Time::time();
    m->PerformSpellCast(Owned("Piercing Arrow"));
    Seconds(0.5f);
    // The arrow itself and two echoes, 0.15 s apart.
    ASSERT_EQ(Launches::seen.size(), 3u);
    EXPECT_NEAR(Launches::seen[1].first - start, 0.15f, 0.025f);
    EXPECT_NEAR(Launches::seen[2].first - start, 0.30f, 0.025f);

    Launches::seen.clear();
    Recorded("Meteor");
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::MeteorOverload), 2);  // worn
    m->SyncStats();
    m->PerformSpellCast(Owned("Meteor", 15));
    Seconds(2.5f);
    // The base three and an overload of 2.
    ASSERT_EQ(Launches::seen.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(Launches::seen[i].second.speed, 11) << i;
        EXPECT_FLOAT_EQ(Launches::seen[i].second.bossDamageFactor, 1.15f) << i;
        if (i) {
            // The first launch has no predecessor. The bound is a minimum gap, since a launch can
            // happen only on a frame.
            EXPECT_GE(Launches::seen[i].first - Launches::seen[i - 1].first, 0.19f) << i;
        }
    }

    m->PerformSpellCast(Owned("Song of Sirens", 8));
    ASSERT_EQ(field.songs.size(), 1u);
    EXPECT_FLOAT_EQ(field.songs[0].snare, 3);  // 2 + the level-5 bonus
    EXPECT_FLOAT_EQ(field.songs[0].slowSeconds, 2);
    EXPECT_FLOAT_EQ(field.songs[0].multiplier, 0.8f);

    // A card volley stops when the field empties.
    Launches::seen.clear();
    Recorded("Card Barrage");
    m->PerformSpellCast(Owned("Card Barrage"));
    Seconds(0.3f);
    // Three cards are out after 0.3 s. With no target left the volley ends there, though each
    // launch still states the full total of 7.
    field.priority = nullptr;
    Seconds(1);
    ASSERT_EQ(Launches::seen.size(), 3u);
    EXPECT_EQ(Launches::seen[2].second.index, 2);
    EXPECT_EQ(Launches::seen[2].second.total, 7);
}

TEST_F(SpellCasting, PetStrikesUseTheOwnedLevelAndRefuseATargetTheyWouldNotTake) {
    Recorded("Lightning");
    engine::GameObject* far = engine::GameObject::Create("FarEnemy");
    far->transform().SetPosition({50, 0, 0});
    // The strict call finds its target 50 units from the archer and out of range, so it returns
    // false before anything launches.
    EXPECT_FALSE(m->TryCastExternalLightningAtTarget(&far->transform(), 3, true, 1));
    EXPECT_TRUE(Launches::seen.empty());

    // With no forced target and no strictness the strike goes to the priority enemy.
    EXPECT_TRUE(m->TryCastExternalLightningAtTarget(nullptr, 0, false, 1));
    ASSERT_EQ(Launches::seen.size(), 1u);
    EXPECT_EQ(Launches::seen[0].second.level, 1) << "a fallback of 0 counts as 1";
    Owned("Lightning", 7);
    EXPECT_TRUE(m->TryCastExternalLightningAtTarget(nullptr, 2, false, -1));
    ASSERT_EQ(Launches::seen.size(), 2u);
    // The owned level 7 wins over the fallback of 2.
    EXPECT_EQ(Launches::seen[1].second.level, 7);
    // A negative damage argument is launched as zero damage.
    EXPECT_TRUE(Launches::seen[1].second.damage.IsZero());
    EXPECT_FLOAT_EQ(m->GetExternalLightningBaseDamagePercent(2), 160);
}

TEST_F(SpellCasting, PetHoldersTakeTheRightmostOpenSlotsInEveryLoadout) {
    run.world = 21;  // slots 0-2 open
    // Holders are told apart by address; the values of these ints are never read.
    int first = 0, second = 0;
    // Both loadouts get spells in slots 1 and 2, so the check below also covers the one that isn't
    // active.
    for (int l = 0; l < 2; ++l) {
        m->SwitchLoadout(l);
        m->EquipSpell(Owned("Boomerang"), 1);
        m->EquipSpell(Owned("Thorns"), 2);
    }
    EXPECT_TRUE(m->AcquireExternalRightmostSlotLock(&first));
    EXPECT_TRUE(m->AcquireExternalRightmostSlotLock(&second));
    // Asking again as a holder succeeds without taking another slot, so slot 0 stays open.
    EXPECT_TRUE(m->AcquireExternalRightmostSlotLock(&second));
    EXPECT_TRUE(m->IsSlotExternallyLocked(2));
    EXPECT_TRUE(m->IsSlotExternallyLocked(1));
    EXPECT_FALSE(m->IsSlotExternallyLocked(0));
    // Taking a slot removes its spell from the stored loadouts, not just from the active one.
    for (const auto& loadout : m->loadouts.Stored()) {
        EXPECT_EQ(loadout[1], nullptr);
        EXPECT_EQ(loadout[2], nullptr);
    }
    m->CastEquippedSpell(2);  // a held slot never casts
    m->ReleaseExternalSlotLock(&first);
    // The remaining holder moves from slot 1 to the rightmost slot 2, and slot 1 opens again.
    EXPECT_TRUE(m->IsSlotExternallyLocked(2));
    EXPECT_FALSE(m->IsSlotExternallyLocked(1));

    m->ReleaseExternalSlotLock(&second);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_TRUE(m->AcquireExternalRightmostSlotLock(&first));
    // Slot 3 is open in the eternal save slot, so the same request lands one further to the right.
    EXPECT_TRUE(m->IsSlotExternallyLocked(3));
    // The held slot is taken off the four.
    EXPECT_EQ(m->GetEternalMaxActiveSpellSlots(), 3);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    // Outside the eternal save slot the hold doesn't lower this number.
    EXPECT_EQ(m->GetEternalMaxActiveSpellSlots(), 4);
}

}  // namespace
