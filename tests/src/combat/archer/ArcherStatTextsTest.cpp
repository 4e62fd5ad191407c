/*
 * Checks the text an archer writes into five stat labels: the current totals, and the coloured
 * increase that fades behind them. The fixture creates the labels but leaves them unbound, so a
 * test decides when Bind hands them over. Stat pushes go through the static ArcherStats and show
 * after SyncStats, while ShowUpgradeDelta rewrites its label at once and Frames moves the fade on.
 */
#include <gtest/gtest.h>

#include "state/ArcherStats.h"

#include <string>

#include "engine/core/Time.h"
#include "engine/ui/Label.h"
#include "src/combat/CombatTestField.h"

namespace {

class ArcherStatTexts : public vtest::CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        for (auto*& l : labels) l = engine::GameObject::Create("Label")->AddComponent<engine::Label>();
    }
    void Bind() { archer->SetUpgradeStatTexts(labels[0], labels[1], labels[2], labels[3], labels[4]); }
    std::string Text(int i) const { return labels[i]->text(); }
    engine::Label* labels[5] = {};
};

TEST_F(ArcherStatTexts, NothingIsWrittenBeforeBindingThenEveryLabelIs) {
    ArcherStats::IncreaseFireRate(0.25f);
    archer->SyncStats();
    EXPECT_EQ(Text(1), "");
    Bind();
    EXPECT_EQ(Text(0), "1.00");
    EXPECT_EQ(Text(1), "1.25");
    EXPECT_EQ(Text(2), "0.000%");
    EXPECT_EQ(Text(3), "x1.200");
    EXPECT_EQ(Text(4), "3.000");
    // Pushes rewrite at once; an unbound label is simply skipped.
    archer->SetUpgradeStatTexts(labels[0], nullptr, labels[2], nullptr, nullptr);
    ArcherStats::IncreaseCriticalChance(0.125f);
    archer->SyncStats();
    EXPECT_EQ(Text(2), "12.500%");
}

TEST_F(ArcherStatTexts, AnIncreaseFadesOnRealTimeAndIsThenGone) {
    Bind();
    engine::Time::SetTimeScale(0);  // paused: the fade still runs
    ArcherStats::IncreaseFireRate(0.1f);
    archer->SyncStats();
    archer->ShowUpgradeDelta(UpgradeType::AttackSpeed, 0.1f);
    EXPECT_EQ(Text(1), "1.10 <color=#77F58BFF><size=80%>+0.1</size></color>");
    // Alpha falls from FF to 80, about half, at 0.425 s, which fits a linear fade of 0.85 s. The
    // next 26 frames bring the total to 0.867 s, just past the end, so the markup must be gone.
    Frames(25, 0.017f);  // 0.425 s
    EXPECT_NE(Text(1).find("<color=#77F58B80>"), std::string::npos) << Text(1);
    Frames(26, 0.017f);
    EXPECT_EQ(Text(1), "1.10");
    // An idle increase is a delta of 0 with an end time of -1, and the end of the fade must
    // restore both.
    EXPECT_FLOAT_EQ(archer->attackSpeedUpgradeDelta, 0);
    EXPECT_FLOAT_EQ(archer->attackSpeedUpgradeDeltaUntil, -1);
    // The time scale is static, so the pause is undone here.
    engine::Time::SetTimeScale(1);
}

TEST_F(ArcherStatTexts, EachLabelShowsItsOwnKindOfIncrease) {
    Bind();
    archer->ShowUpgradeDelta(UpgradeType::Attack, engine::BigDouble(1500));
    archer->ShowUpgradeDelta(UpgradeType::CriticalChance, 0.0001f);
    archer->ShowUpgradeDelta(UpgradeType::CriticalDamage, 0.05f);
    archer->ShowUpgradeDelta(UpgradeType::ArcherRange, 0.25f);
    EXPECT_EQ(Text(0), "1.00 <color=#77F58BFF><size=80%>+1.500K</size></color>");
    EXPECT_EQ(Text(2), "0.000% <color=#77F58BFF><size=80%>+1E-4%</size></color>");
    EXPECT_EQ(Text(3), "x1.200 <color=#77F58BFF><size=80%>+0.05</size></color>");
    EXPECT_EQ(Text(4), "3.000 <color=#77F58BFF><size=80%>+0.25</size></color>");
}

TEST_F(ArcherStatTexts, IgnoredIncreasesChangeNothing) {
    Bind();
    archer->ShowUpgradeDelta(UpgradeType::Attack, engine::BigDouble(0));
    archer->ShowUpgradeDelta(UpgradeType::AttackSpeed, engine::BigDouble(5));  // big-number form: attack only
    archer->ShowUpgradeDelta(UpgradeType::AttackSpeed, -0.5f);
    // Attack is in this list because its increase is taken only as a BigDouble; the float form
    // must ignore it, as it ignores the three types without a label.
    for (UpgradeType t : {UpgradeType::Health, UpgradeType::HealthRegen, UpgradeType::GoldReward, UpgradeType::Attack})
        archer->ShowUpgradeDelta(t, 1.0f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Text(i).find("<color"), std::string::npos) << i;
    EXPECT_FLOAT_EQ(archer->damageUpgradeDeltaUntil, -1);
    EXPECT_FLOAT_EQ(archer->attackSpeedUpgradeDeltaUntil, -1);
}

TEST_F(ArcherStatTexts, ASecondIncreaseReplacesAndRestartsTheFade) {
    Bind();
    archer->ShowUpgradeDelta(UpgradeType::ArcherRange, 0.25f);
    Frames(30, 0.02f);  // 0.6 s in
    archer->ShowUpgradeDelta(UpgradeType::ArcherRange, 0.5f);
    EXPECT_EQ(Text(4), "3.000 <color=#77F58BFF><size=80%>+0.5</size></color>");
    // Counted from the first increase this is 1.0 s, when the text would already be gone, so
    // seeing it proves the restart. The last 25 frames reach 0.9 s after the second one.
    Frames(20, 0.02f);  // 0.4 s after the second: still showing
    EXPECT_NE(Text(4).find("+0.5"), std::string::npos);
    Frames(25, 0.02f);
    EXPECT_EQ(Text(4), "3.000");
}

}  // namespace
