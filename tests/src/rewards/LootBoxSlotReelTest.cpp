#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cards/SoulArmoryManagerBody.h"
#include "rewards/LootBox.h"
#include "rewards/LootBoxManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "src/economy/EconomyTestSupport.h"

namespace {

using Tier = LootBox::LootBoxTier;
using Kind = LootBox::LootBoxRewardType;
using Item = LootBox::SlotSpinItem;

// A chest on an empty field with a main canvas to build its reel in.
class ChestReel : public economytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        SyncAt("Tue, 10 Mar 2026 09:00:00 GMT");
        MakeBook();
        engine::GameObject::Create("SoulArmory")->AddComponent<SoulArmoryManagerBody>();
        engine::UiFactory::CreateCanvas("MainCanvas")->gameObject()->SetTag("MainCanvas");
        manager = engine::GameObject::Create("LootBoxManager")->AddComponent<LootBoxManager>();
        auto* t = engine::GameObject::CreateTemplate("Chest");
        t->AddComponent<engine::SpriteRenderer>();
        auto* box = t->AddComponent<LootBox>();
        box->bondingStoneSprite = "stone";
        box->awakeningStoneSprite = "awakening";
        box->artifactCardSprite = "artifact";
        manager->lootBoxPrefab = t;
        Frame();
    }
    LootBox* Place(Tier tier) {
        manager->SpawnLootBox({0, 0, 0}, tier);
        Frame();
        return manager->activeLootBoxInstances.back()->GetComponent<LootBox>();
    }
    static std::vector<const LootBox::SlotRewardEntry*> Rows(LootBox* box, std::initializer_list<Kind> kinds) {
        std::vector<const LootBox::SlotRewardEntry*> out;
        for (Kind k : kinds)
            for (const auto& r : box->slotRewards)
                if (r.rewardType == k) out.push_back(&r);
        return out;
    }
    static Item Symbol(LootBox* box, Kind kind, int multiplier) { return {*Rows(box, {kind})[0], multiplier}; }
    LootBoxManager* manager = nullptr;
};

TEST_F(ChestReel, TheSpinLandsOnTheChosenRewardAndNoKindFollowsItself) {
    LootBox* gold = Place(Tier::Gold);
    const auto three = Rows(gold, {Kind::SoulPower, Kind::SoulShards, Kind::BondingStones});
    const LootBox::SlotRewardEntry& shards = *three[1];
    for (int round = 0; round < 40; ++round) {
        const auto spin = gold->BuildSlotSpinSequence(shards, three, 18, 10);
        ASSERT_EQ(spin.size(), 18u);
        EXPECT_EQ(spin.back().reward.rewardType, Kind::SoulShards);
        EXPECT_EQ(spin.back().multiplier, 10);
        for (size_t k = 1; k + 1 < spin.size(); ++k)
            ASSERT_NE(spin[k].reward.rewardType, spin[k - 1].reward.rewardType) << k;
        // With a third kind on the reel, the symbol before the result is neither neighbour's kind.
        EXPECT_NE(spin[16].reward.rewardType, Kind::SoulShards);
        EXPECT_NE(spin[16].reward.rewardType, spin[15].reward.rewardType);
    }
    // A reel of one kind can only repeat it.
    const auto one = Rows(gold, {Kind::SoulPower});
    for (const Item& s : gold->BuildSlotSpinSequence(*one[0], one, 6, 3)) EXPECT_EQ(s.reward.rewardType, Kind::SoulPower);
}

TEST_F(ChestReel, PassingArtifactCardsNeverCarryADecoyBadge) {
    LootBox* gold = Place(Tier::Gold);
    gold->goldReelMultiplierIconChance = 1;  // every passing symbol that can show one does
    const auto rows = Rows(gold, {Kind::SoulPower, Kind::ArtifactCard});
    for (const Item& s : gold->BuildSlotSpinSequence(*rows[1], rows, 30, 1)) {
        if (s.reward.rewardType == Kind::ArtifactCard) EXPECT_EQ(s.multiplier, 1);
        else EXPECT_GE(s.multiplier, 3);
    }
    // The final artifact symbol shows a count only when the grant gives more than one card.
    EXPECT_EQ(gold->BuildSlotSpinSequence(*rows[1], rows, 4, 1).back().multiplier, 1);
    EXPECT_EQ(gold->BuildSlotSpinSequence(*rows[1], rows, 4, 2).back().multiplier, 2);
    // Silver reels roll no badges at all.
    LootBox* silver = Place(Tier::Silver);
    silver->goldReelMultiplierIconChance = 1;
    EXPECT_EQ(silver->RollSlotDisplayMultiplier(*rows[0]), 1);
}

TEST_F(ChestReel, AJackpotResultWearsItsColourAndItsNeighboursShowNoBadge) {
    LootBox* gold = Place(Tier::Gold);
    LootBox::SlotReelView view;
    ASSERT_TRUE(gold->CreateSlotReelView(view));
    auto badge = [&](int row) { return view.multiplierLabels[static_cast<size_t>(row)].get(); };
    struct Case {
        int multipliers[5];
        const char* texts[5];
    };
    const Case cases[] = {
        // The result's badge stands alone; the outer rows keep theirs.
        {{3, 5, 10, 5, 3}, {"x3", "", "x10", "", "x3"}},
        // No two badges touch: the lower of a pair gives way.
        {{5, 5, 1, 3, 3}, {"x5", "", "", "x3", ""}},
    };
    for (const Case& c : cases) {
        gold->ApplySlotRowRewards(view, Symbol(gold, Kind::SoulPower, c.multipliers[0]),
                                  Symbol(gold, Kind::SoulShards, c.multipliers[1]),
                                  Symbol(gold, Kind::SoulPower, c.multipliers[2]),
                                  Symbol(gold, Kind::BondingStones, c.multipliers[3]),
                                  Symbol(gold, Kind::SoulShards, c.multipliers[4]));
        for (int r = 0; r < 5; ++r) EXPECT_EQ(badge(r)->text(), c.texts[r]) << c.multipliers[0] << " row " << r;
    }
    gold->ApplySlotRowRewards(view, Symbol(gold, Kind::SoulPower, 3), Symbol(gold, Kind::SoulShards, 5),
                              Symbol(gold, Kind::SoulPower, 10), Symbol(gold, Kind::BondingStones, 5),
                              Symbol(gold, Kind::SoulShards, 3));
    const engine::Color jackpot = gold->goldJackpotMultiplierBadgeColor;
    EXPECT_EQ(badge(2)->color, jackpot);  // the centre row is fully opaque
    EXPECT_FLOAT_EQ(badge(0)->color.r, gold->goldMultiplierBadgeColor.r);
    EXPECT_FLOAT_EQ(badge(0)->color.a, gold->slotOffscreenSymbolAlpha);
    EXPECT_FLOAT_EQ(view.icons[1]->color.a, gold->slotOuterSymbolAlpha);
    // A symbol without an icon shows no badge either.
    gold->soulPowerSprite.clear();
    gold->SetSlotRowItem(view, 2, Symbol(gold, Kind::SoulPower, 10));
    EXPECT_EQ(badge(2)->text(), "");
    EXPECT_FALSE(view.icons[2]->enabled());
}

TEST_F(ChestReel, StepsSlowFromFastToSlowAndTheGoldResultLingers) {
    LootBox* gold = Place(Tier::Gold);
    LootBox* silver = Place(Tier::Silver);
    EXPECT_FLOAT_EQ(gold->GetSlotStepDuration(0, 18), 0.035f);
    EXPECT_NEAR(gold->GetSlotStepDuration(17, 18), 0.216f, 1e-6);
    EXPECT_FLOAT_EQ(silver->GetSlotStepDuration(17, 18), 0.16f);
    for (int k = 1; k < 17; ++k) {
        EXPECT_GT(gold->GetSlotStepDuration(k, 18), gold->GetSlotStepDuration(k - 1, 18));
        EXPECT_LT(gold->GetSlotStepDuration(k, 18), 0.16f);
    }
}

// The whole opening of a gold chest: the reel spins (at least four steps however few are asked),
// nothing is paid while it turns, then the reel is gone and the reward is paid.
TEST_F(ChestReel, AGoldChestSpinsItsReelThenPays) {
    LootBox* gold = Place(Tier::Gold);
    gold->slotSpinSteps = 2;
    gold->slotRewards = {LootBox::FallbackSoulPowerRow()};
    SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    const engine::BigDouble before = armory->TotalSoulPower();
    engine::Ref<engine::GameObject> chest = gold->gameObject();
    gold->CollectBox();
    bool reelSeen = false, paidDuringReel = false;
    std::vector<float> steps;
    engine::GameObject* layer = nullptr;
    for (int i = 0; i < 240 && chest; ++i) {
        Frame();
        if (engine::GameObject* reel = engine::GameObject::Find("LootBoxSlotReel")) {
            reelSeen = true;
            layer = reel->transform().parent()->gameObject();
            paidDuringReel |= armory->TotalSoulPower() != before;
        }
        if (chest) steps = gold->lastSlotStepDurations;
    }
    EXPECT_FALSE(chest);
    EXPECT_TRUE(reelSeen);
    EXPECT_FALSE(paidDuringReel);
    EXPECT_GT(armory->TotalSoulPower(), before);
    EXPECT_EQ(engine::GameObject::Find("LootBoxSlotReel"), nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->name(), "LootBoxSlotLayer");
    EXPECT_EQ(layer->transform().GetSiblingIndex(), 0);  // behind the rest of the interface
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_NEAR(steps.back(), 0.216f, 1e-6);
}

}  // namespace
