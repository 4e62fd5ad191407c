// The eternal stats as the field reads them: ledger rows of their own kind.
#include "eternal/EternalStatsManager.h"

#include <gtest/gtest.h>

#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "src/app/save/SaveTestSupport.h"
#include "state/StatLedger.h"

namespace {

using K = SourceKind;

// The manager is fetched through the one ledger the whole game shares, so the row counts below are
// exact totals and hold just while a test adds no rows of another kind.
class EternalStats : public savetest::SaveTest {
protected:
    static const StatLedger& L() { return StatLedger::Game(); }
    static EternalStatsManager* Make(const char* name = "EternalStats") {
        return engine::GameObject::Create(name)->AddComponent<EternalStatsManager>();
    }
};

TEST_F(EternalStats, TheStatsTheGameReadsAreRowsThatFallSilentInTheEternalSlot) {
    EternalStatsManager* stats = Make();
    stats->SetStatValue("accuracy", 40);
    stats->SetStatValue("spell_cooldown_reduction", 0.25f);
    stats->SetStatValue("mimic_luck", 3);  // a stat only the screen shows: no row
    // Setting the same stat again replaces its row. Were it added instead, the sum would be 40 +
    // 45 = 85 and the row count 3.
    stats->SetStatValue("accuracy", 45);   // a new level restates its row
    EXPECT_FLOAT_EQ(L().Sum(Stat::Accuracy, K::EternalStats), 45);
    EXPECT_FLOAT_EQ(L().Sum(Stat::SpellCooldownReduction, K::EternalStats), 0.25f);
    EXPECT_FLOAT_EQ(stats->GetStatValue("mimic_luck"), 3);
    // Accuracy and cooldown reduction make the two rows. The third stat can still be read from the
    // manager but never reaches the ledger.
    EXPECT_EQ(L().RowCount(), 2u);

    const uint64_t before = L().Version();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_GT(L().Version(), before) << "readers derive again after a slot switch";
    EXPECT_FLOAT_EQ(L().Sum(Stat::Accuracy, K::EternalStats), 0);
    EXPECT_FLOAT_EQ(stats->GetStatValue("accuracy"), 0);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    // The switch hides the value without deleting it: 45 is back with no new SetStatValue call.
    EXPECT_FLOAT_EQ(L().Sum(Stat::Accuracy, K::EternalStats), 45);

    stats->ClearStatValues();
    EXPECT_EQ(L().RowCount(), 0u);
}

TEST_F(EternalStats, TheKindIsUpWhileItsManagerLivesAndItsRowsLeaveWithIt) {
    EXPECT_FALSE(L().IsSourceUp(K::EternalStats));
    EternalStatsManager* stats = Make();
    stats->SetStatValue("soul_bloom", 0.5f);
    EXPECT_TRUE(L().IsSourceUp(K::EternalStats));

    // A second manager destroys itself and grants nothing on its way out.
    EternalStatsManager* second = Make("Second");
    // A value different from the first manager's shows whose row counts: 0.9 would mean it was
    // replaced, 1.4 that both were added.
    second->SetStatValue("soul_bloom", 0.9f);
    Frame();
    EXPECT_FLOAT_EQ(L().Sum(Stat::SoulBloom, K::EternalStats), 0.5f);
    // The second manager's end must not take the kind down, because the first one still owns it.
    EXPECT_TRUE(L().IsSourceUp(K::EternalStats));

    engine::Destroy(stats->gameObject());
    Frame();
    EXPECT_FALSE(L().IsSourceUp(K::EternalStats));
    EXPECT_EQ(L().RowCount(), 0u);
}

}  // namespace
