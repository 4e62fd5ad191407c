/*
 * Plays whole submissions through the board client and checks what is left behind: the entry on
 * the board, the stored markers, the status lines and the log. In most tests Boot starts the
 * client, a score or a view is requested, Run lets the pending work finish, and Own reads the
 * player's entry back. Helpers supply the build that travels with a score, either by acting out a
 * boss fight or by storing a finished snapshot. The later tests need only the save store and cover
 * the submission block and the sorting of status lines.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/Item.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "eternal/PrestigeSpeedrunTracker.h"
#include "leaderboards/LeaderboardPanelBuilder.h"
#include "leaderboards/LeaderboardScoreSubmitter.h"
#include "leaderboards/LeaderboardUI.h"
#include "src/app/save/SaveTestSupport.h"
#include "src/leaderboards/BoardServicesFixture.h"

namespace {

using MyGame::PPAdapter;
using boardtest::BoardServicesTest;

// A bow worn for the whole fight of world `world`, so the win has a build to send.
void WinBossFight(LeaderboardManagerBody* lb, int world, std::shared_ptr<Item> bow, float seconds = 10) {
    // Static because the source lambda below hands out a span into this array and is still held by
    // the client after this function returns; a local array would leave that span dangling. A
    // later call replaces the bow in place.
    static std::array<std::shared_ptr<Item>, 1> worn;
    worn[0] = std::move(bow);
    lb->bossBuild().equippedCardsSource = [] { return std::span<const std::shared_ptr<Item>>(worn); };
    lb->HandleLeaderboardBossSpawned(world);
    // Steps of 0.5 are exact in binary, so the default 10 seconds gives exactly 20 samples with no
    // rounding drift. They must fall between the spawn and the defeat, which open and close the
    // fight they are counted for.
    for (float t = 0; t < seconds; t += 0.5f) lb->bossBuild().AccumulateEquippedCards(0.5f);
    lb->HandleLeaderboardBossDefeated(world);
}

// Only the attack varies by caller. The other values are fixed because the round-trip test further
// down expects them literally: level 3, drop world 12, soul power "1500" and crit chance 0.05.
std::shared_ptr<Item> Bow(int attack = 25) {
    auto bow = std::make_shared<Item>();
    bow->itemId = "bow-1";
    bow->cardType = CardType::Bow;
    bow->rarity = Rarity::Epic;
    bow->cLvl = 3;
    bow->dropWorldClvl = 12;
    bow->soulPower = engine::BigDouble(1500);
    bow->attack = attack;
    bow->attackSpeed = 3;
    bow->critChance = 0.05f;
    return bow;
}

TEST_F(BoardServicesTest, AFreshInstallSendsScoreOneOnceAndRemembersItBeforeItGoes) {
    LeaderboardManagerBody* lb = Boot();
    ASSERT_TRUE(lb->signIn().initialised());
    ASSERT_TRUE(lb->IsOnline());
    EXPECT_EQ(PPAdapter::GetInt("lb.initialScore"), 1);
    auto own = Own("BetaLeaderboard");
    ASSERT_TRUE(own.Succeeded());
    EXPECT_EQ(own.value->score, 1);

    // The next start sends no second initial score, even with the board emptied meanwhile.
    const int posts = gate_->scorePosts;
    Restart();
    Serve();
    // Set before Boot so that start-up already finds it.
    PPAdapter::SetInt("WorldNumber", 1);
    Boot();
    EXPECT_LE(gate_->scorePosts - posts, 1) << "at most the catch-up's own resend";
    EXPECT_EQ(PPAdapter::GetInt("lb.initialScore"), 1);
}

TEST_F(BoardServicesTest, StartingInTheEternalSlotSendsNoInitialScore) {
    // The slot has to be chosen before Boot, because the initial score is decided during start-up.
    SaveSlotManager::UseSlot(SaveSlot::Eternal);
    Boot();
    EXPECT_FALSE(PPAdapter::HasKey("lb.initialScore"));
    EXPECT_EQ(gate_->scorePosts, 0);
    // Skips the line's 21-character prefix so that the whole remainder is compared exactly. A
    // shorter line would make substr throw, which also fails the test.
    EXPECT_EQ(board_->submitter().status().standardCatchUp.substr(21), "skipped eternal-slot");
}

TEST_F(BoardServicesTest, StartUpCleansTheBlockAndReadsTheStoredName) {
    struct Case {
        const char* stored;
        const char* name;
    };
    // The name is trimmed, compared with "guest" regardless of case, and cut to 12 characters: the
    // 20 letters of the third case end at "l".
    const Case cases[] = {{" guest ", ""}, {"GUEST", ""}, {"Abcdefghijklmnopqrst", "Abcdefghijkl"}, {" Ada ", "Ada"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case needs a new start, since the name and the block are handled at start-up. Both
        // are therefore written after Restart and before Boot, and the log capture is opened
        // before Boot to catch the start-up message.
        Restart();
        Serve();
        PPAdapter::SetString("playerName", c.stored);
        WriteFile("leaderboard_submit_blocked.flag", "2026-01-01T00:00:00.0000000Z\ntest_boost\n");
        engine::LogCapture log;
        LeaderboardManagerBody* lb = Boot(0.5);
        EXPECT_EQ(lb->signIn().playerName(), c.name);
        EXPECT_TRUE(log.Contains("[LB] Permanent leaderboard submission block cleared (release_startup_cleanup)."));
        EXPECT_FALSE(FileExists("leaderboard_submit_blocked.flag"));
        EXPECT_FALSE(PPAdapter::HasKey("lb.permanentSubmissionBlock"));
    }
}

TEST_F(BoardServicesTest, AWonBossWaveSendsItsWorldWithTheBuildAndAConfirmation) {
    LeaderboardManagerBody* lb = Boot();
    // The fight must be finished before the score is submitted, as the build attached to the score
    // is the one kept from the won fight of the same world.
    WinBossFight(lb, 20, Bow());
    lb->SubmitScore(20, false);
    Run(1);
    auto own = Own("BetaLeaderboard");
    ASSERT_TRUE(own.Succeeded());
    EXPECT_EQ(own.value->score, 20);
    const auto build = LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(own.value->metadata);
    ASSERT_TRUE(build);
    EXPECT_EQ(build->bossWorldNumber, 20);
    ASSERT_EQ(build->bossCards.size(), 1u);
    EXPECT_EQ(build->bossCards[0].attack, 25);
    EXPECT_EQ(PPAdapter::GetInt("lb.standardBestCompletedLinear"), 20);
    EXPECT_EQ(PPAdapter::GetInt("lb.lastSubmittedLinear.BetaLeaderboard"), 20) << "read back by the confirmation";
    EXPECT_NE(lb->submitter().status().standardSubmit.find("ok context=Standard submit leaderboard=BetaLeaderboard score=20 detail=with-metadata"),
              std::string::npos)
        << lb->submitter().status().standardSubmit;
    // The confirmation reports through the catch-up line, not the submit line, so a submission
    // that was sent and then verified leaves its traces in two places.
    EXPECT_NE(lb->submitter().status().standardCatchUp.find("confirm-ok context=Standard submit confirm attempted=20 remote=20"),
              std::string::npos);
}

TEST_F(BoardServicesTest, ABuildTheServicesRefuseIsSentAgainWithoutIt) {
    LeaderboardManagerBody* lb = Boot();
    WinBossFight(lb, 7, Bow());
    // Armed after the fight and just before the submission, so the refusal hits the post that
    // carries the build. It covers one post only, which lets the retry through.
    gate_->refuseNextMetadata = true;
    engine::LogCapture log;
    lb->SubmitScore(7, false);
    Run(1);
    auto own = Own("BetaLeaderboard");
    ASSERT_TRUE(own.Succeeded());
    EXPECT_EQ(own.value->score, 7);
    // The score arrived but the metadata is empty, so the entry on the board comes from the second
    // attempt and not from the refused one.
    EXPECT_TRUE(own.value->metadata.empty());
    EXPECT_EQ(lb->submitter().status().standardSubmit.substr(21),
              "ok context=Standard submit leaderboard=BetaLeaderboard score=7 detail=metadata-retry reason=invalid "
              "argument code=1");
    EXPECT_TRUE(log.Contains("[LB] Standard submit: retrying 'BetaLeaderboard' score 7 without metadata so the "
                             "leaderboard entry can still update."));
    EXPECT_TRUE(log.Contains("validation error, metadataBytes="));
    EXPECT_TRUE(log.Contains("metadata: metadata is 2000 bytes; at most 1024"));
}

TEST_F(BoardServicesTest, CatchUpResendsAScoreTheBoardLost) {
    LeaderboardManagerBody* lb = Boot();
    // The board holds 35 while this install finished world 40 and thought it sent it.
    auto sent = Await(ServicesClient::Instance->AddScore("BetaLeaderboard", 35));
    ASSERT_TRUE(sent.Succeeded());
    // The stored number is the world being played, so 41 means that 40 is the last one finished.
    PPAdapter::SetInt("WorldNumber", 41);
    // Judged by the marker alone there would be nothing to send, as 40 equals the finished world.
    // Only reading the board, which has 35, reveals the loss.
    PPAdapter::SetInt("lb.lastSubmittedLinear.BetaLeaderboard", 40);
    engine::LogCapture log;
    lb->TriggerCatchUpAndRefresh();
    Run(1);
    EXPECT_TRUE(log.Contains("[LB] Catch-up marker was ahead of remote (40 local marker, 35 remote). Retrying score 40."));
    EXPECT_EQ(Own("BetaLeaderboard").value->score, 40);
    EXPECT_EQ(LeaderboardScoreSubmitter::GetLastSubmittedLinear("BetaLeaderboard"), 40);

    log.Clear();
    // Marker and board now agree on 40, so the same call has to end as up to date. Without that,
    // each catch-up would send the score again.
    lb->TriggerCatchUpAndRefresh();
    Run(1);
    EXPECT_NE(lb->submitter().status().standardCatchUp.find("up-to-date leaderboard=BetaLeaderboard local=40 remote=40"),
              std::string::npos);
}

TEST_F(BoardServicesTest, AScoreSentWhileTheServicesAreDownGoesOnceTheyAnswer) {
    LeaderboardManagerBody* lb = Boot();
    gate_->down = true;
    lb->SubmitScore(9, false);
    Run(1);
    // A queued score counts as a failed submission in the status line, with "queued" as its
    // detail, although the services client still holds it for later.
    EXPECT_EQ(ServicesClient::Instance->PendingScoreCount(), 1u);
    EXPECT_NE(lb->submitter().status().standardSubmit.find("failed context=Standard submit leaderboard=BetaLeaderboard score=9 detail=queued"),
              std::string::npos)
        << "not reported as sent";
    gate_->down = false;
    // Nothing submits the score a second time here. The services client has to empty its own queue
    // once the services answer.
    Run(5);
    EXPECT_EQ(ServicesClient::Instance->PendingScoreCount(), 0u);
    EXPECT_EQ(Own("BetaLeaderboard").value->score, 9);
}

TEST_F(BoardServicesTest, TheOwnEntryGetsItsBuildBackOnceASlotVisit) {
    LeaderboardManagerBody* lb = Boot();
    // Sent directly through the services client, past the submitter, so the entry gets its score
    // but no build.
    auto sent = Await(ServicesClient::Instance->AddScore("BetaLeaderboard", 12));
    ASSERT_TRUE(sent.Succeeded());
    WinBossFight(lb, 12, Bow());
    // A copy taken while the metadata is still empty, and passed to both calls below. The second
    // call therefore cannot notice from the entry that the build has arrived; only the remembered
    // key of board, player and score stops a second post.
    const BoardEntry entry = *Own("BetaLeaderboard").value;
    ASSERT_TRUE(entry.metadata.empty());
    const int before = gate_->metadataPosts;
    lb->submitter().BackfillOwnBuildMetadata(*lb, "BetaLeaderboard", entry);
    Run(0.5);
    lb->submitter().BackfillOwnBuildMetadata(*lb, "BetaLeaderboard", entry);
    Run(0.5);
    EXPECT_EQ(gate_->metadataPosts - before, 1) << "the key " << "BetaLeaderboard:" << entry.playerId << ":12:build-v2";
    EXPECT_FALSE(Own("BetaLeaderboard").value->metadata.empty());
}

TEST_F(BoardServicesTest, AnEternalWinSendsItsSpeedrunTimeToTheBracketOfItsWorld) {
    LeaderboardManagerBody* lb = Boot();
    SaveSlotManager::UseSlot(SaveSlot::Eternal);
    PrestigeSpeedrunTracker::BeginRun();
    // Moves the clock after BeginRun, so the run measures exactly 123456 ms. Less time must rank
    // higher, hence the score is a ceiling minus the elapsed time: 604800000 - 123456 = 604676544.
    now_ = now_ + engine::TimeSpan::FromMilliseconds(123456);
    lb->SubmitScore(25, false);
    Run(0.5);
    EXPECT_FALSE(Own("SR_W3").Succeeded()) << "world 25 is no tenth world";
    // World 20 is a multiple of ten and belongs to bracket 20 / 10 = 2, hence the board SR_W2.
    lb->SubmitScore(20, false);
    Run(0.5);
    auto own = Own("SR_W2");
    ASSERT_TRUE(own.Succeeded());
    EXPECT_EQ(own.value->score, 604800000 - 123456);
    EXPECT_EQ(PrestigeSpeedrunTracker::GetPreferredBracket(), 2);
    // The entry can be read without a success check because Boot has already put the initial score
    // on this board.
    EXPECT_FALSE(Own("BetaLeaderboard").value->score == 20) << "an eternal win never reaches the standard board";

    SaveSlotManager::UseSlot(SaveSlot::Normal);
    const int posts = gate_->scorePosts;
    // World 30 would qualify for a speedrun bracket too, so a single post shows that the slot, not
    // the world, decides whether a time is sent.
    lb->SubmitScore(30, false);
    Run(0.5);
    EXPECT_EQ(gate_->scorePosts - posts, 1) << "a normal-slot win sends its world only";
}

TEST_F(BoardServicesTest, MarkersBuildAndSessionOutliveARestartOfGameAndServices) {
    LeaderboardManagerBody* lb = Boot();
    WinBossFight(lb, 15, Bow());
    lb->SubmitScore(15, false);
    Run(1);
    // Noted before the restart for comparison afterwards. Own looks up the signed-in player's
    // entry, so a new identity would also lose sight of the score of 15.
    const std::string player = ServicesClient::Instance->PlayerId();
    Restart();
    Serve();
    // The pointer is taken again from the new Boot; the one from the earlier start is not used
    // past Restart.
    lb = Boot();
    EXPECT_EQ(ServicesClient::Instance->PlayerId(), player);
    ASSERT_TRUE(lb->bossBuild().lastBossCardMetadata());
    EXPECT_EQ(lb->bossBuild().lastBossCardMetadata()->bossWorldNumber, 15);
    EXPECT_EQ(PPAdapter::GetInt("lb.standardBestCompletedLinear"), 15);
    EXPECT_EQ(LeaderboardScoreSubmitter::GetLastSubmittedLinear("BetaLeaderboard"), 15);
    EXPECT_EQ(Own("BetaLeaderboard").value->score, 15);
}

TEST(LeaderboardScores, RemoteScoresRoundHalfToEvenAndBoardKeysAreCleaned) {
    // Exact halves go to the even neighbour, so 12.5 gives 12 while 13.5 gives 14. Plain rounding
    // up would turn 12.5 into 13 and make the board look one world ahead. Negative scores become
    // 0.
    const struct {
        double score;
        int world;
    } rounds[] = {{12.5, 12}, {13.5, 14}, {12.49, 12}, {-3, 0}, {0, 0}};
    for (const auto& r : rounds) EXPECT_EQ(LeaderboardScoreSubmitter::RoundBoardScore(r.score), r.world) << r.score;
    // The space and the exclamation mark each turn into an underscore, while a name of blanks
    // alone falls back to "default", so the key never ends in an empty board name.
    EXPECT_EQ(LeaderboardScoreSubmitter::BuildLastSubmittedLinearKey("My Board!"), "lb.lastSubmittedLinear.My_Board_");
    EXPECT_EQ(LeaderboardScoreSubmitter::BuildLastSubmittedLinearKey("  "), "lb.lastSubmittedLinear.default");
    EXPECT_EQ(LeaderboardScoreSubmitter::SpeedrunScoreForElapsed(0), 604800000);
    // The result stays between 0 and the ceiling: an elapsed time beyond it gives 0 rather than a
    // negative score, and a negative elapsed time counts as none.
    EXPECT_EQ(LeaderboardScoreSubmitter::SpeedrunScoreForElapsed(700000000), 0);
    EXPECT_EQ(LeaderboardScoreSubmitter::SpeedrunScoreForElapsed(-5), 604800000);
}

}  // namespace

namespace {

// A kept build of `cards` rich cards with orbs, spells and pets, for world `world`.
void KeepBuild(LeaderboardManagerBody* lb, int world, int cards, size_t nameLength, size_t petNameLength = 0) {
    // The snapshot is built by hand instead of through a fight so that its size can be steered:
    // the number of cards and the lengths of the card and pet names decide how far the submitter
    // must shrink it.
    LeaderboardBossCardMetadata s;
    s.cardMetaVersion = 1;
    s.bossWorldNumber = world;
    s.saveSlot = "Normal";
    for (int i = 0; i < cards; ++i) {
        // Attack and name both depend on the index, so a card that is lost, doubled or moved shows
        // up when the build is read back.
        auto bow = Bow(30 + i);
        bow->name = std::string(nameLength, static_cast<char>('a' + i % 26));
        bow->ratingAttack = "S";
        bow->critDamage = 1.5f;
        bow->finalDamage = 2.5f;
        bow->accuracy = 7;
        bow->attackDamagePercent = 3.25f;
        bow->soulPowerChance = 0.01f;
        bow->legendaryPrefix = LegendaryPrefix::ArrowHaste;
        bow->legendaryPrefixValue = 4;
        bow->isMythicEffectCard = true;
        bow->mythicEffect = EternalMythicEffect::DoubleDamage;
        bow->mythicEffectValue = 2;
        // The 80 is the share of the fight for which the card was worn; it is read back as
        // equippedPercent.
        s.bossCards.push_back(*LeaderboardMetadataCodec::CreateBossCardMetadataEntry(bow.get(), 80));
    }
    // Serialised only after the loop, because the JSON text has to hold the same cards as the
    // vector.
    s.bossCardsJson = LeaderboardMetadataCodec::SerializeBossCardEntries(s.bossCards);
    s.legendaryOrbs = std::vector<LeaderboardLegendaryOrbMetadata>{{0, "ArrowHaste", 12.5f}};
    s.equippedSpells = std::vector<LeaderboardEquippedSpellMetadata>{{1, "Meteor", -1, 4, "Epic"}};
    const std::string pet = petNameLength ? std::string(petNameLength, 'x') : std::string("Fox");
    s.equippedPets = std::vector<LeaderboardEquippedPetMetadata>{{0, pet, 5, 3, 2, "Rare"}};
    s.orbSlotCount = 3;
    // Mask 7 covers all 3 orb slots, but 15 sets four bits for 6 spell slots. The spell mask
    // therefore cannot be recovered from the slot count and must itself survive the trip.
    s.orbSlotUnlockMask = 7;
    s.spellSlotCount = 6;
    s.spellSlotUnlockMask = 15;
    PPAdapter::SetString("lb.lastBossCardMetadata_Normal", LeaderboardMetadataCodec::SerializeBossCardMetadataSnapshot(s));
    // Announcing the slot makes the client take up the stored snapshot, so this has to follow the
    // write above.
    lb->HandleLeaderboardSaveSlotChanged(SaveSlot::Normal);
}

TEST_F(BoardServicesTest, TheBuildSentInEachStepReadsBackFromTheServices) {
    LeaderboardManagerBody* lb = Boot();
    // Each row gives a build size, the stage expected for it and the parts that survive. Compact
    // gives up names and ratings, minimal the mythic effects as well, and the pruned forms also
    // drop the pets. In the third row, for example, a pet name of 700 characters turns the compact
    // form of the second row into compact-pruned.
    const struct {
        int cards;
        size_t name, pet;
        const char* stage;
        bool names, ratings, mythic, pets;
    } steps[] = {
        {2, 8, 0, "full-json", true, true, true, true},
        {3, 200, 0, "compact", false, false, true, true},
        {3, 200, 700, "compact-pruned", false, false, true, false},
        {12, 10, 0, "minimal", false, false, false, true},
        {12, 10, 300, "minimal-pruned", false, false, false, false},
    };
    int world = 10;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.stage);
        // Runs from 11 to 15, so each step has a score of its own and the check of score against
        // world proves that the entry read is not left over from the step before.
        ++world;
        KeepBuild(lb, world, step.cards, step.name, step.pet);
        lb->SubmitScore(world, false);
        Run(1);
        // Asserted rather than expected, because the flags of the row describe this stage only and
        // the later checks would mislead for another.
        ASSERT_NE(lb->submitter().status().metadataBuild.find(std::string("payload=") + step.stage), std::string::npos)
            << lb->submitter().status().metadataBuild;
        auto own = Own("BetaLeaderboard");
        ASSERT_TRUE(own.Succeeded());
        ASSERT_EQ(own.value->score, world);
        auto read = LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(own.value->metadata);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bossWorldNumber, world);
        // Must hold before the loop below indexes the cards.
        ASSERT_EQ(read->bossCards.size(), static_cast<size_t>(step.cards));
        for (int i = 0; i < step.cards; ++i) {
            const LeaderboardBossCardMetadataEntry& c = read->bossCards[static_cast<size_t>(i)];
            EXPECT_EQ(c.attack, 30 + i);
            EXPECT_EQ(c.level, 3);
            EXPECT_FLOAT_EQ(c.equippedPercent, 80);
            EXPECT_EQ(c.dropWorldClvl, 12);
            EXPECT_EQ(c.soulPower, "1500");
            EXPECT_FLOAT_EQ(c.critChance, 0.05f);
            // Once the name is dropped, the reader makes one from rarity and card type, so all the
            // bows read "Epic Bow". In the first step card 1 keeps its own name, "bbbbbbbb".
            EXPECT_EQ(c.name, step.names ? std::string(step.name, static_cast<char>('a' + i)) : "Epic Bow");
            EXPECT_EQ(c.ratingAttack, step.ratings ? "S" : "");
            EXPECT_EQ(c.mythicEffect, step.mythic ? "DoubleDamage" : "");
        }
        // Orbs and spells have to survive in all five steps, even where pets and card details are
        // given up.
        ASSERT_TRUE(read->legendaryOrbs);
        EXPECT_EQ((*read->legendaryOrbs)[0].prefix, "ArrowHaste");
        EXPECT_FLOAT_EQ((*read->legendaryOrbs)[0].value, 12.5f);
        ASSERT_TRUE(read->equippedSpells);
        EXPECT_EQ((*read->equippedSpells)[0].name, "Meteor");
        EXPECT_EQ((*read->equippedSpells)[0].level, 4);
        // A pruned step gives up the pets first and keeps the rest.
        if (step.pets) {
            ASSERT_TRUE(read->equippedPets && !read->equippedPets->empty());
            EXPECT_EQ((*read->equippedPets)[0].name, "Fox");
            EXPECT_EQ((*read->equippedPets)[0].starLevel, 3);
        } else {
            // A missing list and an empty one both count as pruned.
            EXPECT_TRUE(!read->equippedPets || read->equippedPets->empty());
        }
        EXPECT_EQ(read->spellSlotUnlockMask, 15);
    }
}

}  // namespace

namespace {

TEST_F(BoardServicesTest, AnEternalWinGoesToTheRunningWindowsBoardWithTheWindowInItsMetadata) {
    LeaderboardManagerBody* lb = Boot();
    // Switched before the fight, so that the build is recorded and the win submitted with the
    // eternal slot active.
    SaveSlotManager::UseSlot(SaveSlot::Eternal);
    WinBossFight(lb, 7, Bow());
    lb->SubmitScore(7, false);
    Run(1);
    auto own = Own("EW_TUE");
    ASSERT_TRUE(own.Succeeded());
    EXPECT_EQ(own.value->score, 7);
    // Read as plain JSON because the window's fields and the build's share one object, and the
    // test needs both. The window lasts 24 hours, from 08:00 UTC to 08:00 UTC, and its id carries
    // the date on which it starts.
    const auto m = nlohmann::json::parse(own.value->metadata);
    EXPECT_EQ(m["windowId"], "20261229-TUE");
    EXPECT_EQ(m["slot"], "Tuesday");
    EXPECT_EQ(m["startUtc"], "2026-12-29T08:00:00.0000000Z");
    EXPECT_EQ(m["endUtc"], "2026-12-30T08:00:00.0000000Z");
    EXPECT_EQ(m["bw"], 7) << "with the fight's build";
    // The submitted score is stored together with its window, since a wave number means nothing
    // once another window is running.
    EXPECT_EQ(PPAdapter::GetString("ew_score_submitted_window"), "20261229-TUE");
    EXPECT_EQ(PPAdapter::GetInt("ew_score_submitted_linear"), 7);
    EXPECT_NE(lb->submitter().status().eternalSubmit.find("ok context=Eternal Wave submit leaderboard=EW_TUE score=7"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(BoardServicesTest, ShowingTheRunningWindowsBoardFirstSendsTheRunsRecordedProgress) {
    LeaderboardManagerBody* lb = Boot();
    // An eternal world 12 recorded for this window that never reached its board.
    PPAdapter::SetString("ew_score_completed_window", "20261229-TUE");
    // The completed marker stands at 12 while the test sets no submitted one. That gap is what the
    // view must close before it fetches the board, and the submitted marker then reaches 12 as
    // well.
    PPAdapter::SetInt("ew_score_completed_linear", 12);
    lb->BindPanel(BuildPanel());
    engine::LogCapture log;
    lb->ShowEternalWaveLeaderboard();
    Run(2);
    EXPECT_TRUE(log.Contains("[LB] Eternal Wave catch-up submitted: score=12, leaderboard=EW_TUE, window=20261229-TUE."));
    auto own = Own("EW_TUE");
    ASSERT_TRUE(own.Succeeded());
    EXPECT_EQ(own.value->score, 12);
    EXPECT_EQ(lb->boardPanel().eternalRows().size(), 1u) << "the board is drawn with the caught-up score";
    EXPECT_EQ(PPAdapter::GetInt("ew_score_submitted_linear"), 12);
}

TEST_F(BoardServicesTest, TheRunningWindowsBoardGetsTheOwnBuildBackOnceBeforeItIsDrawn) {
    LeaderboardManagerBody* lb = Boot();
    SaveSlotManager::UseSlot(SaveSlot::Eternal);
    WinBossFight(lb, 7, Bow());
    // Wave 7 reached the board without its build (an older game, a refused build).
    ASSERT_TRUE(Await(ServicesClient::Instance->AddScore("EW_TUE", 7)).Succeeded());
    // A second player with 30 stands above the own 7, so the board's total of 2 differs from the
    // single entry fetched below.
    ASSERT_TRUE(live_->store().AddFakeEntries("EW_TUE", {{"crowd0000000000000000001", "Crowd", 30}}, 1798531200000));
    lb->tuning().eternalWaveMaxEntries = 0;
    lb->BindPanel(BuildPanel());
    engine::LogCapture log;
    // Counted after the setup, so the difference at the end covers only the view and the refresh.
    const int before = gate_->metadataPosts;
    lb->ShowEternalWaveLeaderboard();
    Run(2);
    EXPECT_TRUE(log.Contains("[LB Cards] Backfilled Eternal Wave build metadata for own wave 7."));
    auto own = Own("EW_TUE");
    ASSERT_TRUE(own.Succeeded());
    const auto m = nlohmann::json::parse(own.value->metadata);
    // The backfill has to write the window's fields along with the build; sending the build alone
    // would lose the window id.
    EXPECT_EQ(m["windowId"], "20261229-TUE");
    EXPECT_EQ(m["bw"], 7);
    EXPECT_TRUE(log.Contains("[LB] Eternal Wave fetch: leaderboard=EW_TUE, window=20261229-TUE, results=1, total=2."))
        << "a limit of 0 asks for one entry";
    EXPECT_NE(lb->submitter().status().eternalFetch.find(" ok-active leaderboard=EW_TUE window=20261229-TUE self=7 results=1 total=2"),
              std::string::npos)
        << lb->submitter().status().eternalFetch;
    EXPECT_EQ(lb->boardPanel().eternalRows().size(), 1u);
    // The own rank is drawn in a container of its own, apart from the one row of the list.
    EXPECT_EQ(lb->panel()->speedrunOwnRankContainer->transform().childCount(), 1);

    // A refresh goes through the same fetch again but must not repeat the backfill.
    lb->RefreshNow();
    Run(2);
    EXPECT_EQ(gate_->metadataPosts - before, 1) << "once a slot visit";
}

TEST_F(BoardServicesTest, OnAMondayTheEternalViewShowsLastSaturdaysArchivedBoard) {
    // Set before Boot so that the score of 9 is sent while Saturday's window is running.
    now_ = *engine::DateTime::FromParts(2026, 12, 26, 12, 0, 0, 0, engine::DateTimeKind::Utc);  // Saturday's window
    LeaderboardManagerBody* lb = Boot();
    ASSERT_TRUE(Await(ServicesClient::Instance->AddScore("EW_SAT", 9)).Succeeded());
    // Moving the clock past that window ends it. With none running, the view falls back to the
    // archived version of the last board, from which both the row and self=9 are taken.
    now_ = *engine::DateTime::FromParts(2026, 12, 28, 9, 0, 0, 0, engine::DateTimeKind::Utc);  // Monday, no window
    lb->BindPanel(BuildPanel());
    lb->ShowEternalWaveLeaderboard();
    Run(2);
    EXPECT_EQ(lb->panel()->speedrunBracketLabel->text(), "Eternal Wave - Saturday (Archived)");
    EXPECT_NE(lb->submitter().status().eternalFetch.find(" ok-archived leaderboard=EW_SAT window=20261226-SAT version=EW_SAT_20261226_1 self=9"),
              std::string::npos)
        << lb->submitter().status().eternalFetch;
    EXPECT_EQ(lb->boardPanel().eternalRows().size(), 1u);
}

}  // namespace

namespace {

// The block lives in preferences and a marker file, so the save fixture is enough and no board
// services are started.
class SubmissionBlockTest : public savetest::SaveTest {};

TEST_F(SubmissionBlockTest, ClearingThePermanentBlockRemovesEveryFormOfIt) {
    // The block is planted in all its forms: each listed key directly in the store, the flag and
    // its source through the adapter, and the marker file. One left behind could bring the block
    // back.
    for (std::string_view key : LeaderboardScoreSubmitter::PermanentSubmissionBlockPreferenceKeys) Store().SetString(key, "1");
    PPAdapter::SetInt("lb.permanentSubmissionBlock", 1);
    PPAdapter::SetString("lb.permanentSubmissionBlockSource", "test_boost");
    WriteFile("leaderboard_submit_blocked.flag", "2026-01-01T00:00:00.0000000Z\ntest_boost\n");

    engine::LogCapture log;
    LeaderboardScoreSubmitter::ClearPermanentSubmissionBlockForTesting("unit");
    for (std::string_view key : LeaderboardScoreSubmitter::PermanentSubmissionBlockPreferenceKeys)
        EXPECT_FALSE(Store().HasKey(key)) << key;
    EXPECT_FALSE(FileExists("leaderboard_submit_blocked.flag"));
    // The removal must already be written out; a deletion still pending could be lost and the
    // block would return at the next start.
    EXPECT_FALSE(Store().HasPendingChanges());
    EXPECT_FALSE(LeaderboardScoreSubmitter::HasPermanentSubmissionBlock());
    EXPECT_TRUE(log.Contains("[LB] Deleted permanent leaderboard block marker (unit)."));
    EXPECT_TRUE(log.Contains("[LB] Permanent leaderboard submission block cleared (unit)."));

    log.Clear();
    // Clearing twice is allowed. The summary line is logged each time, the deletion line only when
    // there was a marker file.
    LeaderboardScoreSubmitter::ClearPermanentSubmissionBlockForTesting("again");
    EXPECT_FALSE(log.Contains("Deleted permanent")) << "no marker, nothing to report deleting";
    EXPECT_TRUE(log.Contains("[LB] Permanent leaderboard submission block cleared (again)."));
}

TEST_F(SubmissionBlockTest, AMarkerFileAloneRestoresTheBlock) {
    // The content holds neither a time nor a source, so the presence of the file is what counts.
    WriteFile("leaderboard_submit_blocked.flag", "x\n");
    // The query also writes: finding the file, it restores the flag and records "marker_file" as
    // the source. The two checks below therefore have to come after it.
    EXPECT_TRUE(LeaderboardScoreSubmitter::HasPermanentSubmissionBlock());
    EXPECT_EQ(PPAdapter::GetInt("lb.permanentSubmissionBlock"), 1);
    EXPECT_EQ(PPAdapter::GetString("lb.permanentSubmissionBlockSource"), "marker_file");
}

TEST_F(SubmissionBlockTest, SubmissionsAreHeldBackByAPermanentBlockOrAnOverriddenTestFlag) {
    struct Case {
        bool permanent, flag, override;
        bool blocked;
    };
    // Blocked means permanent, or flag and override together. The flag alone does nothing, and
    // neither does the override alone.
    const Case cases[] = {
        {false, false, false, false}, {false, true, false, false}, {false, true, true, true},
        {true, false, false, true},   {false, false, true, false},
    };
    auto* lb = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.permanent << c.flag << c.override);
        // The permanent flag is stored and would carry over: without this, the fourth case would
        // still block the fifth, which expects no block.
        LeaderboardScoreSubmitter::ClearPermanentSubmissionBlockForTesting("case");
        if (c.permanent) PPAdapter::SetInt("lb.permanentSubmissionBlock", 1);
        lb->tuning().blockLeaderboardSubmissions = c.flag;
        lb->tuning().allowReleaseLeaderboardSubmissionBlock = c.override;
        EXPECT_EQ(lb->ShouldBlockScoreSubmission(), c.blocked);
    }
}

}  // namespace

namespace {

// Each attempt's line lands under its kind, the kind read from the context case aside.
TEST_F(SubmissionBlockTest, SubmitStatusLinesGoUnderTheContextsKind) {
    auto* lb = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    struct Case {
        const char* context;
        // A pointer to member, so that each case names the status line in which its attempt must
        // appear.
        const std::string LeaderboardScoreSubmitter::StatusLines::*line;
    };
    using S = LeaderboardScoreSubmitter::StatusLines;
    for (const Case& c : {Case{"Eternal Wave submit", &S::eternalSubmit}, Case{"eternal wave catch-up", &S::eternalSubmit},
                          Case{"Speedrun W3", &S::speedrunSubmit}, Case{"SPEEDRUN", &S::speedrunSubmit},
                          Case{"Standard submit", &S::standardSubmit}}) {
        // The half in 2.5 shows that the score is written as given and not rounded to a world. The
        // detail consists of blanks only, which must count as none.
        lb->submitter().RecordSubmitDiagnostic(c.context, "B", 2.5, true, "  \t");
        const std::string& line = lb->submitter().status().*c.line;
        EXPECT_NE(line.find(std::string("context=") + c.context + " leaderboard=B score=2.5"), std::string::npos) << c.context;
        EXPECT_EQ(line.find("detail="), std::string::npos) << "a blank detail is left out";
    }
    // A detail with any text in it is kept unchanged, including the spaces around it; trimming
    // only decides whether it is blank.
    lb->submitter().RecordSubmitDiagnostic("Standard submit", "B", 1, false, " queued ");
    EXPECT_NE(lb->submitter().status().standardSubmit.find("failed context=Standard submit leaderboard=B score=1 detail= queued "),
              std::string::npos);
}

}  // namespace
