// The summon show's reveals: results entering one after another, a tap that shows the rest
// at once and then closes, the count-up of a high-rarity result and its skip, and the
// auto-fuse show.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "pets/PetDrawReveals.h"
#include "pets/PetListItemView.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using R = PetRarity;

// Alpha is compared too, so a frame still faded for a hidden card does not pass for a revealed
// one.
bool Near(engine::Color a, engine::Color b, float eps = 1e-3f) {
    return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps &&
           std::abs(a.a - b.a) < eps;
}

class PetReveals : public pettest::PetShowTest {};

TEST_F(PetReveals, TenOrdinaryResultsComeInOneAfterAnother) {
    PetManagerBody* m = MakeShow({{R::Common, 1}});
    ASSERT_TRUE(m->TryDrawPets(10, 0));
    EXPECT_TRUE(m->show.Panel()->activeSelf());
    Frame(0.01f);
    EXPECT_EQ(Cards(m).size(), 1u);
    // Each starts 0.035 s after the one before, while the earlier entrances still run.
    Frames(4, 0.01f);
    // Five frames make 0.05 s, enough for the second card at 0.035 s, while the tenth is not due
    // before 9 x 0.035 = 0.315 s.
    const size_t early = Cards(m).size();
    EXPECT_GE(early, 2u);
    EXPECT_LT(early, 10u);
    PetListItemView* first = Cards(m)[0];
    EXPECT_LT(first->transform().localScale().x, 1.0f) << "the first entrance (0.3 s) is still running";
    // The last entrance ends at about 0.315 + 0.3 = 0.615 s, and these frames bring the clock to
    // 0.65 s.
    Frames(60, 0.01f);
    EXPECT_FALSE(m->draws.Running());
    EXPECT_EQ(Cards(m).size(), 10u);
    EXPECT_EQ(m->OwnedPets().size(), 10u);
    EXPECT_TRUE(m->show.Panel()->activeSelf()) << "the panel waits for a tap";
    m->HandlePanelClose();
    EXPECT_FALSE(m->show.Panel()->activeSelf());
}

TEST_F(PetReveals, ATapDuringTheShowShowsTheRestAtOnceAndTheNextTapCloses) {
    PetManagerBody* m = MakeShow({{R::Common, 1}});
    int reports = 0;
    auto sub = m->PetsChanged().Subscribe([&] { ++reports; });
    ASSERT_TRUE(m->TryDrawPets(10, 0));
    while (Cards(m).size() < 3) Frame(0.01f);
    // While the draw is running, the close call does not close the panel; it turns on skipping
    // instead.
    m->HandlePanelClose();
    EXPECT_TRUE(m->draws.Skipping());
    // No frame has passed since the tap, so the tap itself must bring the entrances under way to
    // full size.
    for (PetListItemView* c : Cards(m)) EXPECT_FLOAT_EQ(c->transform().localScale().x, 1.0f);
    Frames(10, 0.01f);
    EXPECT_FALSE(m->draws.Running());
    // Skipping has to end with the draw, or the next summon would start out skipped.
    EXPECT_FALSE(m->draws.Skipping());
    EXPECT_EQ(Cards(m).size(), 10u);
    for (PetListItemView* c : Cards(m)) {
        EXPECT_FLOAT_EQ(c->transform().localScale().x, 1.0f);
        EXPECT_FLOAT_EQ(c->group->alpha, 1.0f);
    }
    EXPECT_EQ(reports, 1) << "saved and reported once";
    EXPECT_TRUE(m->show.Panel()->activeSelf());
    m->HandlePanelClose();
    EXPECT_FALSE(m->show.Panel()->activeSelf());
}

TEST_F(PetReveals, AMythicAwakeningResultShakesTwiceAndClimbsOneStrongStep) {
    PetManagerBody* m = MakeShow({{R::Common, 1}});
    // Without a pool the Mythic result gets the intro shakes but no fakeout. With the pool below,
    // whose best rarity is Legendary, a Legendary result gets neither.
    auto decision = PetManagerBody::BuildHighRarityRevealDecision(R::Mythic, nullptr);
    EXPECT_TRUE(decision.playIntroShakes);
    EXPECT_FALSE(decision.playFakeout);
    const std::vector<PetRaritySpawnChance> pool{{R::Common, 10}, {R::Legendary, 1}};
    auto plain = PetManagerBody::BuildHighRarityRevealDecision(R::Legendary, &pool);
    EXPECT_FALSE(plain.playIntroShakes || plain.playFakeout) << "nothing above Legendary in a summon pool";

    PetManager::DrawReward reward{PetManager::DrawRewardKind::AwakeningStones, nullptr, R::Mythic, 0, 4, std::nullopt, false, nullptr};
    m->show.ShowPanel();
    // The reward is shown directly, without a draw around it. Its card exists as soon as the
    // routine has started, so it can be fetched before any frame runs.
    auto routine = m->StartRoutine(m->DisplayDrawnReward(reward, nullptr));
    PetListItemView* card = Cards(m).at(0);
    Frames(3, 0.02f);
    EXPECT_EQ(card->nameLabel->text(), "Awakening Stones\nx?");
    // The limit of 400 frames, 8 s of game time, turns a reveal that never ends into a failed
    // check rather than a hang.
    int frames = 0;
    while (routine.Running() && frames++ < 400) Frame(0.02f);
    EXPECT_FALSE(routine.Running());
    // The flag flips with each shake, so an odd number of shakes leaves it false and an even
    // number would leave it true.
    EXPECT_FALSE(card->reveal->shakeStartsPositive) << "three shakes: two intro, one step";
    EXPECT_TRUE(Near(card->rarityColorImage->color, PetListItemView::RarityColor(R::Mythic)));
    EXPECT_EQ(card->nameLabel->text(), "Awakening Stones\nx4");
}

TEST_F(PetReveals, ASkipInTheIntroShowsTheFinalRarityAndRestoresTheOthers) {
    PetManagerBody* m = MakeShow({{R::Common, 1}});
    m->show.ShowPanel();
    // This ordinary card is there as the bystander: the high-rarity reveal dims it, and the skip
    // must bring back its alpha and scale.
    m->show.DisplayBondingStoneInstantly(m->Tuning(), 5, R::Common);
    PetManager::DrawReward reward{PetManager::DrawRewardKind::AwakeningStones, nullptr, R::Mythic, 0, 4, std::nullopt, false, nullptr};
    auto routine = m->StartRoutine(m->DisplayDrawnReward(reward, nullptr));
    Frames(6, 0.02f);  // in the intro: the other card is dimmed
    std::vector<PetListItemView*> cards = Cards(m);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_LT(cards[0]->group->alpha, 0.9f);
    m->draws.SetSkipping(true);
    // One frame is enough for the skip to show the final colour and restore the other card; the
    // routine may take a few more to finish.
    Frame(0.02f);
    EXPECT_TRUE(Near(cards[1]->rarityColorImage->color, PetListItemView::RarityColor(R::Mythic)));
    EXPECT_FLOAT_EQ(cards[0]->group->alpha, 1.0f);
    EXPECT_FLOAT_EQ(cards[0]->transform().localScale().x, 1.0f);
    Frames(5, 0.02f);
    EXPECT_FALSE(routine.Running());
    EXPECT_EQ(cards[1]->nameLabel->text(), "Awakening Stones\nx4") << "a skip shows the amount at once";
}

TEST_F(PetReveals, AutoFusedPetsShowAsUpgrades) {
    PetManagerBody* m = MakeShow({{R::Common, 1}});
    // Three copies at one star are just enough for a single fusion, which gives one pet at two
    // stars.
    for (int i = 0; i < 3; ++i) Summon(m, "Ember Kit");
    PetInstanceRef upgraded;
    ASSERT_EQ(m->AutoFuseAll(upgraded), 1);
    // Nothing here opens the panel by hand: AutoFuseAll does so itself and starts the show's
    // routine, which is gone again after 0.8 s.
    EXPECT_TRUE(m->show.Panel()->activeSelf());
    ASSERT_TRUE(static_cast<bool>(m->draws.Routine()));
    Frames(40, 0.02f);
    EXPECT_FALSE(static_cast<bool>(m->draws.Routine()));
    std::vector<PetListItemView*> cards = Cards(m);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->Pet(), Pet("Ember Kit"));
    EXPECT_EQ(cards[0]->starImages.size(), 2u) << "the fused copy at two stars";
}

TEST(PetRevealProfiles, TheCondensedRevealIsShorterInEveryStepAndTheEaseStaysInItsRange) {
    const PetDrawReveals::Profile full = PetDrawReveals::ScaledProfile(R::Legendary, false);
    const PetDrawReveals::Profile quick = PetDrawReveals::ScaledProfile(R::Legendary, true);
    EXPECT_LT(quick.revealDuration, full.revealDuration);
    EXPECT_LT(quick.postRevealHold, full.postRevealHold);
    EXPECT_LT(quick.iconPunchScale, full.iconPunchScale);
    // Inside the range the value is 1 - (1 - t) squared, so 0.5 gives 0.75. Inputs outside 0 to 1
    // are clamped first; otherwise both -1 and 3 would give -3.
    const std::pair<float, float> eased[] = {{-1, 0}, {0, 0}, {0.5f, 0.75f}, {1, 1}, {3, 1}};
    for (auto [t, v] : eased) EXPECT_FLOAT_EQ(PetDrawReveals::EaseOutQuadratic(t), v) << t;
}

}  // namespace
