// The stats page's report: its sections, the lines that come and go, and the snapshot rule.
#include "armory/TotalStatsPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "app/format/NumberFormatter.h"
#include "armory/PlayerStats.h"
#include "cards/SoulArmoryManagerBody.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiTestDriver.h"
#include "progression/UpgradeManager.h"
#include "src/economy/EconomyTestSupport.h"

namespace {

// Acts both as a component the panel can point to and as the source of the numbers, so a test sets
// the snapshot and skips the real combat code. PlayerStatsTest.cpp has an unrelated type of the
// same name; the unnamed namespaces keep them apart.
class FakeArcher : public engine::Behaviour<FakeArcher>, public ArcherStatReport {
public:
    ArcherStatSnapshot snapshot;
    mutable int asked = 0;
    mutable bool askedWithBuffs = false;
    ArcherStatSnapshot GetStatSnapshot(bool includeTemporaryBuffs) const override {
        ++asked;
        // Stays true once any request has asked for temporary buffs, so one check at the end
        // covers all requests of a report. The fields are mutable because the interface's method
        // is const.
        askedWithBuffs = askedWithBuffs || includeTemporaryBuffs;
        return snapshot;
    }
};
class FakeCastle : public engine::Behaviour<FakeCastle>, public CastleStatReport {
public:
    LifeStatSnapshot snapshot;
    LifeStatSnapshot GetStatSnapshot(bool) const override { return snapshot; }
};

size_t Find(const std::string& text, const std::string& what) { return text.find(what); }
bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
// Repeats the exact markup of a section title, divider and line ends included, so a change in the
// panel's layout shows up in the tests.
std::string Header(const std::string& title) {
    return "<size=115%><b><color=#FFD166>" + title + "</color></b></size>\n<color=#93A1AF>" +
           TotalStatsPanel::Divider + "</color>\n";
}
// Each indent step is two spaces. Has looks for a substring, so a line built with indent 0 also
// matches a deeper one, while indent 1 needs at least two spaces in front. The closing tag after
// the value makes the value match to its end: "1.50 /s" does not match "1.50 /s (no buffs)".
std::string Line(int indent, const std::string& label, const std::string& value) {
    return std::string(static_cast<size_t>(2 * indent), ' ') + "• <color=#DDE2E5>" + label + "</color>: <b>" + value +
           "</b>\n";
}

class TotalStatsReport : public economytest::EconomyTest {
protected:
    // The panel starts with no sources assigned; each test adds those whose sections it wants to
    // see.
    TotalStatsPanel* MakePanel() {
        auto* holder = engine::GameObject::Create("TotalStats");
        return holder->AddComponent<TotalStatsPanel>();
    }
    // Puts both fakes on one object and hands them to the panel. The panel keeps pointers, so
    // later changes to a snapshot show up in the next report without assigning anything again.
    void AddField(TotalStatsPanel* panel) {
        auto* field = engine::GameObject::Create("Field");
        archer = field->AddComponent<FakeArcher>();
        castle = field->AddComponent<FakeCastle>();
        archer->snapshot.FinalDamage = 1234;
        archer->snapshot.FinalFireRate = 1.5f;
        archer->snapshot.TotalCriticalChance = 0.25f;
        archer->snapshot.BowMultiplier = 2;
        archer->snapshot.SkillTreeDamageMultiplier = 0;  // raised to 0.0001 in the product
        castle->snapshot.MaxHealthWithoutBuffs = 500;
        castle->snapshot.TotalArmor = 42;
        panel->archer = archer;
        panel->lifeManager = castle;
    }
    FakeArcher* archer = nullptr;
    FakeCastle* castle = nullptr;
};

TEST_F(TotalStatsReport, WithNoSourcesOnlyTheEmptyLinesAndTheEconomyHeaderRemain) {
    TotalStatsPanel* panel = MakePanel();
    const std::string text = panel->BuildReport();
    // Overview, offensive, defensive, equipment, cards, upgrades, tree and eternal are all
    // left out; the empty line after each stays.
    EXPECT_EQ(text, std::string(8, '\n') + Header("Economy"));
}

TEST_F(TotalStatsReport, SectionsComeInOrderWithTheirExactLines) {
    TotalStatsPanel* panel = MakePanel();
    AddField(panel);
    panel->upgradeManager = engine::GameObject::Create("Upgrades")->AddComponent<UpgradeManager>();
    panel->upgradeManager->upgrades = UpgradeManager::DefaultUpgrades();
    // StartUp is not called, so no item is equipped and the equipment section has to print its two
    // "none equipped" lines.
    panel->playerStats = engine::GameObject::Create("PlayerStats")->AddComponent<PlayerStats>();
    const std::string text = panel->BuildReport();

    // Searching backwards from position 0 can only match at the very start, so this asks that the
    // report begins with the overview.
    EXPECT_EQ(text.rfind(Header("Overview"), 0), 0u) << text.substr(0, 200);
    size_t at = 0;
    for (const char* title : {"Overview", "Offensive", "Defensive", "Equipment", "Upgrade Levels", "Economy"}) {
        const size_t next = Find(text, Header(title));
        ASSERT_NE(next, std::string::npos) << title;
        // Each title must be found no earlier than the one before it, which fixes the order
        // without depending on the lines in between.
        EXPECT_GE(next, at) << title;
        at = next;
    }
    EXPECT_FALSE(Has(text, Header("Card Bonuses")));  // no soul armory
    EXPECT_TRUE(Has(text, Line(0, "Attack damage", NumberFormatter::FormatStat(engine::BigDouble(1234.0), 1))));
    // 2 × 0.0001 (the zero skill-tree multiplier raised) × the others at 1.
    EXPECT_TRUE(Has(text, Line(0, "Final dmg mult", "x0.00")));
    EXPECT_TRUE(Has(text, Line(0, "Attack speed", "1.50 /s")));
    // Either way of writing the percentage is accepted, so the test does not depend on how many
    // decimals the formatter keeps.
    EXPECT_TRUE(Has(text, Line(0, "Crit chance", "25%")) || Has(text, Line(0, "Crit chance", "25.00%"))) << text;
    EXPECT_TRUE(Has(text, Line(0, "Armor", "42")));
    EXPECT_TRUE(Has(text, Line(0, "Attack speed", "1.50 /s (no buffs)")));
    EXPECT_TRUE(Has(text, Line(0, "Gold Reward", "0")));
    EXPECT_TRUE(Has(text, Line(0, "Attack", "0")));
    EXPECT_TRUE(Has(text, "<color=#93A1AF>• Bow: none equipped</color>\n"));
    EXPECT_TRUE(Has(text, "<color=#93A1AF>• Armor: none equipped</color>\n"));
    EXPECT_FALSE(Has(text, "Flask (stored)"));
    EXPECT_FALSE(Has(text, "With potion"));
    EXPECT_FALSE(archer->askedWithBuffs);  // the report shows the build without temporary buffs
}

// The first report has nothing extra to tell: the applied flask equals the stored one, the
// reduction is 0.2 with and without potion, and the split chance is 0. The second makes each pair
// differ, so the extra lines must appear.
TEST_F(TotalStatsReport, LinesThatComeAndGoWithTheirValues) {
    TotalStatsPanel* panel = MakePanel();
    AddField(panel);
    archer->snapshot.StoredFlaskMultiplier = 1.5f;
    archer->snapshot.AppliedFlaskMultiplier = 1.5f;
    castle->snapshot.TotalDamageReductionWithoutPotion = 0.2f;
    castle->snapshot.TotalDamageReductionWithPotion = 0.2f;
    std::string text = panel->BuildReport();
    EXPECT_FALSE(Has(text, "Flask (stored)"));
    // The search is case-sensitive, so the capital P means the potion's own line and not "With
    // potion".
    EXPECT_FALSE(Has(text, "Potion"));
    EXPECT_FALSE(Has(text, "Split arrow"));

    archer->snapshot.AppliedFlaskMultiplier = 1.0f;  // the buff's run is paused
    archer->snapshot.SplitArrowChance = 0.1f;
    castle->snapshot.TotalDamageReductionWithPotion = 0.35f;
    castle->snapshot.PotionDamageReduction = 0.15f;
    text = panel->BuildReport();
    EXPECT_TRUE(Has(text, Line(1, "Flask (applied)", "x1.000")));
    EXPECT_TRUE(Has(text, Line(1, "Flask (stored)", "x1.500")));
    EXPECT_TRUE(Has(text, Line(1, "With potion", "35%")) || Has(text, Line(1, "With potion", "35.00%"))) << text;
    // The potion sits under "With potion", four spaces in.
    EXPECT_TRUE(Has(text, "    • <color=#DDE2E5>Potion</color>: "));
    EXPECT_TRUE(Has(text, "  • <color=#DDE2E5>Split arrow</color>: "));
}

TEST_F(TotalStatsReport, AffixesAreListedByTheirEnumerationNameOrder) {
    TotalStatsPanel* panel = MakePanel();
    // The armory is never assigned to the panel, so the card section in the next report shows that
    // the panel finds it by itself.
    auto* armory = engine::GameObject::Create("SoulArmory")->AddComponent<SoulArmoryManagerBody>();
    std::string text = panel->BuildReport();
    EXPECT_TRUE(Has(text, Header("Card Bonuses")));
    EXPECT_FALSE(Has(text, "Legendary affixes in use:"));  // nothing equipped

    auto card = std::make_shared<Item>();
    card->rarity = Rarity::Legendary;
    card->cardType = CardType::Bow;
    // Stored with Chainlightning first, so neither the order on the card nor the number order
    // gives the expected result; only sorting by enumeration name puts ArrowHaste in front.
    card->legendaryAffixes = {{LegendaryPrefix::Chainlightning, 10}, {LegendaryPrefix::ArrowHaste, 5}};
    // Wearing the card is what brings its affixes into the report. The panel is asked again
    // afterwards, because each report is built from the state at that moment.
    armory->Loadouts().SetWorn(0, card);
    text = panel->BuildReport();
    // Chainlightning comes first by number, ArrowHaste first by name; shown by display name.
    const size_t haste = Find(text, "<color=#FF8000>" + LegendaryPrefixDatabase::PrefixName(LegendaryPrefix::ArrowHaste));
    const size_t chain =
        Find(text, "<color=#FF8000>" + LegendaryPrefixDatabase::PrefixName(LegendaryPrefix::Chainlightning));
    ASSERT_TRUE(Has(text, "<color=#A8DADC><b>Legendary affixes in use:</b></color>\n")) << text.substr(0, 400);
    ASSERT_NE(haste, std::string::npos);
    ASSERT_NE(chain, std::string::npos);
    EXPECT_LT(haste, chain);
}

TEST_F(TotalStatsReport, ThePageIsASnapshotTakenWhenItIsShown) {
    TotalStatsPanel* panel = MakePanel();
    AddField(panel);
    auto* page = engine::GameObject::Create("Page");
    // The label is a child of the page, so it is hidden and shown together with it.
    auto* label = engine::GameObject::Create("Text", &page->transform())->AddComponent<engine::Label>();
    panel->panelRoot = page;
    panel->statsText = label;

    // Showing the page builds the report and writes it to the label. A later change to the
    // snapshot leaves the text as it is until the page is opened again.
    panel->ShowPanel();
    ASSERT_TRUE(page->activeSelf());
    const std::string first = label->text();
    EXPECT_TRUE(Has(first, Line(0, "Attack damage", NumberFormatter::FormatStat(engine::BigDouble(1234.0), 1))));
    archer->snapshot.FinalDamage = 99;  // bought an upgrade while the page stays open
    EXPECT_EQ(label->text(), first);
    panel->HidePanel();
    EXPECT_FALSE(page->activeSelf());
    panel->ShowPanel();
    EXPECT_TRUE(Has(label->text(), Line(0, "Attack damage", "99.0"))) << label->text().substr(0, 300);
    panel->HidePanel();
    archer->snapshot.FinalDamage = 1234;
    // The page is hidden at this point, so the toggle opens it and builds the report anew. With
    // the damage back at 1234 the text must equal the first one exactly, so nothing may pile up
    // between openings.
    panel->TogglePanel();
    EXPECT_EQ(label->text(), first);  // opening again without changes gives the same text
}

}  // namespace
