// The passives' contract on the pets' floor: which activations a slot runs by stars and
// stacks, the diff on re-sync, cooldown scaling and texts, the damage-taken registry, the
// passive damage, and the stat modifier's ledger rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/data/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/Application.h"
#include "pets/PetCatalog.h"
#include "pets/passives/PetPassiveClasses.h"
#include "pets/passives/PetPassiveContext.h"
#include "pets/passives/PetPassiveRuntime.h"
#include "pets/passives/PetStatModifierPassive.h"
#include "spells/SpellManagerBody.h"
#include "src/pets/PetsTestSupport.h"

namespace {

// Writes every switch-on and switch-off it hears: "+name tier stack/count".
class Recorder : public PetPassiveBehaviourSO {
public:
    // The recorder borrows the list and never owns it, so the list must outlive the recorder. In
    // the fixture below, `log` is declared before the recorders for that reason, since members are
    // destroyed in reverse order.
    explicit Recorder(std::vector<std::string>* out, std::string n) : log(out) { name = std::move(n); }
    void OnEquip(const PetPassiveContext& c) override { log->push_back("+" + Line(c)); }
    void OnUnequip(const PetPassiveContext& c) override { log->push_back("-" + Line(c)); }
    // The tier is written as its enum number, so "A 2 0/1" reads as recorder A, three-star tier
    // (2), stack index 0 of 1 stack. Stack indexes start at zero while the count does not, which
    // makes the second of two stacks "1/2".
    std::string Line(const PetPassiveContext& c) const {
        return name + " " + std::to_string(static_cast<int>(c.tier)) + " " + std::to_string(c.stackIndex) + "/" +
               std::to_string(c.stackCount);
    }
    std::vector<std::string>* log;
};

// Puts one recorder in each passive list of a single pet, so a log line tells by its letter which
// list it came from: A for three stars, B for five. Both write to the same log, which also makes
// the order between the lists visible.
class PetPassives : public pettest::PetsTest {
protected:
    void SetUp() override {
        PetsTest::SetUp();
        three = std::make_shared<Recorder>(&log, "A");
        five = std::make_shared<Recorder>(&log, "B");
        Pet("Ember Kit")->threeStarPassives = {three};
        Pet("Ember Kit")->fiveStarPassives = {five};
        manager = MakeManager();
        copy = Summon(manager, "Ember Kit");
    }
    // Writes the stars before equipping, because the equip decides by them which lists run. An
    // ASSERT in a helper ends the helper and not the test, so a failed equip shows up here first
    // and then again in the expectations that follow.
    void EquipAt(int stars) {
        copy->starLevel = stars;
        ASSERT_TRUE(manager->TryEquipPet(0, copy));
    }
    std::vector<std::string> log;
    std::shared_ptr<Recorder> three, five;
    PetManagerBody* manager = nullptr;
    PetInstanceRef copy;
};

TEST_F(PetPassives, StarsDecideWhichListsRunThreeStarFirst) {
    struct Case {
        int stars;
        std::vector<std::string> on;
    };
    // Three and four stars give the same result, so the five-star list is tied to its own
    // threshold and not to anything above three. Each turn ends with slot 0 empty, so the next
    // equip starts from nothing and logs every activation afresh.
    for (const Case& c : {Case{2, {}}, Case{3, {"+A 2 0/1"}}, Case{4, {"+A 2 0/1"}}, Case{5, {"+A 2 0/1", "+B 3 0/1"}}}) {
        log.clear();
        EquipAt(c.stars);
        EXPECT_EQ(log, c.on) << c.stars << " stars";
        // Emptied again so that the size checked below counts the switch-offs alone. With five
        // stars there must be two of them, one for A and one for B.
        log.clear();
        ASSERT_TRUE(manager->TryUnequipPet(0));
        EXPECT_EQ(log.size(), c.on.size()) << "every activation ends with the unequip";
    }
}

TEST_F(PetPassives, AnEntryOfTwoStacksRunsTwiceAndTheSyncIsADiff) {
    // Four stars run the three-star list alone, which leaves the step to five stars free to be
    // tested further down.
    EquipAt(4);
    ASSERT_TRUE(copy->threeStarPassives && copy->threeStarPassives->size() == 1u);
    (*copy->threeStarPassives)[0].stacks = 2;
    log.clear();
    // Going from one stack to two starts the missing stack 1 and leaves stack 0 untouched. A sync
    // that stopped and restarted everything would log a "-A" line and two "+A" lines here.
    manager->RefreshEquippedPetStats(copy);
    EXPECT_EQ(log, (std::vector<std::string>{"+A 2 1/2"})) << "stack 0 keeps running with its first context";
    log.clear();
    manager->RefreshEquippedPetStats(copy);
    EXPECT_TRUE(log.empty()) << "an unchanged slot calls nothing";
    copy->starLevel = 5;
    manager->RefreshEquippedPetStats(copy);
    EXPECT_EQ(log, (std::vector<std::string>{"+B 3 0/1"})) << "four to five stars: only the five-star entries";
    log.clear();
    manager->TryUnequipPet(0);
    // Three activations are open by now: two stacks of A and one of B. A stack added by a refresh
    // must therefore be ended by the unequip just like one started by the equip.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(PetPassives, CooldownsScaleWithThePetsPassiveCooldownStat) {
    // Without a manager there are no pet stats to read, so the multiplier falls back to 1. The
    // stack count is passed as 0 and comes out as 1, so a passive that multiplies or divides by it
    // never sees zero from this call.
    const PetPassiveContext noManager({}, Pet("Ember Kit"), -1, nullptr, nullptr, PetPassiveTier::ThreeStar, 0, 0);
    EXPECT_EQ(noManager.stackCount, 1);
    EXPECT_FLOAT_EQ(PetPassiveBehaviourSO::GetPassiveCooldownMultiplier(noManager), 1.0f);
    const PetPassiveContext ctx(manager->gameObject(), Pet("Ember Kit"), 0, nullptr, manager, PetPassiveTier::ThreeStar, 0, 1);
    struct Case {
        double reduction;
        float multiplier;
    };
    // The multiplier is one minus the reduction, held between 0.6 and 1. A reduction of 0.55 would
    // give 0.45 and is raised to 0.6, while -0.3 would give 1.3 and is lowered to 1, so a negative
    // stat cannot lengthen a cooldown.
    for (const Case& c : {Case{0.55, 0.6f}, Case{-0.3, 1.0f}, Case{0.25, 0.75f}, Case{0.2, 0.8f}}) {
        manager->push.FakeStatedForTests(Pet("Ember Kit"), {.PassiveCooldown = c.reduction});
        EXPECT_FLOAT_EQ(PetPassiveBehaviourSO::GetPassiveCooldownMultiplier(ctx), c.multiplier) << c.reduction;
    }
    // 18 seconds times 0.75 is 13.5. The next case, 15 times 0.8, is exactly 12 and is printed
    // without a trailing ".0".
    manager->push.FakeStatedForTests(Pet("Ember Kit"), {.PassiveCooldown = 0.25});
    EXPECT_EQ(PetPassiveBehaviourSO::FormatHighlightedPassiveCooldownSeconds(ctx, 18, 0.1f), "<color=#66FF66>13.5s</color>");
    manager->push.FakeStatedForTests(Pet("Ember Kit"), {.PassiveCooldown = 0.2});
    EXPECT_EQ(PetPassiveBehaviourSO::FormatHighlightedPassiveCooldownSeconds(ctx, 15, 0.1f), "<color=#66FF66>12s</color>");
    manager->push.FakeStatedForTests(Pet("Ember Kit"), {.PassiveCooldown = 0.4});
    EXPECT_FLOAT_EQ(PetPassiveBehaviourSO::GetAdjustedPassiveCooldownSeconds(ctx, 1, 0.05f), 0.6f);
    // The last argument is 5, yet the result stays 0: a passive without a base cooldown is not
    // given one by that argument.
    EXPECT_FLOAT_EQ(PetPassiveBehaviourSO::GetAdjustedPassiveCooldownSeconds(ctx, 0, 5), 0.0f) << "no base, no cooldown";
    EXPECT_EQ(PetPassiveBehaviourSO::FormatPassiveCooldownSentence(ctx, 0, 0.1f), "Cooldown: <color=#66FF66>0s</color>.");
}

TEST_F(PetPassives, ABlankDisplayNameShowsTheAssetsName) {
    PetPassiveBehaviourSO p;
    p.name = "StormHawkMark";
    // Spaces alone count as blank, so testing the display name for an empty string would not be
    // enough.
    p.displayName = "  ";
    EXPECT_EQ(p.DisplayName(), "StormHawkMark");
}

// --- the damage-taken registry -------------------------------------------------------------

TEST(PetPassiveRuntime, MultipliersOfSourcesMultiplyAndLeaveBySource) {
    // The registry is static and outlives a test, so it is emptied before the first check and
    // again at the end. Entries left behind would change the multipliers and the enemy counts seen
    // by later tests.
    PetPassiveRuntime::ClearAll();
    int e1 = 0, e2 = 0, e3 = 0, a = 0, b = 0;
    // The addresses of plain ints serve as enemy keys, with no EnemyMovement behind them. The
    // registry calls used here must therefore compare the pointers and never dereference them.
    auto* one = reinterpret_cast<const EnemyMovement*>(&e1);
    auto* two = reinterpret_cast<const EnemyMovement*>(&e2);
    auto* three = reinterpret_cast<const EnemyMovement*>(&e3);
    EXPECT_FLOAT_EQ(PetPassiveRuntime::GetDamageMultiplier(one), 1.0f);
    PetPassiveRuntime::RegisterDamageMultiplier(one, &a, 1.1f);
    // Registering the same source again replaces its value. If the entries piled up, the result
    // would be 1.1 times 1.3, or 1.43.
    PetPassiveRuntime::RegisterDamageMultiplier(one, &a, 1.3f);
    EXPECT_FLOAT_EQ(PetPassiveRuntime::GetDamageMultiplier(one), 1.3f) << "a source has one entry";
    PetPassiveRuntime::RegisterDamageMultiplier(one, &a, 1.1f);
    const PetPassiveRuntimeHandle hb = PetPassiveRuntime::RegisterDamageMultiplier(one, &b, 1.1f);
    // Two different sources multiply: 1.1 times 1.1 is 1.21, where adding the bonuses would give
    // 1.2.
    EXPECT_FLOAT_EQ(PetPassiveRuntime::GetDamageMultiplier(one), 1.21f);
    PetPassiveRuntime::RemoveDamageMultiplier(one, &a);
    EXPECT_FLOAT_EQ(PetPassiveRuntime::GetDamageMultiplier(one), 1.1f);
    EXPECT_TRUE(hb.IsValid());
    // A handle names a registration, so releasing a copy ends the same entry that `hb` refers to.
    // Source `a` was removed just before, which leaves this enemy with no entries at all.
    PetPassiveRuntimeHandle copy = hb;
    copy.Release();
    EXPECT_FLOAT_EQ(PetPassiveRuntime::GetDamageMultiplier(one), 1.0f);
    EXPECT_EQ(PetPassiveRuntime::EnemyCount(), 0) << "an emptied enemy is dropped";

    PetPassiveRuntime::RegisterDamageMultiplier(two, &a, -0.5f);
    EXPECT_FLOAT_EQ(PetPassiveRuntime::GetDamageMultiplier(two), 0.0f) << "floored: every hit is dropped";

    PetPassiveRuntime::RegisterDamageMultiplier(one, &a, 2);
    PetPassiveRuntime::RegisterDamageMultiplier(three, &a, 2);
    PetPassiveRuntime::RegisterDamageMultiplier(three, &b, 1.5f);
    // Source `a` sits on all three enemies at this point, including the -0.5 on `two`. Removing it
    // empties `one` and `two`, and `three` stays with the 1.5 from `b`.
    PetPassiveRuntime::RemoveSourceFromAll(&a);
    EXPECT_EQ(PetPassiveRuntime::EnemyCount(), 1);
    EXPECT_FLOAT_EQ(PetPassiveRuntime::GetDamageMultiplier(three), 1.5f);

    // A cleared enemy's handle stays dead even when a new life registers at the same address.
    const PetPassiveRuntimeHandle old = PetPassiveRuntime::RegisterDamageMultiplier(one, &b, 3);
    PetPassiveRuntime::ClearEnemy(one);
    // The same enemy and the same source as the cleared entry, so a handle that compared those two
    // alone would look valid again. It has to tell one registration from a later one.
    PetPassiveRuntime::RegisterDamageMultiplier(one, &b, 4);
    EXPECT_FALSE(old.IsValid());
    PetPassiveRuntimeHandle stale = old;
    // Releasing a dead handle must do nothing. If it removed by enemy and source, it would take
    // away the new multiplier of 4.
    stale.Release();
    EXPECT_FLOAT_EQ(PetPassiveRuntime::GetDamageMultiplier(one), 4.0f);
    PetPassiveRuntime::ClearAll();
}

// --- passive damage ------------------------------------------------------------------------

TEST_F(PetPassives, PassiveDamageGrowsWithSpellDamageBondAndArmourPenetration) {
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    manager->links.SetSpells(spells);
    copy->bondLevel = 20;
    const PetPassiveContext ctx(manager->gameObject(), copy->pet, 0, copy, manager, PetPassiveTier::ThreeStar, 0, 1);
    StatLedger::Game().Set(Stat::SpellDamage, {SourceKind::SoulCards, 7}, 50);
    // Spell damage 50 and bond level 20 together raise the base of 100 percent to 180. The next
    // line applies that to 1000, and 180 percent of 1000 is 1800.
    EXPECT_NEAR(manager->GetEffectivePetPassiveDamagePercent(ctx, 100), 180.0f, 1e-3);
    EXPECT_NEAR(manager->CalculatePetPassiveDamage(ctx, 100, 1000).ToDouble(), 1800.0, 1e-2);
    // Armour penetration is a further factor on the finished damage: 1800 times 1.25 is 2250. It
    // comes after the percentage check because that check covers spell damage and bond alone.
    StatLedger::Game().Set(Stat::SpellArmorPen, {SourceKind::SoulCards, 7}, 25);
    EXPECT_NEAR(manager->CalculatePetPassiveDamage(ctx, 100, 1000).ToDouble(), 1800.0 * 1.25, 1e-2);
    EXPECT_EQ(manager->CalculatePetPassiveDamage(ctx, 0, 1000).ToDouble(), 0.0);
    // A negative percentage gives zero damage and not a negative amount, which would otherwise
    // heal whatever it is applied to.
    EXPECT_EQ(manager->CalculatePetPassiveDamage(ctx, -5, 1000).ToDouble(), 0.0);
}

// --- the stat modifier -----------------------------------------------------------------------

class StatModifier : public PetPassives {
protected:
    std::shared_ptr<PetStatModifierPassiveSO> Make(std::vector<PetStatModifierPassiveSO::StatModifier> mods) {
        auto p = std::make_shared<PetStatModifierPassiveSO>();
        p->name = "Mod";
        p->modifiers = std::move(mods);
        return p;
    }
    // Each call builds a new context, so an unequip must find its equip by what the context holds,
    // such as the stack index, and not by the object's address. The stack count is fixed at 2,
    // which makes indexes 0 and 1 both valid.
    PetPassiveContext Ctx(int stack = 0) const {
        return PetPassiveContext(manager->gameObject(), copy->pet, 0, copy, manager, PetPassiveTier::ThreeStar, stack, 2);
    }
    static float Rows(Stat s) { return StatLedger::Game().Sum(s, SourceKind::PetPassives); }
    // Counts rows instead of adding up values, since a leftover row holding zero would not show in
    // a sum. The comparison adds 1 for each row that belongs to pet passives and 0 for rows of
    // other sources.
    static int RowCount() {
        int n = 0;
        for (int s = 0; s < static_cast<int>(Stat::Count); ++s)
            StatLedger::Game().ForEachRow(static_cast<Stat>(s), [&](SourceId id, uint16_t, float) {
                n += id.kind == SourceKind::PetPassives;
            });
        return n;
    }
};

TEST_F(StatModifier, WholeStatsRoundHalfToEven) {
    using T = StatType;
    struct Case {
        std::vector<PetStatModifierPassiveSO::StatModifier> mods;
        float attack;
    };
    // 2.5 goes down to 2 and 3.5 up to 4, each to the even neighbour. In the last case each 0.5 is
    // rounded to 0 before the two are added; adding first would give 1.
    for (const Case& c : {Case{{{T::Attack, 2.5f}}, 2}, Case{{{T::Attack, 3.5f}}, 4}, Case{{{T::Attack, 0.5f}, {T::Attack, 0.5f}}, 0}}) {
        auto p = Make(c.mods);
        p->OnEquip(Ctx());
        EXPECT_FLOAT_EQ(Rows(Stat::AttackFlat), c.attack);
        p->OnUnequip(Ctx());
        EXPECT_EQ(RowCount(), 0);
    }
}

TEST_F(StatModifier, ALoneFlatHealthGrantsOnlyTheCastleAndUnequipTakesExactlyItBack) {
    auto p = Make({{StatType::FlatHP, 100}});
    p->OnEquip(Ctx());
    p->OnEquip(Ctx());  // repeated: nothing more
    EXPECT_DOUBLE_EQ(StatLedger::Game().SumBig(Stat::HealthFlat, SourceKind::PetPassives).ToDouble(), 100.0);
    EXPECT_EQ(RowCount(), 1) << "no archer and no spell rows";
    p->OnEquip(Ctx(1));  // the second stack is its own activation
    EXPECT_DOUBLE_EQ(StatLedger::Game().SumBig(Stat::HealthFlat, SourceKind::PetPassives).ToDouble(), 200.0);
    p->OnUnequip(Ctx(1));
    // The second unequip of stack 1 finds nothing left to take back, so the total stays at the 100
    // of stack 0 and does not fall to zero.
    p->OnUnequip(Ctx(1));
    EXPECT_DOUBLE_EQ(StatLedger::Game().SumBig(Stat::HealthFlat, SourceKind::PetPassives).ToDouble(), 100.0);
    p->OnUnequip(Ctx());
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(StatModifier, UnsupportedTypesWarnOnBothWaysAndPetDamageIsSilent) {
    // The capture has to exist before the first equip. One warning is expected from the equip and
    // one from the unequip, which gives the count of 2.
    engine::LogCapture logs;
    auto p = Make({{StatType::PassiveCooldown, 0.2f}, {StatType::PetDamage, 5}, {StatType::CritChance, 3}});
    p->OnEquip(Ctx());
    // Critical chance is written in percent on the modifier and stored as a fraction in the
    // ledger, so 3 becomes 0.03.
    EXPECT_FLOAT_EQ(Rows(Stat::CritChance), 0.03f) << "the rest still applies";
    p->OnUnequip(Ctx());
    EXPECT_EQ(logs.Count("[PetStatModifierPassiveSO] Stat type 'PassiveCooldown' is not supported."), 2);
    EXPECT_FALSE(logs.Contains("PetDamage"));
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(StatModifier, TheCatalogueBuildsItFromItsRecord) {
    const MyGame::DataFile rec = MyGame::DataFile::FromText(
        "petPassives.json", R"({"modifiers":[{"statType":"FlatHP","value":150},{"statType":"Nonsense","value":1}]})");
    engine::LogCapture logs;
    PetPassiveRef made = PetPassiveClasses::Create(PetStatModifierPassiveSO::Class, rec);
    auto* p = dynamic_cast<PetStatModifierPassiveSO*>(made.get());
    ASSERT_NE(p, nullptr);
    // The entry with the unknown stat type is dropped with a warning and does not spoil the
    // record, so one of the two modifiers remains.
    ASSERT_EQ(p->modifiers.size(), 1u);
    EXPECT_EQ(p->modifiers[0].statType, StatType::FlatHP);
    EXPECT_TRUE(logs.Contains("Nonsense"));
    // An unknown class name gives a null result, which a caller has to check before using it.
    EXPECT_EQ(PetPassiveClasses::Create("NoSuchPassive", rec), nullptr);
}

}  // namespace

namespace {

TEST(PetPassiveCatalogue, TheShippedFilesReadCleanAndThePetsListTheirPassives) {
    const std::string before = engine::Application::contentPath();
    engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
    int warnings = 0;
    // The listener holds `warnings` by reference, so it must be removed before that variable goes
    // out of scope. It is added ahead of both file reads so that warnings from either one are
    // counted.
    const int id = engine::Log::AddListener([&](engine::LogLevel level, std::string_view) {
        warnings += level != engine::LogLevel::Info;
    });
    const MyGame::DataFile passives{std::string(PetCatalog::PassivesFileName)};
    const PetCatalog::Catalogue c = PetCatalog::Read(MyGame::DataFile(std::string(PetCatalog::FileName)), &passives);
    engine::Log::RemoveListener(id);
    // The content path is shared by the whole process. It is put back before the first ASSERT
    // below, because a failing ASSERT leaves the test at once and would skip the restore.
    engine::Application::SetContentPath(before);
    EXPECT_EQ(warnings, 0);
    // Returns a null reference when no pet has the name, so the loop below asserts on it before
    // looking at the lists.
    auto pet = [&](const char* n) {
        for (const PetRef& p : c.pets)
            if (p->petName == n) return p;
        return PetRef();
    };
    struct Case {
        const char* pet;
        const char* threeStarClass;
    };
    for (const Case& k : {Case{"Storm Hawk", "HawkMarkPassiveSO"}, Case{"Frost Wisp", "WispShieldPassiveSO"},
                          Case{"Moss Turtle", "PetStatModifierPassiveSO"}, Case{"Stone Hound", "PetStatModifierPassiveSO"}}) {
        const PetRef p = pet(k.pet);
        ASSERT_TRUE(p && !p->threeStarPassives.empty()) << k.pet;
        EXPECT_EQ(p->threeStarPassives[0]->ClassName(), k.threeStarClass) << k.pet;
    }
    // The loop has already asserted that both pets used here were found, so the lookups can be
    // dereferenced.
    EXPECT_FALSE(pet("Moss Turtle")->fiveStarPassives.empty());
    EXPECT_EQ(pet("Storm Hawk")->worldSpawn->prefab, "StormHawkFigure");
}

}  // namespace
