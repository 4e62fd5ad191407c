// The pet card (stones, stars, glow, the count-up), the summon button with the summoning
// lock, and the HUD pet button.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "app/ui/CardReveal.h"
#include "app/ui/TooltipSystem.h"
#include "engine/anim/Tween.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "pets/DrawPetButton.h"
#include "pets/PetListItemView.h"
#include "pets/PetScreen.h"
#include "state/RunSaves.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using engine::Color;
using pettest::PetsTest;
using R = PetRarity;

// Each channel, alpha included, must differ by less than eps, so a faded colour does not match its
// opaque form.
bool Near(Color a, Color b, float eps = 1e-3f) {
    return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps &&
           std::abs(a.a - b.a) < eps;
}

class PetCards : public PetsTest {
protected:
    // The template is built on the first call and kept for the test. Each call clones it under a
    // new parent, so the cards of one test do not share a list.
    PetListItemView* Card() {
        if (!tpl) tpl = PetScreen::BuildCardTemplate("PetCard", 180, 240);
        auto* parent = engine::GameObject::Create("List");
        parent->AddComponent<engine::RectTransform>();
        return engine::Instantiate(tpl, &parent->transform(), false)->GetComponent<PetListItemView>();
    }
    // Makes a copy that no manager owns, which is enough for a card to show. Progress is fixed at
    // 1 of 4, the source of the "1/4" label checked below.
    PetInstanceRef Copy(const char* name, int level, int stars) {
        auto c = std::make_shared<PetInstance>();
        c->pet = Pet(name);
        c->level = level;
        c->progress = 1;
        c->maxProgress = 4;
        c->starLevel = stars;
        return c;
    }
    engine::GameObject* tpl = nullptr;
};

TEST_F(PetCards, StoneCardsRoundBondingStonesToFiveAndHideAwakeningUntilRevealed) {
    PetListItemView* card = Card();
    // The amount goes to the nearest multiple of five, but never below five: 12 gives 10, 13 gives
    // 15, and 2, which would round to 0, gives 5.
    for (auto [amount, text] : {std::pair{12, "Bonding Stones\nx10"}, {13, "Bonding Stones\nx15"},
                                {0, "Bonding Stones\nx5"}, {2, "Bonding Stones\nx5"}}) {
        card->ConfigureBondingStones("BondingStoneSymbol", amount, R::Rare);
        EXPECT_EQ(card->nameLabel->text(), text) << amount;
        EXPECT_FALSE(card->selectButton->interactable);
    }
    // An amount of 0 is raised to 1, as the reveal below shows. Until then the label keeps the
    // amount back as "x?", also after the hidden reveal has begun.
    card->ConfigureAwakeningStones("AwakeningSoulPowerIcon", 0, R::Mythic);
    EXPECT_EQ(card->nameLabel->text(), "Awakening Stones\nx?");
    card->BeginHiddenReveal(R::Legendary);
    EXPECT_EQ(card->nameLabel->text(), "Awakening Stones\nx?");
    // No frame runs between this start and the check, so the routine must set the text in its
    // first step.
    card->StartRoutine(card->PlayCurrencyRewardAmountReveal(false));
    EXPECT_EQ(card->nameLabel->text(), "Awakening Stones\nx1") << "a target of 1 shows at once";
    EXPECT_FALSE(card->currencyRewardRevealPending);
    // A second reveal counts nothing.
    card->nameLabel->SetText("kept");
    // The label was overwritten just above, so finding "x1" again shows that a repeated reveal
    // still writes the final amount, only without the count.
    card->StartRoutine(card->PlayCurrencyRewardAmountReveal(false));
    card->RevealCurrencyRewardAmountInstant();
    EXPECT_EQ(card->nameLabel->text(), "Awakening Stones\nx1");
}

TEST_F(PetCards, TheCountUpTakesLongerForBiggerAmountsUpToItsCap) {
    // Going from 9 to 99 adds 0.12 s, while going on to 215 adds only 0.04 s because the cap of
    // 0.48 s is reached; 5000 takes no longer.
    EXPECT_NEAR(PetListItemView::CountUpSeconds(9), 0.32f, 1e-4f);
    EXPECT_NEAR(PetListItemView::CountUpSeconds(99), 0.44f, 1e-4f);
    EXPECT_NEAR(PetListItemView::CountUpSeconds(215), 0.48f, 1e-4f);
    EXPECT_NEAR(PetListItemView::CountUpSeconds(5000), 0.48f, 1e-4f);

    PetListItemView* card = Card();
    card->ConfigureAwakeningStones("AwakeningSoulPowerIcon", 9, R::Mythic);
    card->StartRoutine(card->PlayCurrencyRewardAmountReveal(false));
    EXPECT_EQ(card->nameLabel->text(), "Awakening Stones\nx1");
    Frames(9, 0.02f);  // 0.18 s: counting
    // The number in the middle of the count depends on the easing, so the test only asks that it
    // has left the start and not yet reached the target.
    const std::string mid = card->nameLabel->text();
    EXPECT_NE(mid, "Awakening Stones\nx1");
    EXPECT_NE(mid, "Awakening Stones\nx9");
    Frames(12, 0.02f);  // past 0.32 s
    EXPECT_EQ(card->nameLabel->text(), "Awakening Stones\nx9");
    // A tween left active could go on writing to the label after the count has ended.
    EXPECT_FALSE(card->currencyRewardAmountTween.IsActive());
}

TEST_F(PetCards, PetCardsShowLevelStarsAndGlowByRarity) {
    PetListItemView* card = Card();
    // Level 0 stands for a pet not yet owned: the card says so and hides the progress bar along
    // with its text.
    card->Configure(Copy("Ember Kit", 0, 1), nullptr, false);
    EXPECT_EQ(card->levelLabel->text(), "Locked");
    EXPECT_EQ(card->progressLabel->text(), "");
    EXPECT_FALSE(card->progressSlider->gameObject()->activeSelf());
    card->Configure(Copy("Ember Kit", 2, 1), nullptr, false);
    EXPECT_EQ(card->levelLabel->text(), "Lvl 2");
    EXPECT_EQ(card->progressLabel->text(), "1/4");
    EXPECT_TRUE(card->progressSlider->gameObject()->activeSelf());

    struct Case {
        int stars, shown;
        Color color;
    };
    const Color normal = Color::White();
    // The whole row takes one colour by tier: normal up to 2 stars, the three-star colour for 3
    // and 4, the five-star colour from 5. A count of 7 still lights only six stars.
    for (const Case& c : {Case{0, 0, normal}, Case{2, 2, normal}, Case{3, 3, card->threeStarColor},
                          Case{4, 4, card->threeStarColor}, Case{5, 5, card->fiveStarColor},
                          Case{7, 6, card->fiveStarColor}}) {
        card->UpdateStarVisuals(c.stars);
        EXPECT_EQ(card->starContainer->gameObject()->activeSelf(), c.shown > 0) << c.stars;
        int active = 0;
        // Stars are counted by their active state, since the list may also hold images that are
        // switched off.
        for (auto& img : card->starImages)
            if (img->gameObject()->activeSelf()) {
                ++active;
                EXPECT_TRUE(Near(img->color, c.color)) << c.stars;
            }
        EXPECT_EQ(active, c.shown) << c.stars;
    }

    // The Epic pet has to be in the catalogue before Copy asks for it by name.
    catalogue.push_back(MakeCatalogue({{"Storm Lynx", R::Epic}})[0]);
    card->Configure(Copy("Storm Lynx", 1, 1), nullptr, false);
    EXPECT_FALSE(card->glowImage->enabled()) << "an Epic pet has no glow";
    card->Configure(Copy("Sun Drake", 1, 1), nullptr, false);
    EXPECT_TRUE(card->glowImage->enabled());
    EXPECT_TRUE(Near(card->rarityColorImage->color, PetListItemView::RarityColor(R::Legendary)));
}

TEST_F(PetCards, TapsReportThePetAndClearItsNewMarkUnlessFusionForbidsIt) {
    PetListItemView* card = Card();
    PetInstanceRef copy = Copy("Ember Kit", 1, 1);
    copy->isNewlyAcquired = true;
    int taps = 0;
    // The callback adds 1 only when it is handed this very copy, so the count also checks which
    // pet was reported.
    card->Configure(copy, [&](const PetInstanceRef& c) { taps += c == copy; }, false);
    EXPECT_TRUE(card->newIndicatorObject->activeSelf());
    EXPECT_TRUE(card->selectButton->interactable);
    card->OnTapped();
    EXPECT_EQ(taps, 1);
    // The tap clears the mark on the copy itself, not just on the card, so another card configured
    // from it would not show the mark again.
    EXPECT_FALSE(copy->isNewlyAcquired);
    EXPECT_FALSE(card->newIndicatorObject->activeSelf());
    // The callback is still set at this point; the fusion state alone shuts the button.
    card->SetFusionState(true, false, false);
    EXPECT_FALSE(card->selectButton->interactable);
    EXPECT_TRUE(card->fusionDisabledOverlay->activeSelf());
    card->Configure(copy, nullptr, false);
    EXPECT_FALSE(card->selectButton->interactable) << "no callback, no tap";
}

TEST_F(PetCards, AHiddenMythicIsANearBlackSilhouetteInARedFrame) {
    PetListItemView* card = Card();
    card->ConfigureAwakeningStones("AwakeningSoulPowerIcon", 3, R::Mythic);
    // Read before the hidden reveal starts, because the reveal shrinks the glow to 94 percent of
    // this scale.
    const engine::Vector3 glowBase = card->reveal->baseGlowScale;
    card->BeginHiddenReveal(R::Mythic);
    EXPECT_TRUE(Near(card->icon->color, Color{0.05f, 0.05f, 0.05f, 0.96f}));
    Color red = PetListItemView::RarityColor(R::Mythic);
    // While hidden, the frame keeps the hue of its rarity and only its alpha drops, so the colour
    // already hints at what is coming.
    red.a = 0.34f;
    EXPECT_TRUE(Near(card->rarityColorImage->color, red));
    EXPECT_TRUE(card->glowImage->enabled());
    EXPECT_NEAR(card->glowImage->transform().localScale().x, glowBase.x * 0.94f, 1e-4f);
    // The second argument says whether the card is still hidden: with true a Rare has no glow, and
    // with false the frame returns to full alpha.
    card->ApplyRarityStepVisual(R::Rare, true);
    EXPECT_FALSE(card->glowImage->enabled()) << "a hidden Rare has no glow";
    card->ApplyRarityStepVisual(R::Mythic, false);
    EXPECT_FLOAT_EQ(card->rarityColorImage->color.a, 1.0f) << "pet frames are opaque";
}

class PetShow : public pettest::PetShowTest {};

// --- the button and the lock -----------------------------------------------------------------------

TEST_F(PetShow, TheSummonButtonFollowsTheShardsAndTheLockSaysWhen) {
    PetManagerBody* m = MakeShow({{R::Common, 1}});
    auto* book = engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
    // One shard below the cost of 500, so adding a single shard must flip the button.
    book->soulShards = 499;
    auto* panel = engine::GameObject::Create("PetPanel");
    panel->AddComponent<engine::RectTransform>();
    m->summoningLock.SetPanel(panel);  // as the pet screen's scene part hands it
    auto* go = engine::GameObject::Create("Summon1", &panel->transform());
    // The object stays inactive until the cost and the label are set, so the button does not start
    // working with only half of its fields.
    go->SetActive(false);
    go->AddComponent<engine::RectTransform>();
    auto* b = go->AddComponent<engine::Button>();
    auto* cost = engine::GameObject::Create("CostPanelInner", &go->transform())->AddComponent<engine::Label>();
    auto* draw = go->AddComponent<DrawPetButton>();
    draw->cost = 500;
    draw->costText = cost;
    go->SetActive(true);
    Frame();
    EXPECT_EQ(cost->text(), "500");
    EXPECT_FALSE(b->interactable);
    book->AddSoulShards(1);
    EXPECT_TRUE(b->interactable) << "at once, through the shard signal";

    // A negative cost shows and charges 0; a count of 0 summons one.
    draw->SetCost(-5);
    draw->SetDrawCount(0);
    EXPECT_EQ(cost->text(), "0");
    draw->OnButtonClicked();
    // Finishes the summon without playing its frames, so the shards and the new pet can be checked
    // right away.
    m->CompleteRunningDraw();
    EXPECT_EQ(book->soulShards, 500);
    EXPECT_EQ(m->OwnedPets().size(), 1u);

    // World 29 of an unlock at 30.
    RunSaves::PrestigeSystemUnlocked.Set(false);
    RunSaves::WorldNumber.Set(29);
    m->UpdatePetSummoningPanelState();
    draw->HandleWorldNumberChanged(29);
    // The cost is 0 by now and 500 shards are in hand, so only the lock can be shutting the
    // button.
    EXPECT_FALSE(b->interactable);
    // The text names the world as the player sees it: the unlock number 30 reads as World 4.
    EXPECT_EQ(draw->BuildLockedTooltipText(), "Unlocks at\nWorld 4");
    EXPECT_FLOAT_EQ(draw->lockedTooltipDuration, 1.8f);
    engine::PanelGroup* group = m->summoningLock.PanelGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->gameObject(), panel);
    EXPECT_FALSE(group->interactable);
    engine::GameObject* overlay = m->summoningLock.Overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->activeSelf());
    // As the last sibling the overlay lies above the summon button, so it is what a tap on the
    // locked panel meets, and its trigger can explain the lock.
    EXPECT_EQ(overlay->transform().GetSiblingIndex(), panel->transform().childCount() - 1);
    auto* trigger = overlay->GetComponent<TooltipTrigger>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->tooltipText, "Unlocks at\nWorld 4");
    EXPECT_FLOAT_EQ(trigger->duration, 1.8f);
    // The bound is inclusive: 29 is locked and 30 itself opens the panel.
    RunSaves::WorldNumber.Set(30);
    m->UpdatePetSummoningPanelState();
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_TRUE(group->interactable);
}

TEST_F(PetShow, TheHandedButtonShowsWithTheFirstPetForGood) {
    // A namesake elsewhere in the scene is not the HUD button: only the handed one moves.
    auto* decoy = engine::GameObject::Create("PetButtonContainer");
    decoy->AddComponent<engine::RectTransform>();
    decoy->SetActive(false);
    auto* container = engine::GameObject::Create("PetButtonContainer");
    container->AddComponent<engine::RectTransform>();
    auto* ping = engine::GameObject::Create("PingSignalPetButton", &container->transform());
    ping->AddComponent<engine::RectTransform>();
    container->SetActive(false);
    PetManagerBody* m = MakeShow({{R::Common, 1}});
    m->summoningLock.SetButton(container, ping);
    // With no pet owned, the update must neither show the button nor store the unlock.
    m->UpdatePetButtonContainerUnlockState();
    EXPECT_FALSE(container->activeSelf());
    EXPECT_EQ(MyGame::PPAdapter::GetInt("PetButtonContainerUnlocked", 0), 0);
    ASSERT_TRUE(m->TryDrawPets(1, 0));
    m->CompleteRunningDraw();
    EXPECT_TRUE(container->activeSelf());
    EXPECT_FALSE(decoy->activeSelf());
    // The unlock is stored in the preferences as well as shown, so that it does not depend on the
    // pets owned later.
    EXPECT_EQ(MyGame::PPAdapter::GetInt("PetButtonContainerUnlocked", 0), 1);
    EXPECT_TRUE(ping->activeSelf()) << "a free slot: the marker shows";
}


}  // namespace
