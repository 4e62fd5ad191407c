/*
 * Drives the leaderboard body through boss spawn, fight time and defeat or abort, and checks which
 * worn cards end up in the recorded build. The fixture gives the recorder a view of worn_, so a
 * test changes gear by assigning that array between calls to Fight. Tests that record a fight go
 * in the order spawn, time, defeat, and then read the build back through the recorder or from the
 * stored text of the save slot.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/Item.h"
#include "engine/core/GameObject.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using MyGame::PPAdapter;

// The attack value doubles as a mark: the first test finds its bow again by attack == 10, so
// another card in the same fight needs a different number.
std::shared_ptr<Item> Card(std::string id, CardType type, int attack) {
    auto c = std::make_shared<Item>();
    c->itemId = std::move(id);
    c->cardType = type;
    c->rarity = Rarity::Rare;
    c->attack = attack;
    c->flatHP = engine::BigDouble(type == CardType::Armor ? 40 : 0);
    return c;
}

class LeaderboardBossBuildRecorderTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        lb_ = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
        // The span points into worn_ itself, so the recorder sees whatever the array holds at the
        // moment it asks. The lambda captures the fixture and must not be called after it is gone.
        lb_->bossBuild().equippedCardsSource = [this] { return std::span<const std::shared_ptr<Item>>(worn_); };
    }
    // Seconds of fight, as one frame, with whatever is worn.
    void Fight(float seconds) { lb_->bossBuild().AccumulateEquippedCards(seconds); }
    LeaderboardManagerBody* lb_ = nullptr;
    // An empty place is a null pointer, which the recorder has to skip: {bow, nullptr} must give a
    // build of one card.
    std::array<std::shared_ptr<Item>, 2> worn_;
};

TEST_F(LeaderboardBossBuildRecorderTest, ACardEntersOnlyWhenWornForMoreThanHalfTheFight) {
    // The fight lasts 60 s. 30.0 s is exactly half and is not enough; 30.1 / 60 = 50.17 %, kept as
    // 50.2; at 60.0 the second part of the fight is a frame of zero seconds.
    const struct {
        float worn;
        bool kept;
        float percent;
    } cases[] = {{30.0f, false, 0}, {30.1f, true, 50.2f}, {60.0f, true, 100.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.worn);
        lb_->HandleLeaderboardBossSpawned(4);
        worn_ = {Card("bow", CardType::Bow, 10), Card("armor", CardType::Armor, 0)};
        Fight(c.worn);
        // The armour is a new object with the same id and stats. In the 30.0 case each object is
        // worn for only half the fight, so the armour is kept only if both count as one card.
        worn_ = {Card("other", CardType::Bow, 12), Card("armor", CardType::Armor, 0)};
        Fight(60.0f - c.worn);
        lb_->HandleLeaderboardBossDefeated(4);
        const auto& s = lb_->bossBuild().lastBossCardMetadata();
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(s->bossCardSampleSeconds, 60.0f);
        bool found = false;
        for (const auto& e : s->bossCards)
            if (e.attack == 10) {
                found = true;
                EXPECT_FLOAT_EQ(e.equippedPercent, c.percent);
            }
        EXPECT_EQ(found, c.kept);
        // With the bow at exactly half, the other bow is at half too, so the armour would stand
        // first.
        if (c.kept) {
            EXPECT_EQ(s->bossCards.front().type, "Bow") << "bows first, then armours";
        }
        EXPECT_EQ(s->bossCards.back().type, "Armor");
    }
}

TEST_F(LeaderboardBossBuildRecorderTest, FightTimeRoundsHalfToEvenAndARicherCardReplacesItsEntry) {
    // 12.25 and 12.75 and their halves are exact in binary, so the sums are true ties: 12.25 goes
    // down to the even 12.2, 12.75 up to the even 12.8.
    const struct {
        float seconds;
        float stored;
    } cases[] = {{12.25f, 12.2f}, {12.75f, 12.8f}};
    for (const auto& c : cases) {
        lb_->HandleLeaderboardBossSpawned(3);
        auto bow = Card("bow", CardType::Bow, 10);
        worn_ = {bow, nullptr};
        lb_->bossBuild().AccumulateEquippedCards(c.seconds / 2);
        // worn_ shares this object, so the next sample sees the new value. It must replace the
        // first entry, not add a second one.
        bow->critChance = 0.2f;  // grew in the fight
        lb_->bossBuild().AccumulateEquippedCards(c.seconds / 2);
        lb_->HandleLeaderboardBossDefeated(3);
        ASSERT_TRUE(lb_->bossBuild().lastBossCardMetadata());
        EXPECT_FLOAT_EQ(lb_->bossBuild().lastBossCardMetadata()->bossCardSampleSeconds, c.stored) << c.seconds;
        ASSERT_EQ(lb_->bossBuild().lastBossCardMetadata()->bossCards.size(), 1u);
        EXPECT_FLOAT_EQ(lb_->bossBuild().lastBossCardMetadata()->bossCards[0].critChance, 0.2f);
    }
}

TEST_F(LeaderboardBossBuildRecorderTest, ALostFightKeepsTheLastBuildAndTheEternalSlotKeepsItsOwn) {
    worn_ = {Card("bow", CardType::Bow, 10), nullptr};
    lb_->HandleLeaderboardBossSpawned(5);
    Fight(5);
    lb_->HandleLeaderboardBossDefeated(5);
    // Kept as raw text, so that the check at the end notices even a rewrite of the normal slot's
    // build.
    const std::string normal = PPAdapter::GetString("lb.lastBossCardMetadata_Normal");
    ASSERT_FALSE(normal.empty());

    lb_->HandleLeaderboardBossSpawned(6);
    Fight(5);
    lb_->HandleLeaderboardBossFightAborted();
    // World 6 was sampled but never won, so the build of world 5 stays.
    EXPECT_EQ(lb_->bossBuild().lastBossCardMetadata()->bossWorldNumber, 5);

    SaveSlotManager::UseSlot(SaveSlot::Eternal);
    EXPECT_FALSE(lb_->bossBuild().lastBossCardMetadata()) << "the eternal slot has none yet";
    lb_->HandleLeaderboardBossSpawned(9);
    Fight(5);
    lb_->HandleLeaderboardBossDefeated(9);
    EXPECT_FALSE(PPAdapter::GetString("lb.lastBossCardMetadata_Eternal").empty());
    SaveSlotManager::UseSlot(SaveSlot::Normal);
    EXPECT_EQ(PPAdapter::GetString("lb.lastBossCardMetadata_Normal"), normal);
    EXPECT_EQ(lb_->bossBuild().lastBossCardMetadata()->bossWorldNumber, 5);
}

TEST_F(LeaderboardBossBuildRecorderTest, AStoredBuildOfAnotherSlotIsRejectedAndOneWithoutASlotIsAdopted) {
    PPAdapter::SetString("lb.lastBossCardMetadata_Normal", R"({"cardMetaVersion":1,"bossWorldNumber":3,"saveSlot":"Eternal"})");
    // The text is under the normal slot's key but names the other slot, and the name inside
    // decides.
    EXPECT_FALSE(lb_->bossBuild().LoadLastBossCardMetadata());
    PPAdapter::SetString("lb.lastBossCardMetadata_Normal", R"({"cardMetaVersion":1,"bossWorldNumber":3})");
    auto s = lb_->bossBuild().LoadLastBossCardMetadata();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->saveSlot, "Normal");
    // The older unscoped key is still read in the normal slot.
    PPAdapter::DeleteKey("lb.lastBossCardMetadata_Normal");
    PPAdapter::SetString("lb.lastBossCardMetadata", R"({"cardMetaVersion":1,"bossWorldNumber":8})");
    ASSERT_TRUE(lb_->bossBuild().LoadLastBossCardMetadata());
    EXPECT_EQ(lb_->bossBuild().LoadLastBossCardMetadata()->bossWorldNumber, 8);
    // One that does not read is deleted, so it does not fail again.
    PPAdapter::SetString("lb.lastBossCardMetadata_Normal", "{not json");
    EXPECT_FALSE(lb_->bossBuild().LoadLastBossCardMetadata());
    EXPECT_FALSE(PPAdapter::HasKey("lb.lastBossCardMetadata_Normal"));
}

TEST_F(LeaderboardBossBuildRecorderTest, ASubmissionTakesTheBuildOfItsWorldOnly) {
    worn_ = {Card("bow", CardType::Bow, 10), nullptr};
    lb_->HandleLeaderboardBossSpawned(5);
    Fight(5);
    lb_->HandleLeaderboardBossDefeated(5);
    EXPECT_TRUE(lb_->bossBuild().ResolveBossCardMetadataForSubmit(5, lb_->submitter().MetadataBuildNote()));
    EXPECT_FALSE(lb_->bossBuild().ResolveBossCardMetadataForSubmit(6, lb_->submitter().MetadataBuildNote()));
    // The first 21 characters of the note are left out of the comparison; substr throws if the
    // note is shorter than that.
    EXPECT_EQ(lb_->submitter().status().metadataBuild.substr(21), "snapshot-world-mismatch score=6 snapshotWorld=5");
    // World 6 has no finished fight, and the kept build is of world 5. The note must name the
    // running fight, so that check comes before the comparison of worlds.
    lb_->HandleLeaderboardBossSpawned(6);
    EXPECT_FALSE(lb_->bossBuild().ResolveBossCardMetadataForSubmit(6, lb_->submitter().MetadataBuildNote()));
    EXPECT_EQ(lb_->submitter().status().metadataBuild.substr(21), "tracking-active score=6");
}

}  // namespace
