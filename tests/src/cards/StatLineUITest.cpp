/*
 * Checks the stat line of a card view, the rarity colours and the level-up flash. The fixture
 * builds a line with a stat label and a grade label, and the tests fill it, highlight it and send
 * it through the pool calls. The flash test uses the same fixture only for its running engine and
 * builds its own objects.
 */
#include "cards/StatLineUI.h"

#include <gtest/gtest.h>

#include "cards/CardColorConfig.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace {

class StatLineUITest : public vtest::EngineTest {
protected:
    StatLineUI* line = nullptr;
    engine::Label* stat = nullptr;
    engine::Label* rating = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        auto* root = engine::GameObject::Create("StatLine");
        root->AddComponent<engine::RectTransform>();
        auto* statObject = engine::GameObject::Create("Stat");
        statObject->transform().SetParent(&root->transform(), false);
        statObject->AddComponent<engine::RectTransform>()->StretchToParent();
        stat = statObject->AddComponent<engine::Label>();
        // An unusual colour, set before the line component exists, so a test can tell the label's
        // own colour from a default when a highlight ends.
        stat->color = engine::Color(0.9f, 0.8f, 0.7f, 1);
        auto* ratingObject = engine::GameObject::Create("Rating");
        ratingObject->transform().SetParent(&root->transform(), false);
        ratingObject->AddComponent<engine::RectTransform>();
        rating = ratingObject->AddComponent<engine::Label>();
        // Kept inactive while the component is added, so both labels are assigned before the line
        // becomes active.
        root->SetActive(false);
        line = root->AddComponent<StatLineUI>();
        line->statText = stat;
        line->ratingText = rating;
        root->SetActive(true);
    }
    // The stat label is stretched over its parent, so this offset is the gap between the line's
    // left edge and the text.
    float LeftMargin() const { return engine::RectTransform::Of(stat->gameObject())->offsetMin().x; }
};

TEST_F(StatLineUITest, InlineAndHeadlineTexts) {
    struct Case {
        const char* label;
        const char* value;
        const char* text;
    };
    // A label of blanks counts as empty, and the joining space goes with it. An empty value leaves
    // no trailing space either.
    const Case cases[] = {{"Attack", "+12", "Attack +12"}, {"Attack", "", "Attack"}, {"  ", "+12", "+12"}};
    for (const Case& c : cases) EXPECT_EQ(StatLineUI::BuildInlineStatText(c.label, c.value), c.text);

    EXPECT_EQ(StatLineUI::BuildHeadlineDetailText("  Storm Caller  ", "", engine::Color::White()), "Storm Caller");
    // Both parts are trimmed, and red comes out as six hex digits without alpha. With no detail,
    // as above, neither the line break nor the tags are written.
    EXPECT_EQ(StatLineUI::BuildHeadlineDetailText("Storm", " 5% chance ", engine::Color(1, 0, 0, 1)),
              "Storm\n<size=78%><i><color=#FF0000>5% chance</color></i></size>");
}

TEST_F(StatLineUITest, LinesFillLeaveRoomForTheGradeAndGoBackToThePool) {
    line->InitializeSplitValue("Attack", "+12", "", engine::Color::White(), true, StatType::Attack, 0);
    EXPECT_EQ(stat->text(), "Attack +12");
    EXPECT_GE(LeftMargin(), 2);
    EXPECT_EQ(line->RepresentedStatType(), StatType::Attack);

    // With a grade the text must start at least 6 in, against 2 without one. The red passed here
    // must not reach the stat text, which keeps its own colour.
    line->Initialize("Crit +3%", "S+", engine::Color(1, 0, 0, 1), true, StatType::CritChance, 0);
    EXPECT_GE(LeftMargin(), 6);
    EXPECT_EQ(rating->text(), "S+");
    EXPECT_EQ(stat->color, engine::Color(0.9f, 0.8f, 0.7f, 1)) << "the starting colour";
    line->HighlightStatValue(true);
    EXPECT_EQ(stat->color, engine::Color(0, 1, 0, 1));
    line->HighlightStatValue(false);
    EXPECT_EQ(stat->color, engine::Color(0.9f, 0.8f, 0.7f, 1));

    // The false switches the whole line off and returns before the labels are touched.
    line->Initialize("Other", "A", engine::Color::White(), false, StatType::FlatHP, 0);
    EXPECT_FALSE(line->gameObject()->activeSelf());
    EXPECT_EQ(stat->text(), "Crit +3%") << "an inactive line changes no text";

    line->OnDespawnedToPool();
    // Coming out of the pool must undo the last use: the line is active again, with no text and no
    // stat, so nothing of the crit line shows on its next card.
    line->OnSpawnedFromPool();
    EXPECT_TRUE(line->gameObject()->activeSelf());
    EXPECT_EQ(line->RepresentedStatType(), StatType::None);
    EXPECT_EQ(stat->text(), "");
}

TEST_F(StatLineUITest, RarityColours) {
    EXPECT_EQ(CardColorConfig::RarityPrimaryColor(Rarity::Legendary), engine::Color(0.91f, 0.74f, 0.36f, 1));
    EXPECT_EQ(CardColorConfig::RarityFrontColor(Rarity::Common), engine::Color(0.72f, 0.72f, 0.72f, 1));
    // A value outside the enum falls back to white.
    EXPECT_EQ(CardColorConfig::RarityPrimaryColor(static_cast<Rarity>(9)), engine::Color::White());
}

}  // namespace

#include "cards/CardUpgradeFlash.h"

namespace {

TEST_F(StatLineUITest, TheLevelUpFlashHidesAfterItsTime) {
    auto* view = engine::GameObject::Create("CardView");
    auto* overlayObject = engine::GameObject::Create("Flash");
    overlayObject->SetActive(false);
    // The component sits on the view, not on the overlay it switches, so hiding the overlay does
    // not switch off the object that does the timing.
    auto* flash = view->AddComponent<CardUpgradeFlash>();
    flash->overlay = overlayObject;

    flash->PlayUpgradeFlash(0.5f);
    EXPECT_TRUE(overlayObject->activeSelf());
    Frames(20);  // 0.33 s
    flash->PlayUpgradeFlash(0.5f);  // starts over
    // 40 frames are 0.67 s after the first call but only 0.33 s after the second, so the overlay
    // is still up only because the second call restarted the time. The next 20 frames pass the 0.5
    // s.
    Frames(20);
    EXPECT_TRUE(overlayObject->activeSelf());
    Frames(20);
    EXPECT_FALSE(overlayObject->activeSelf());
    EXPECT_FALSE(flash->IsFlashRunning());

    flash->SetUpgradeFlashVisible(true);
    EXPECT_TRUE(overlayObject->activeSelf());
    // A flash of no length hides the overlay at once, even one that was switched on by hand.
    flash->PlayUpgradeFlash(0);
    EXPECT_FALSE(overlayObject->activeSelf());
}

}  // namespace
