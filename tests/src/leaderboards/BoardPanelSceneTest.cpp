// The board panel in the game scene: the rank screen's "Board" and "Eternal" tabs over the
// services in process, with other players on the board.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/boot/LoadingScreen.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Clipboard.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/net/NetSettings.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RichText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTestDriver.h"
#include "app/ui/TooltipSystem.h"
#include "cards/Card.h"
#include "leaderboards/EternalWaveRewardPanelView.h"
#include "leaderboards/LeaderboardBuildViewer.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "leaderboards/LeaderboardRowUI.h"
#include "leaderboards/LeaderboardUI.h"
#include "leaderboards/PanelSwitcher.h"
#include "eternal/PrestigeManager.h"
#include "eternal/PrestigeSpeedrunTracker.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/EnemyMovement.h"
#include "pets/PetManager.h"
#include "run/EnemySpawnerBody.h"
#include "spells/SpellManagerBody.h"
#include "run/EnemySpawner.h"
#include "services/ServicesClient.h"
#include "engine/ui/InputField.h"
#include "support/EngineFixture.h"
#include "tools/InProcessServices.h"
#include "src/run/SpawnerProbe.h"

namespace {

using engine::UiTestDriver;

// Names the services would refuse still reach the game through a page: this rewrites one.
class RenamingClient : public engine::IHttpClient {
public:
    // Answers before returning: the task handed back is already complete, so the game sees the
    // reply without waiting for a frame. Each match of `from` in the body is replaced in turn,
    // searching again from the start, which ends only because `to` does not itself contain `from`.
    engine::Task<engine::HttpResponse> Send(engine::HttpRequest request) override {
        // Counted before the answer is known and whatever its status, so a name the services turn
        // down counts as a call too.
        if (request.url.find("/players/me/name") != std::string::npos) ++renameCalls;
        engine::HttpResponse res = inner_->Answer(request);
        for (size_t at; (at = res.body.find(from)) != std::string::npos;) res.body.replace(at, from.size(), to);
        return engine::Task<engine::HttpResponse>::FromResult(std::move(res));
    }
    // The closing quote is part of the match, so only the exact name P0 is rewritten, not a longer
    // name that starts with it.
    std::string from = "\"playerName\":\"P0\"";
    std::string to = "\"playerName\":\"<size=200>X</size>\"";
    int renameCalls = 0;

private:
    std::shared_ptr<engine::InProcessNetwork> inner_ = std::make_shared<engine::InProcessNetwork>();
};

// Holds the answers to the player's own standard score while `hold` is set, as a slow
// network would, until `Release`.
class HoldingClient : public engine::IHttpClient {
public:
    // The services have already dealt with the request when its answer is held: only the reply is
    // late, and it carries the state of the moment it was asked for. Other requests complete at
    // once, even while `hold` is set.
    engine::Task<engine::HttpResponse> Send(engine::HttpRequest request) override {
        engine::HttpResponse res = inner_->Answer(request);
        if (hold && request.method == engine::HttpMethod::Get &&
            request.url.find("BetaLeaderboard/scores/self") != std::string::npos) {
            // The completion source is kept beside its response, and the task comes from the
            // stored source, so `Release` can later finish exactly the task the caller is waiting
            // on.
            held_.push_back({{}, std::move(res)});
            return held_.back().first.GetTask();
        }
        return engine::Task<engine::HttpResponse>::FromResult(std::move(res));
    }
    // Completes the waiting tasks in the order they were asked for. It leaves `hold` as it is: a
    // test clears that itself if later requests are to pass.
    void Release() {
        for (auto& [source, res] : held_) source.TrySetResult(res);
        held_.clear();
    }
    size_t heldCount() const { return held_.size(); }
    bool hold = false;

private:
    std::shared_ptr<engine::InProcessNetwork> inner_ = std::make_shared<engine::InProcessNetwork>();
    std::vector<std::pair<engine::TaskCompletionSource<engine::HttpResponse>, engine::HttpResponse>> held_;
};

// Down: every request fails as if the services could not be reached.
class DownClient : public engine::IHttpClient {
public:
    engine::Task<engine::HttpResponse> Send(engine::HttpRequest) override {
        return engine::Task<engine::HttpResponse>::FromResult(
            engine::HttpResponse::Failure(engine::HttpResult::ConnectionError, "refused"));
    }
};

// Runs the game scene against services living in the same process. A test seeds other players
// first, then calls `LoadGame`, then opens a tab. All of it hangs on `now_`: the wall clock reads
// that field at each call, so a test moves the date by assigning it, and the clock stands still in
// between.
class BoardPanelScene : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's
        // folders. The folder is emptied first because an id can come round again after a run that
        // did not clean up.
        dir_ = (std::filesystem::temp_directory_path() / ("vellisk-board-panel-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::PrefStore::SetDefault(nullptr);
        engine::DataFolder::Set(dir_);
        // The source captures the fixture, not a copy of the time, which is what lets a later
        // change of `now_` take effect.
        engine::WallClock::SetSource([this] { return now_; });
        std::string error;
        // The services keep their files below the test's own folder, so each test starts with an
        // empty board. If they do not start, the fatal failure here keeps the test body from
        // running, while `TearDown` still runs and copes with an empty `live_`.
        live_ = vellisk::ServeServicesInProcess(dir_ + "/services", 3, error, false);
        ASSERT_TRUE(live_) << error;
    }
    // Order matters: the application is reset while the services still exist, then the services
    // go, and only then is the folder that holds their files and the game's data deleted. The base
    // class, set up first, is torn down last.
    void TearDown() override {
        engine::Application::ResetForTests();
        live_.reset();
        engine::PrefStore::SetDefault(nullptr);
        engine::DataFolder::Reset();
        std::filesystem::remove_all(dir_);
        EngineTest::TearDown();
    }
    // Hands a request straight to the services' router, past the engine's HTTP client. It
    // therefore works before `LoadGame`, is not counted, held or renamed by a test client, and can
    // act as another player. Without a token no Authorization header is sent, which is how a new
    // player signs up.
    services::Response Call(const std::string& method, const std::string& path, const std::string& body,
                            const std::string& token = {}) {
        services::Request r;
        r.method = method;
        r.path = path;
        r.body = body;
        if (!token.empty()) r.headers.emplace_back("Authorization", "Bearer " + token);
        return live_->router().Handle(std::move(r));
    }
    // Other players with their scores: P0 scores highest, with `metadata` when given.
    void Seed(int players, const char* board = "BetaLeaderboard", const nlohmann::json& metadata = nullptr) {
        for (int i = 0; i < players; ++i) {
            // Signing up returns the token that makes the next two calls act as this player.
            auto who = nlohmann::json::parse(Call("POST", "/v1/players/anonymous", "{}").body);
            const std::string token = who["token"];
            Call("PUT", "/v1/players/me/name", nlohmann::json{{"name", "P" + std::to_string(i)}}.dump(), token);
            // Scores fall by one per player, so there are no ties and the order is fixed: P0 has
            // 500, P1 has 499, and the last of 120 has 381. All stay far above the game's own
            // player, who has a score of 1.
            nlohmann::json score{{"score", 500 - i}};
            if (i == 0 && !metadata.is_null()) score["metadata"] = metadata;
            Call("POST", std::string("/v1/leaderboards/") + board + "/scores", score.dump(), token);
        }
    }
    // Brings the game up to a running scene in the order it needs: the slot and the HTTP client
    // first, so that startup already talks through the test's client, then the content path and
    // the startup phase, the unlock keys, and last the scene. Anything the first fetches should
    // see must be seeded before this call.
    void LoadGame(std::shared_ptr<engine::IHttpClient> client = std::make_shared<RenamingClient>()) {
        engine::Screen::SetSize(720, 1280);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        engine::Http::SetClient(std::move(client));
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        // Set before the scene is loaded, so that its objects find these panels already unlocked.
        // Without the last key the rank button would stay hidden and `OpenRankTab` would have
        // nothing to click.
        for (const char* key : {"MilestoneManager_v3_IntroCompleted", "MilestoneManager_v3_SpellPanelUnlockedBySpellSpawn",
                                "MilestoneManager_v3_ArmoryPanelUnlockedByBowSpawn",
                                "MilestoneManager_v3_SoulArmoryPanelUnlockedBySoulRelease",
                                "MilestoneManager_v3_SkillMasteryUnlockedByBossEssence",
                                "UIUnlock.RankedBannerButton_World11"})  // the rank button shows from world 11
            MyGame::PPAdapter::SetInt(key, 1);
        engine::SceneManager::LoadSceneImmediate("TD");
        // Keeps a run from starting by itself, and the spawner from waiting for a cloud snapshot,
        // before the frames below are played. A test that needs a fight starts it itself.
        if (EnemySpawner* spawner = EnemySpawner::Instance) {
            spawnerprobe::TuningOf(spawner).autoStartGameOnSceneStart = false;
            spawnerprobe::TuningOf(spawner).waitForCloudPrefsSnapshotOnStartup = false;
        }
        // The loading screen is kept from running and taken out of the scene, since the tests
        // click on the HUD directly.
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) {
            screen->autoRunOnStart = false;
            screen->gameObject()->SetActive(false);
        }
        // Six seconds of game time, 120 steps of 0.05, for the sign-in and the first score to go
        // through. Tests check `IsOnline` or the own row right after this without waiting any
        // further.
        Frames(120, 0.05f);
    }
    // Opens the rank screen from the HUD on one of its tabs.
    void OpenRankTab(const char* tab, int frames) {
        // A failed assertion here only leaves this helper, not the test that called it. That is
        // why callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(UiTestDriver::Click("RankButton"));
        Frames(10, 0.05f);
        ASSERT_TRUE(UiTestDriver::Click(tab));
        // The caller chooses how long the tab gets to fetch and draw: 40 frames are two seconds of
        // game time, 10 are half a second.
        Frames(frames, 0.05f);
    }
    // Takes pictures only when VELLISK_SHOT_DIR is set and otherwise changes nothing. With it set,
    // the screen is left at 1080x1920 afterwards, so steps following a shot must hold at either
    // size.
    void Shot(const std::string& name) {
        const char* dir = std::getenv("VELLISK_SHOT_DIR");
        if (!dir) return;
        for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
            engine::Screen::SetSize(w, h);
            // Two frames let the layout settle at the new size before the picture is taken.
            Frames(2);
            std::string err;
            ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(dir) + "/" + name + "-" + std::to_string(w) + ".png", w, h, &err))
                << err;
        }
    }
    // The index is a place on the page on display, not a rank: on the page of ranks 101-121, row 0
    // is rank 101. An index past the end or an empty entry gives null; a negative index is not
    // checked. The list is read afresh at each call, so look a row up again after a fetch rather
    // than keeping the pointer.
    LeaderboardRowUI* Row(int i) const {
        const auto& rows = LeaderboardManagerBody::Running()->boardPanel().spawnedRows();
        return i < static_cast<int>(rows.size()) && rows[static_cast<size_t>(i)] ? rows[static_cast<size_t>(i)]->GetComponent<LeaderboardRowUI>() : nullptr;
    }
    void PullAndExpectAFetch();
    std::string dir_;
    std::unique_ptr<services::Services> live_;
    // A Tuesday, two hours into the eternal window that runs from 08:00 that day to 08:00 on
    // Wednesday. Tests that need a closed window or a later fetch time assign another moment.
    engine::DateTime now_ = *engine::DateTime::FromParts(2026, 12, 29, 10, 0, 0, 0, engine::DateTimeKind::Utc);
};

// Walks through both pages of a board of 121 and then the eternal tab. P0's name arrives as markup
// through `RenamingClient`, so the name checks cover text that must be shown and not obeyed.
TEST_F(BoardPanelScene, TheBoardTabShowsAPageWithCrownsLeaguesTheOwnRowAndNamesAsTyped) {
    Seed(120);
    LoadGame();
    LeaderboardManagerBody* lb = LeaderboardManagerBody::Running();
    ASSERT_NE(lb, nullptr);
    ASSERT_TRUE(lb->IsOnline());
    ASSERT_NO_FATAL_FAILURE(OpenRankTab("BoardTab", 40));
    // The player (score 1) is 121st of 121: the page of ranks 101-121, then the first page.
    EXPECT_EQ(lb->boardPanel().currentStandardPageIndex(), 1);
    // 120 seeded players and the game's own. With 100 to a page, rank 121 lies on page index 1,
    // which holds the 21 rows left over.
    EXPECT_EQ(UiTestDriver::Text("PlayersCount"), "121 players competing");
    EXPECT_NE(UiTestDriver::Get<engine::Label>("PageRange")->text().find("Rank 101-121"), std::string::npos);
    ASSERT_EQ(lb->boardPanel().spawnedRows().size(), 21u);
    LeaderboardRowUI* own = nullptr;
    // Looks through the whole page for the star instead of assuming the last row, so a wrong order
    // and a missing star fail in different checks.
    for (int i = 0; i < 21; ++i)
        if (Row(i) && Row(i)->StarImage->gameObject()->activeSelf()) own = Row(i);
    ASSERT_NE(own, nullptr) << "the own row is starred";
    // The rank is padded to three characters and followed by a dot and two spaces, six characters
    // in all: "121.  " here and "  1.  " for the first. The checks below cut the name off at
    // position 6 for this reason.
    EXPECT_EQ(own->NameText->plainText().substr(0, 6), "121.  ");
    EXPECT_EQ(own->WorldText->text(), "1-1");
    EXPECT_EQ(own->LeagueText->text(), "Emerald");
    EXPECT_EQ(own->NameText->text().find("<u>"), std::string::npos) << "the list's own row is marked by its star";
    // The own row under the list underlines the name, never the rank before it.
    engine::RectTransform* ownParent = lb->panel()->ownRankContainer.get();
    // Exactly one child: each redraw has to replace the pinned row and not add another.
    ASSERT_EQ(ownParent->transform().childCount(), 1);
    auto* pinned = ownParent->transform().GetChild(0)->gameObject()->GetComponent<LeaderboardRowUI>();
    // The expected text is built from the plain name, escaped again, because the label's raw text
    // holds both real markup, the underline, and the player's name, which must stay literal.
    EXPECT_EQ(pinned->NameText->text(), "121.  <u>" + engine::RichText::Escape(pinned->NameText->plainText().substr(6)) + "</u>");
    Shot("board-page-2");

    ASSERT_TRUE(UiTestDriver::Click("FirstPage"));
    Frames(40, 0.05f);
    EXPECT_EQ(lb->boardPanel().currentStandardPageIndex(), 0);
    ASSERT_EQ(lb->boardPanel().spawnedRows().size(), 100u);
    // Crowns go by place: gold for row 0, silver for row 1, none for row 3, which is fourth.
    EXPECT_TRUE(Row(0)->CrownImage->gameObject()->activeSelf());
    EXPECT_TRUE(Row(0)->CrownImage->transform().IsChildOf(&Row(0)->transform())) << "the row's own crown";
    EXPECT_TRUE(Row(0)->CrownImage->gameObject()->activeInHierarchy());
    EXPECT_EQ(Row(0)->CrownImage->color, (engine::Color{1, 0.84f, 0, 1}));
    EXPECT_EQ(Row(1)->CrownImage->color, (engine::Color{0.75f, 0.75f, 0.78f, 1}));
    EXPECT_FALSE(Row(3)->CrownImage->gameObject()->activeSelf());
    // The cut counts the dots: "<size=200>" is ten characters and the two dots make twelve. The
    // cut name still holds a whole opening tag, which is what the size checks below rely on.
    EXPECT_EQ(Row(0)->NameText->plainText(), "  1.  <size=200>..") << "another player's name shows as typed (cut to 12)";
    // Row 1 carries the ordinary name P1 and serves as the measure. If the tag were obeyed, row 0
    // would come out larger in font size and line height.
    EXPECT_EQ(Row(0)->NameText->resolvedFontSize(), Row(1)->NameText->resolvedFontSize()) << "at row size";
    EXPECT_FLOAT_EQ(Row(0)->NameText->preferredHeight(), Row(1)->NameText->preferredHeight()) << "no tag grows the line";
    EXPECT_EQ(Row(0)->LeagueText->text(), "Diamond");
    EXPECT_EQ(Row(0)->WorldText->text(), "51-1") << "best world 500: world 51, stage 1 is next";
    // Turning to the first page must not overwrite the player's own rank, while the tier read next
    // does follow the page on display.
    EXPECT_EQ(lb->latestStandardRank(), 121);
    RankTier tier;
    EXPECT_TRUE(lb->TryGetCurrentStandardPageTier(tier));
    EXPECT_EQ(tier, RankTier::Diamond) << "the rank screen reads the league of the page on display";
    Shot("board-page-1");

    ASSERT_TRUE(UiTestDriver::Click("EternalTab"));
    Frames(40, 0.05f);
    EXPECT_EQ(UiTestDriver::Text("EternalHeader"), "Eternal Wave - Tuesday (Active)");
    // At 10:00 the window has 22 hours left, less the short time the scene has been running, hence
    // 21:59. Only the first 13 characters are compared, because the seconds depend on how long the
    // test has run.
    EXPECT_EQ(UiTestDriver::Text("EternalTimer").substr(0, 13), "Ends in 21:59");
    Shot("board-eternal");
}

// A fresh save opens orb slots 1 and 2 and keeps 3 for an eternal world: the build sent with
// a won boss wave says so, and the row's viewer, as any player opens it, shows it.
TEST_F(BoardPanelScene, AFreshSavesOrbSlotsReachTheBoardAndItsViewerAsTheyAre) {
    // No players are seeded, so the board holds just this player once the boss is beaten, and row
    // 0 is the own row.
    LoadGame();
    // The first spell on, so the fight has a build to send.
    SpellManagerBody* spells = SpellManagerBody::Running();
    ASSERT_NE(spells, nullptr);
    SpellInstanceRef spell = spells->FindInstanceByName("Boomerang");
    ASSERT_TRUE(spell);
    spells->EquipSpell(spell, 0);
    EnemySpawnerBody* run = EnemySpawnerBody::Running();
    ASSERT_NE(run, nullptr);
    // Wave 4 is set and the boss fight started by hand, as `LoadGame` switched the automatic start
    // off.
    run->runPosition.SetWave(4);
    run->StartBossFightFromCurrentState();
    // At most 1800 frames of 1/60 s, thirty seconds of game time, and it stops as soon as the
    // world changes. A fight that never ends therefore fails the check after the loop and does not
    // hang the test.
    for (int i = 0; i < 60 * 30 && run->WorldNumber() == 1; ++i) {
        Frame(1.0f / 60.0f);
        // The enemies are copied into a fresh list each frame: killing one may change what the
        // spawner holds, and new ones can appear between frames.
        std::vector<EnemyMovement*> live;
        run->GetActiveEnemies(&live);
        for (EnemyMovement* e : live)
            if (EnemyBody* body = EnemyBody::Of(e); body && body->IsTargetable()) body->Die();
    }
    ASSERT_EQ(run->WorldNumber(), 2) << "the boss of world 1 fell";
    // Two seconds for the score and its build to reach the services, which are read directly
    // below.
    Frames(40, 0.05f);

    // Another player reads the board.
    const std::string rival = nlohmann::json::parse(Call("POST", "/v1/players/anonymous", "{}").body)["token"];
    const auto page = nlohmann::json::parse(Call("GET", "/v1/leaderboards/BetaLeaderboard/scores", "", rival).body);
    ASSERT_TRUE(page.contains("results") && page["results"].size() == 1u) << page.dump();
    const nlohmann::json sent = page["results"][0].value("metadata", nlohmann::json::object());
    // The default of -1 makes a missing key fail and not pass for an empty build. The mask counts
    // slots from its lowest bit: 0b011 has bits 0 and 1 set for slots 1 and 2, and bit 2 clear for
    // slot 3, the same split the three tooltips show at the end.
    EXPECT_EQ(sent.value("osc", -1), 3) << sent.dump();
    EXPECT_EQ(sent.value("osm", -1), 0b011) << sent.dump();

    ASSERT_NO_FATAL_FAILURE(OpenRankTab("BoardTab", 40));
    ASSERT_NE(Row(0), nullptr);
    ASSERT_TRUE(UiTestDriver::Click(Row(0)->BuildButton->gameObject()));
    Frames(2);
    auto* viewer = LeaderboardManagerBody::Running()->GetComponent<LeaderboardBuildViewer>();
    ASSERT_TRUE(viewer && viewer->IsOpen());
    // Taps a slot and returns what its tooltip says. The texts in brackets tell a slot that is
    // missing or cannot be tapped from one that shows no tooltip, so a failed comparison says
    // which step went wrong.
    auto tip = [&](const char* slot) {
        engine::Transform* t = viewer->orbsRow()->transform().Find(slot);
        if (!t || !UiTestDriver::Click(t->gameObject())) return std::string("(no tap)");
        Frames(1);
        TooltipSystem* tips = TooltipSystem::Instance;
        return tips && tips->IsVisible() ? tips->tooltipText->plainText() : std::string("(no tooltip)");
    };
    EXPECT_EQ(tip("Orb1"), "Not occupied");
    EXPECT_EQ(tip("Orb2"), "Not occupied");
    EXPECT_EQ(tip("Orb3"), "Not unlocked");
}

TEST_F(BoardPanelScene, ARowsBuildButtonShowsThatPlayersCardsAndSlotsAndACardEnlarged) {
    // A build as it arrives with a score, mixing good entries with ones the viewer has to survive:
    // names that look like markup, an orb name the game does not know, and a negative number. Only
    // the bow has a card, so the other holders have to fall back.
    const nlohmann::json build = {
        {"cmv", 1},
        {"bw", 25},
        {"bc", nlohmann::json::array({{{"type", "Bow"}, {"name", "<sprite name=\"SoulPowerIcon\">"}, {"rarity", "Epic"},
                                      {"level", 3}, {"attack", 5}, {"soulPower", "120"}, {"dropWorldClvl", 12}}})},
        {"lo", "0,Bogus,12.34"},
        {"ep", "1,<b>Fox</b>,0,0,-3,R"},
        {"es", "0,Meteor,2,E"},
        {"ssc", 6},
        {"ssm", 15},
    };
    // The build goes to P0 alone, the top scorer, so it belongs to row 0 of the first page.
    Seed(3, "BetaLeaderboard", build);
    LoadGame();
    ASSERT_NO_FATAL_FAILURE(OpenRankTab("BoardTab", 40));
    ASSERT_TRUE(UiTestDriver::Click("FirstPage"));
    Frames(40, 0.05f);
    ASSERT_NE(Row(0), nullptr);
    ASSERT_TRUE(UiTestDriver::Click(Row(0)->BuildButton->gameObject()));
    Frames(2);
    auto* viewer = LeaderboardManagerBody::Running()->GetComponent<LeaderboardBuildViewer>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->IsOpen());
    // The viewer shows the whole name, where the row on the board cuts it to twelve characters.
    EXPECT_EQ(viewer->nameLabel()->plainText(), "<size=200>X</size>") << "another player's name shows as typed";
    // With ten stages to a world, 25 is two full worlds and the fifth stage of the third: 3-5.
    // Unlike the row's world text, this names the stage itself and not the one after it.
    EXPECT_EQ(viewer->rankLabel()->plainText(), "Rank #1 - Boss World 3-5");

    // The bow is the game's own card view of the rebuilt card, the armour a placeholder.
    engine::Transform* bowHolder = viewer->cardsRow()->transform().Find("BowPreviewSlot/CardHolder");
    ASSERT_NE(bowHolder, nullptr);
    // Exactly one card view: the holder must not keep a view from an earlier opening.
    auto views = bowHolder->gameObject()->GetComponentsInChildren<Card>();
    ASSERT_EQ(views.size(), 1u);
    ASSERT_NE(views[0]->boundItem, nullptr);
    EXPECT_EQ(views[0]->boundItem->attack, 5);
    EXPECT_EQ(views[0]->boundItem->name, "<sprite name=\"SoulPowerIcon\">");
    EXPECT_GE(views[0]->SpawnedStatLineCount(), 1);
    EXPECT_EQ(views[0]->soulPowerTextTopRight->plainText().find("120") != std::string::npos, true);
    // Returns "(none)" when there is no placeholder, so a missing one shows up as a readable
    // mismatch and not as a null pointer.
    auto placeholder = [&](const char* slot) {
        engine::Transform* t = viewer->cardsRow()->transform().Find(std::string(slot) + "PreviewSlot/CardHolder/Placeholder");
        return t ? t->gameObject()->GetComponent<engine::Label>()->plainText() : std::string("(none)");
    };
    EXPECT_EQ(placeholder("Armor"), "No majority card");
    EXPECT_EQ(placeholder("Spell"), "No majority card");
    // The artifact gets no slot at all, unlike armour and spell, which keep a slot with a
    // placeholder in it.
    EXPECT_EQ(viewer->cardsRow()->transform().Find("ArtifactPreviewSlot"), nullptr);

    // Slots: one orb of a prefix nobody knows, one pet in slot index 1, six spells of which mask 15 opens four.
    EXPECT_EQ(viewer->orbsRow()->transform().childCount(), 3);
    engine::Transform* letter = viewer->orbsRow()->transform().Find("Orb1/Icon/Fallback");
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->gameObject()->GetComponent<engine::Label>()->plainText(), "*");
    ASSERT_EQ(viewer->petsRow()->transform().childCount(), 2);
    ASSERT_EQ(viewer->spellsRow()->transform().childCount(), 6);
    // Searches from the viewer's root at any depth, so the one helper serves the orb, pet and
    // spell rows.
    auto tip = [&](const char* slot) {
        engine::Transform* t = viewer->root()->transform().FindDeep(slot);
        if (!t || !UiTestDriver::Click(t->gameObject())) return std::string("(no tap)");
        Frames(1);
        TooltipSystem* tips = TooltipSystem::Instance;
        return tips && tips->IsVisible() ? tips->tooltipText->plainText() : std::string("(no tooltip)");
    };
    // The sent 12.34 is shown with one decimal, and the unknown name stands in for both the title
    // and the effect.
    EXPECT_EQ(tip("Orb1"), "Bogus\nBogus +12.3");
    EXPECT_EQ(tip("Pet2"), "<b>Fox</b>\nLv ?  1*\nBond Level: 0") << "another player's pet name shows as typed";
    EXPECT_EQ(tip("Pet1"), "Not occupied");
    // Mask 15 is 0b1111, bits 0 to 3. Spell4 is therefore open but empty, while Spell5 and Spell6
    // exist in the row and are closed.
    EXPECT_EQ(tip("Spell4"), "Not occupied");
    EXPECT_EQ(tip("Spell5"), "Not unlocked");
    EXPECT_EQ(tip("Spell6"), "Not unlocked");
    // Reads the tooltip left by the tap on Spell6, a closed slot, so this has to come straight
    // after that check. Another tap in between could change the colour.
    EXPECT_EQ(TooltipSystem::Instance->tooltipText->color, LeaderboardBuildViewer::GetLeaderboardEmptySlotTooltipColor(false));
    Shot("board-build-viewer");

    // The enlarged card: a tap on it keeps it, a tap around it closes it (the panel stays).
    ASSERT_TRUE(UiTestDriver::Click(bowHolder->Find("ClickArea")->gameObject()));
    Frames(2);
    ASSERT_TRUE(viewer->IsExpanded());
    auto big = viewer->expandedHolder()->GetComponentsInChildren<Card>();
    ASSERT_EQ(big.size(), 1u);
    EXPECT_NEAR(big[0]->transform().localScale().x, 2.46f, 0.01f);
    Shot("board-build-viewer-enlarged");
    ASSERT_TRUE(UiTestDriver::Click(viewer->expandedHolder()));
    Frames(2);
    EXPECT_TRUE(viewer->IsExpanded()) << "a tap on the card keeps it";
    // The same corner is tapped twice in this test, here and at the end. It lies outside both the
    // enlarged card and the panel, so the first tap closes the card alone and the second the
    // panel.
    UiTestDriver::ClickAt({20, 20});
    Frames(2);
    EXPECT_FALSE(viewer->IsExpanded());
    EXPECT_TRUE(viewer->IsOpen());

    // A tap around the panel closes it.
    UiTestDriver::ClickAt({20, 20});
    Frames(2);
    EXPECT_FALSE(viewer->IsOpen());
}

// The key of every line of a report, in order ("" for an empty line, the title as it stands).
std::vector<std::string> Keys(const std::string& report) {
    // For "Title\n\nsaveSlot: Normal" the result is "Title", "" and "saveSlot".
    std::vector<std::string> keys;
    size_t start = 0;
    while (start < report.size()) {
        const size_t end = report.find('\n', start);
        const std::string line = report.substr(start, end - start);
        // A line without ": " gives npos, and substr then keeps the whole line. That is how the
        // title and the empty lines between sections come through.
        keys.push_back(line.substr(0, line.find(": ")));
        // After the last line, which may lack a line break, the start is set to the end of the
        // text to stop the loop. A line break at the very end adds no empty key.
        start = end == std::string::npos ? report.size() : end + 1;
    }
    return keys;
}

// The key is searched for with the line break before it, so it matches only at the start of a line
// and not inside a longer key. The first line of a report can therefore not be found this way.
std::string ValueOf(const std::string& report, const std::string& key) {
    const size_t at = report.find("\n" + key + ": ");
    if (at == std::string::npos) return "(absent)";
    // Skips the key and three more characters: the line break in front, the colon and the space.
    // For "\nsaveSlot: Normal" that is 8 + 3, so the value starts 11 characters after the match.
    const size_t from = at + key.size() + 3;
    return report.substr(from, report.find('\n', from) - from);
}

TEST_F(BoardPanelScene, TheDebugButtonCopiesTheReportLineForLineOnlyWithBothSwitchesOn) {
    // Tuesday 07:59 UTC: between the Saturday window and Tuesday's.
    now_ = *engine::DateTime::FromParts(2026, 12, 29, 7, 59, 0, 0, engine::DateTimeKind::Utc);
    Seed(2);
    LoadGame();
    LeaderboardManagerBody* lb = LeaderboardManagerBody::Running();
    ASSERT_NE(lb, nullptr);
    EXPECT_EQ(lb->diagnostics().diagnosticsButtonRoot(), nullptr) << "off in the shipped data";
    // Called directly, as there is no button to press yet: hiding the button is not enough, the
    // copy itself has to refuse.
    lb->diagnostics().CopyLeaderboardDiagnosticsToClipboard(*lb);
    Frames(5);
    EXPECT_EQ(engine::Clipboard::GetText(), "") << "hidden, the copy does nothing";

    lb->tuning().showLeaderboardDiagnosticsInRelease = true;
    // The button is made or removed while a panel is being bound, so a changed switch shows only
    // after binding again, here and at the end of the test.
    lb->BindPanel(lb->panel());
    ASSERT_NE(lb->diagnostics().diagnosticsButtonRoot(), nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenRankTab("BoardTab", 20));
    Shot("board-diagnostics-button");

    std::string logged;
    // Keeps the one log entry that starts with the report's heading, to compare it in full with
    // the clipboard.
    const int listener = engine::Log::AddListener([&](engine::LogLevel, std::string_view line) {
        if (line.rfind("[LB Diagnostics]\n", 0) == 0) logged = std::string(line);
    });
    // A board nobody is on yet (set after the tab's fetch, which would catch the player up).
    lb->tuning().standardLeaderboardId = "NobodyYet";
    ASSERT_TRUE(UiTestDriver::Click(lb->diagnostics().diagnosticsButtonRoot()));
    // Stops at the first frame in which the label changes, after 0.4 s at most. The short steps
    // use up little of the 2.5 s after which the label goes back, which is timed further down.
    for (int i = 0; i < 40 && lb->diagnostics().diagnosticsButtonLabel()->text() == "Copying..."; ++i) Frames(1, 0.01f);
    // The listener writes to a local variable, so it has to go before the assertions below can
    // leave the test early.
    engine::Log::RemoveListener(listener);
    ASSERT_EQ(lb->diagnostics().diagnosticsButtonLabel()->text(), "Copied");
    const std::string report = engine::Clipboard::GetText();
    EXPECT_EQ(logged, "[LB Diagnostics]\n" + report);

    // The full list in order, with an empty string for each blank line between sections. A key
    // added, dropped or moved in the report has to be changed here as well.
    const std::vector<std::string> expected = {
        "Glimmerholt Leaderboard Diagnostics", "generatedUtc", "appVersion", "appIdentifier", "platform",
        "engineVersion", "debugBuild", "internetReachability", "deviceModel", "operatingSystem", "",
        "saveSlot", "currentView", "playerName", "cachedPlayerId", "isInitialised", "isOnline",
        "cloudSavePausedForRelease", "cloudBridgePresent", "cloudBridgeReady", "cloudBridgePlayerId",
        "fallbackSignedIn", "servicesState", "authSignedIn", "authPlayerId", "authPlayerName", "",
        "submissionBlockedEffective", "blockLeaderboardSubmissions", "allowReleaseLeaderboardSubmissionBlock",
        "permanentSubmissionBlock", "permanentBlockSource", "permanentBlockMarkerFile", "",
        "standardLeaderboardId", "standardLocalWorld", "standardLocalCompletedWorld", "standardBestCompletedPrefs",
        "standardLastSubmittedKey", "standardLastSubmittedPrefs", "standardLegacyLastSubmittedPrefs",
        "standardInitialScoreMarker", "standardCurrentPageIndex", "standardLatestRank", "standardLatestTotalPlayers",
        "standardPageTier", "catchUpInProgress", "",
        "isEternalWaveSlot", "ewCompletedWindow", "ewCompletedLinear", "ewCompletedLeaderboard", "ewSubmittedWindow",
        "ewSubmittedLinear", "ewSubmittedLeaderboard", "ewCatchUpInProgress", "ewResolveInProgress",
        "ewDisplayWindow", "ewDisplaySlot", "ewDisplayActive", "ewDisplayNowUtc", "ewDisplayStartUtc",
        "ewDisplayEndUtc", "ewActiveSubmitWindow", "",
        "lastStandardSubmit", "lastSpeedrunSubmit", "lastEternalSubmit", "lastStandardSelfFetch",
        "lastStandardPageFetch", "lastStandardCatchUp", "lastEternalFetch", "lastMetadataBuild",
        "lastDiagnosticsCopy", "",
        "leaderboardsServiceReadyBeforeLiveProbe", "leaderboardsServiceReadyAfterLiveProbe",
        "standardRemoteSelf", "standardRemotePageProbe", "standardRemoteTotalPlayers", "standardRemoteTopEntryCount",
        "ewRemoteSelf"};
    EXPECT_EQ(Keys(report), expected) << report;
    // The report is finished by now, so the usual board can be put back for the rest of the test.
    lb->tuning().standardLeaderboardId = "BetaLeaderboard";
    // One minute before Tuesday's window opens, the view still shows the last one, Saturday the
    // 26th, marked as not active. Nothing can be submitted at this moment, which is why the remote
    // eternal score is skipped.
    EXPECT_EQ(ValueOf(report, "ewDisplayWindow"), "20261226-SAT");
    EXPECT_EQ(ValueOf(report, "ewDisplayActive"), "False");
    const std::string shownNow = ValueOf(report, "ewDisplayNowUtc");
    // Compared only as far as the minutes, 17 characters, since the seconds may have moved on.
    EXPECT_EQ(shownNow.substr(0, 17), "2026-12-29T07:59:") << shownNow;
    // Twenty-eight characters make the full form: 19 for date and time, a dot, seven digits and
    // the closing Z.
    EXPECT_EQ(shownNow.size(), 28u) << "seven digits of fractions: " << shownNow;
    EXPECT_EQ(ValueOf(report, "ewActiveSubmitWindow"), "none");
    EXPECT_EQ(ValueOf(report, "ewRemoteSelf"), "skipped-no-active-submit-window");
    EXPECT_EQ(ValueOf(report, "saveSlot"), "Normal");
    EXPECT_EQ(ValueOf(report, "isOnline"), "True");
    EXPECT_EQ(ValueOf(report, "leaderboardsServiceReadyBeforeLiveProbe"), "True");
    EXPECT_EQ(ValueOf(report, "lastDiagnosticsCopy"), "none") << "the copy running is recorded after its report";
    // Only the start is compared: the text after "code=" is free to differ. A missing score is
    // reported as such and does not end the report, as the two probe lines after it show.
    EXPECT_EQ(ValueOf(report, "standardRemoteSelf").rfind("missing reason=score submission required code=", 0), 0u)
        << "nobody on that board yet: " << ValueOf(report, "standardRemoteSelf");
    EXPECT_EQ(ValueOf(report, "standardRemotePageProbe"), "ok") << "the page probe runs all the same";
    EXPECT_EQ(ValueOf(report, "standardRemoteTopEntryCount"), "0");
    // An exact match with the current time works because the test's wall clock has not moved since
    // the copy was made.
    EXPECT_EQ(lb->submitter().status().diagnosticsCopy, LeaderboardScoreSubmitter::DiagnosticsUtcNow() + " copied " +
                                                std::to_string(report.size()) + " chars");

    // Back at rest 2.5 s of real time later, whatever the game's speed.
    engine::Time::SetTimeScale(0);
    Frames(20, 0.1f);
    EXPECT_EQ(lb->diagnostics().diagnosticsButtonLabel()->text(), "Copied");
    Frames(6, 0.1f);
    EXPECT_EQ(lb->diagnostics().diagnosticsButtonLabel()->text(), "Copy Debug Info");
    engine::Time::SetTimeScale(1);

    lb->tuning().showLeaderboardDiagnosticsInRelease = false;
    lb->BindPanel(lb->panel());
    EXPECT_EQ(lb->diagnostics().diagnosticsButtonRoot(), nullptr);
}

TEST_F(BoardPanelScene, TheSpeedrunBracketDropdownStartsAtThePreferredBracketAndHidesInTheEternalView) {
    // Set before the game loads, so the dropdown finds the preference when the panel is first
    // bound.
    PrestigeSpeedrunTracker::SetPreferredBracket(4);
    LoadGame();
    LeaderboardManagerBody* lb = LeaderboardManagerBody::Running();
    // The player's time on the world-10 board: 1 h 2 min 3 s.
    auto added = ServicesClient::Instance->AddScore("SPEEDRUN_W10", 604800000.0 - 3723000.0);
    // The call answers through a task, so frames are played until it completes, two seconds at
    // most.
    for (int i = 0; i < 40 && !added.IsCompleted(); ++i) Frames(1, 0.05f);
    ASSERT_TRUE(added.IsCompleted() && added.Result().Succeeded());
    ASSERT_NO_FATAL_FAILURE(OpenRankTab("BoardTab", 20));
    engine::Dropdown* bracket = lb->panel()->speedrunBracketDropdown.get();
    ASSERT_NE(bracket, nullptr);
    ASSERT_TRUE(bracket->gameObject()->activeInHierarchy());
    EXPECT_EQ(bracket->options(), (std::vector<std::string>{"World 1", "World 3", "World 5", "World 10"}));
    EXPECT_EQ(bracket->value(), 1) << "preferred world 4 lies in the bracket of world 3";
    EXPECT_EQ(lb->panel()->speedrunBracketLabel->text(), "World 3 Speedrun");
    EXPECT_EQ(lb->panel()->speedrunTimerText->text(), "--:--:--") << "no speedrun running";
    // Shown beside the choice in the standard view: the header with the best on that board, the clock.
    engine::Label* header = lb->panel()->standardSpeedrunHeader.get();
    engine::Label* clock = lb->panel()->standardSpeedrunTimer.get();
    ASSERT_TRUE(header && clock);
    EXPECT_TRUE(header->gameObject()->activeInHierarchy());
    EXPECT_TRUE(clock->gameObject()->activeInHierarchy());
    // The player does have a time, but on the world-10 board: each bracket shows only the best of
    // its own board.
    EXPECT_EQ(header->text(), "World 3 Speedrun  \xC2\xB7  No time yet");
    EXPECT_EQ(clock->text(), "--:--:--");

    ASSERT_TRUE(UiTestDriver::Click(bracket->gameObject()));
    Frames(1);
    ASSERT_TRUE(bracket->IsExpanded());
    Shot("board-speedrun-bracket-open");
    // The list entries follow the order of the options, so child 3 is "World 10".
    ASSERT_TRUE(UiTestDriver::Click(bracket->listRoot->transform().GetChild(3)->gameObject()));
    Frames(1);
    EXPECT_EQ(lb->brackets().currentSpeedrunIndex(), 3);
    // The preference stores the world, 10, and not the index in the list, 3.
    EXPECT_EQ(PrestigeSpeedrunTracker::GetPreferredBracket(), 10);
    EXPECT_EQ(lb->panel()->speedrunBracketLabel->text(), "World 10 Speedrun");
    EXPECT_EQ(lb->boardView(), LeaderboardManagerBody::LeaderboardView::Standard) << "choosing stays in the standard view";
    // One frame after the choice only the title is certain. The best time has to be fetched from
    // the other board and is checked a few frames later.
    EXPECT_EQ(header->text().rfind("World 10 Speedrun", 0), 0u) << "the header follows at once: " << header->text();
    Frames(3, 0.05f);
    EXPECT_EQ(header->text(), "World 10 Speedrun  \xC2\xB7  Best 01:02:03") << "read from the world-10 board";

    ASSERT_TRUE(UiTestDriver::Click("EternalTab"));
    Frames(10, 0.05f);
    EXPECT_FALSE(bracket->gameObject()->activeSelf()) << "hidden in the eternal view";
    EXPECT_EQ(UiTestDriver::Text("EternalHeader"), "Eternal Wave - Tuesday (Active)");
    ASSERT_TRUE(UiTestDriver::Click("BoardTab"));
    Frames(10, 0.05f);
    EXPECT_TRUE(bracket->gameObject()->activeSelf());
    // The choice survives the trip through the eternal view and does not fall back to the first
    // option.
    EXPECT_EQ(bracket->value(), 3);
}

TEST_F(BoardPanelScene, TheEternalTabShowsAPendingRewardThatAClaimPaysAsBondingStones) {
    LoadGame();
    // As a resolution leaves it: resolved, with the reward pending.
    LeaderboardEternalRewards::SetEwPendingReward("20261226-SAT", "EW_SAT", 3, 120, 100);
    LeaderboardEternalRewards::MarkEwWindowResolved("20261226-SAT");
    ASSERT_TRUE(LeaderboardManagerBody::Running()->HasPendingEternalWaveReward());
    PetManager* pets = PetManager::Instance;
    ASSERT_NE(pets, nullptr);
    // The stones are compared with the amount before the claim, so the test does not depend on
    // what a fresh save starts with.
    const int before = pets->BondingStones();
    ASSERT_NO_FATAL_FAILURE(OpenRankTab("EternalTab", 20));
    auto* view = engine::FindObjectOfType<EternalWaveRewardPanelView>(true);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->gameObject()->activeInHierarchy());
    EXPECT_EQ(view->state(), EternalWaveRewardPanelView::State::Pending);
    EXPECT_EQ(view->placementText->text(), "#3 / 120");
    EXPECT_NE(view->rewardAmountText->text().find("+100 "), std::string::npos);
    Shot("board-eternal-reward");
    ASSERT_TRUE(UiTestDriver::Click(view->claimButton->gameObject()));
    Frames(2);
    EXPECT_EQ(pets->BondingStones(), before + 100);
    EXPECT_EQ(view->claimedHeadlineText->text(), "Reward Claimed!");
    // The claim also clears the pending mark, so the same window cannot be offered again.
    EXPECT_FALSE(LeaderboardManagerBody::Running()->HasPendingEternalWaveReward());
}

TEST_F(BoardPanelScene, TuesdaysWinBecomesAPendingRewardAfterTheWindowThatTheEternalTabClaimsOffline) {
    // Two players ahead and 117 behind on Tuesday's board.
    for (int score : {60, 50}) {
        const std::string token = nlohmann::json::parse(Call("POST", "/v1/players/anonymous", "{}").body)["token"];
        Call("POST", "/v1/leaderboards/EW_TUE/scores", nlohmann::json{{"score", score}}.dump(), token);
    }
    std::vector<services::FakeEntry> behind;
    for (int i = 0; i < 117; ++i) behind.push_back({"behind" + std::to_string(i), "Fake_" + std::to_string(i), 10});
    ASSERT_TRUE(live_->store().AddFakeEntries("EW_TUE", behind, 1798531200000));
    // Changed before `LoadGame`, so the game uses this time source from its first request.
    engine::NetSettings settings = engine::NetSettings::Current();
    settings.timeUrl = settings.servicesUrl;  // the services' "Date" is the trusted time
    engine::NetSettings::SetCurrent(settings);
    // The device's monotonic clock moves with the wall clock, so trusted time follows it.
    double boot = 5000;
    engine::Time::SetBootClock([&boot] { return boot; });
    // Puts the boot clock back however the test ends, also when an assertion leaves it early. It
    // is declared after `boot` and so destroyed before it: the clock never reads a variable that
    // is gone.
    struct BootClockBack {
        ~BootClockBack() { engine::Time::SetBootClock(nullptr); }
    } back;
    LoadGame();
    LeaderboardManagerBody* lb = LeaderboardManagerBody::Running();
    ASSERT_NE(lb, nullptr);

    // The eternal run's boss win of wave 40, inside Tuesday's window.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    lb->SubmitScore(40, false);
    Frames(20, 0.05f);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    const std::string me = ServicesClient::Instance->PlayerId();
    services::EntryRecord entry;
    ASSERT_EQ(live_->store().OwnEntry("EW_TUE", me, entry), services::Lookup::Found);
    // The store counts ranks from zero: 2 here is the third place shown to the player.
    EXPECT_EQ(entry.rank, 2);
    // The entry names the window it was won in, with the same id the game uses for its pending
    // rewards.
    EXPECT_NE(entry.metadata.find("\"windowId\":\"20261229-TUE\""), std::string::npos);

    // Wednesday, five minutes after the window: the services archive and grant, the game resolves.
    const engine::DateTime wednesday = *engine::DateTime::FromParts(2026, 12, 30, 8, 5, 0, 0, engine::DateTimeKind::Utc);
    // The step is taken from `now_` before that is overwritten. From Tuesday 10:00 to Wednesday
    // 08:05 is 22 h 5 min, or 79500 s. Moving only one of the two clocks would pull trusted time
    // and device time apart.
    boot += (wednesday - now_).TotalSeconds();
    now_ = wednesday;
    lb->RefreshNow();
    Frames(60, 0.05f);
    ASSERT_TRUE(lb->HasPendingEternalWaveReward());

    ASSERT_NO_FATAL_FAILURE(OpenRankTab("EternalTab", 20));
    auto* view = engine::FindObjectOfType<EternalWaveRewardPanelView>(true);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->state(), EternalWaveRewardPanelView::State::Pending);
    EXPECT_EQ(view->placementText->text(), "#3 / 120");
    EXPECT_NE(view->rewardAmountText->text().find("+100 "), std::string::npos);
    EXPECT_NE(view->rewardAmountText->transform().localScale().x, 1.0f) << "the amount pulses";

    // The network goes down only now, after the window has been resolved, so just the claim has to
    // work without it.
    engine::Http::SetClient(std::make_shared<DownClient>());
    const int before = PetManager::Instance->BondingStones();
    ASSERT_TRUE(UiTestDriver::Click(view->claimButton->gameObject()));
    Frames(2);
    EXPECT_EQ(PetManager::Instance->BondingStones(), before + 100) << "paid offline";
    EXPECT_EQ(view->state(), EternalWaveRewardPanelView::State::Claimed);
    // The stones are paid at once, while the services' confirmation waits in a queue for a later
    // try.
    EXPECT_EQ(ServicesClient::PendingRewardClaimCount(), 1u);

    // A new client with its own connection to the same services, which were running all along.
    engine::Http::SetClient(std::make_shared<RenamingClient>());
    Frames(80, 0.05f);  // the confirmation's next try
    EXPECT_EQ(ServicesClient::PendingRewardClaimCount(), 0u);
    // Confirming settles the claim with the services and must not pay a second time.
    EXPECT_EQ(PetManager::Instance->BondingStones(), before + 100);
}

TEST_F(BoardPanelScene, PullingTheBoardDownAtItsTopFetchesItAgain) {
    Seed(40);
    LoadGame();
    ASSERT_NO_FATAL_FAILURE(PullAndExpectAFetch());
}

// Three players fill a few rows of the list: resting at its top, it pulls like a long one.
TEST_F(BoardPanelScene, AShortBoardPulledDownFetchesItAgain) {
    Seed(2);
    LoadGame();
    ASSERT_NO_FATAL_FAILURE(PullAndExpectAFetch());
}

// Shared by the long and the short board. It expects a loaded game with `now_` still at 10:00, and
// it recognises a new fetch by the time recorded in the submitter's status.
void BoardPanelScene::PullAndExpectAFetch() {
    LeaderboardManagerBody* lb = LeaderboardManagerBody::Running();
    ASSERT_NO_FATAL_FAILURE(OpenRankTab("BoardTab", 40));
    ASSERT_NE(lb->submitter().status().standardPageFetch.find("2026-12-29T10:0"), std::string::npos) << lb->submitter().status().standardPageFetch;
    // The clock is moved before the pull, so the old fetch and the new one carry different
    // minutes. Without this an unchanged status would look like a success.
    now_ = *engine::DateTime::FromParts(2026, 12, 29, 10, 17, 0, 0, engine::DateTimeKind::Utc);
    engine::ScrollView* list = lb->panel()->scrollView.get();
    // Position 1 is the top of the list, where a downward drag pulls to refresh and does not
    // scroll.
    list->SetVerticalNormalizedPosition(1);
    Frames(2);
    const engine::Vector2 from = UiTestDriver::ScreenCenterOf(list->gameObject());
    UiTestDriver::Drag(from, {from.x, from.y - 300}, 10);  // screen y grows upwards: down the list
    // Read straight after the drag, before more frames let the fetch finish and the indicator
    // change.
    EXPECT_EQ(UiTestDriver::Text("PullIndicator"), "Refreshing\xE2\x80\xA6");
    Frames(40, 0.05f);
    EXPECT_NE(lb->submitter().status().standardPageFetch.find("2026-12-29T10:17:"), std::string::npos) << lb->submitter().status().standardPageFetch;
}

TEST_F(BoardPanelScene, TheEventPanelsRewardBoxHoldsTheRewardViewThatClaimsOnce) {
    LoadGame();
    PrestigeManager* prestige = PrestigeManager::Instance;
    ASSERT_NE(prestige, nullptr);
    engine::GameObject* box = prestige->eternalWaveRewardPanel.get();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(prestige->eternalWaveRewardClaimButton.get(), nullptr) << "the view's claim is the only one";
    // Two windows wait with different amounts, 100 and 300, so the sum paid tells which one was
    // claimed and whether both were.
    LeaderboardEternalRewards::SetEwPendingReward("20261229-TUE", "EW_TUE", 3, 120, 100);
    LeaderboardEternalRewards::MarkEwWindowResolved("20261229-TUE");
    LeaderboardEternalRewards::SetEwPendingReward("20261231-THU", "EW_THU", 1, 40, 300);
    LeaderboardEternalRewards::MarkEwWindowResolved("20261231-THU");
    prestige->prestigePanel->SetActive(true);
    Frames(2);
    ASSERT_TRUE(box->activeInHierarchy()) << "the box stays shown with a view in it";
    auto* view = box->GetComponentInChildren<EternalWaveRewardPanelView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->state(), EternalWaveRewardPanelView::State::Pending);
    // The event panel words the placement in its own way. The same class shows "#3 / 120" under
    // the eternal tab, so a change to either text must leave the other alone.
    EXPECT_EQ(view->placementText->text(), "Placement #3/120");
    EXPECT_NE(view->rewardAmountText->text().find("+100 "), std::string::npos);
    Shot("event-reward-box");
    const int before = PetManager::Instance->BondingStones();
    ASSERT_TRUE(UiTestDriver::Click(view->claimButton->gameObject()));
    Frames(2);
    // Had the tap paid both windows, the gain would be 400.
    EXPECT_EQ(PetManager::Instance->BondingStones(), before + 100) << "one tap pays one window";
    EXPECT_EQ(view->claimedHeadlineText->text(), "Reward Claimed!");
    EXPECT_TRUE(LeaderboardManagerBody::Running()->HasPendingEternalWaveReward()) << "Thursday's still waits";
}

TEST_F(BoardPanelScene, APlayerRenamesThemselfAndTheButtonCountsTheCooldownDown) {
    Seed(2);
    auto client = std::make_shared<RenamingClient>();
    LoadGame(client);
    LeaderboardManagerBody* lb = LeaderboardManagerBody::Running();
    ASSERT_NO_FATAL_FAILURE(OpenRankTab("BoardTab", 20));
    LeaderboardUI* ui = lb->panel();
    ASSERT_NE(ui, nullptr);
    engine::Label* label = ui->nameChangeButton->gameObject()->GetComponentInChildren<engine::Label>();
    EXPECT_EQ(label->text(), "Rename");
    auto press = [&] {
        ASSERT_TRUE(UiTestDriver::Click(ui->nameChangeButton->gameObject()));
        Frames(10, 0.05f);
    };
    // The one button both opens the field and sends the name. The first press is made only when
    // the field is hidden: after a refusal it is still open, and the next name goes in without it.
    auto submit = [&](const char* name) {
        if (!lb->boardPanel().renameInputVisible()) press();
        ASSERT_TRUE(lb->boardPanel().renameInputVisible());
        EXPECT_EQ(label->text(), "OK");
        ui->nameInputField->SetText(name);
        press();
    };

    // Names the services would refuse are refused here, with no call, and the field stays open.
    for (const char* refused : {"hi!", "a b"}) {
        SCOPED_TRACE(refused);
        submit(refused);
        EXPECT_TRUE(lb->boardPanel().renameInputVisible());
        EXPECT_EQ(lb->boardPanel().renameCooldownRemaining(), 0);
    }
    EXPECT_EQ(client->renameCalls, 0);

    // The spaces around the name are trimmed and not refused, unlike the one inside "a b".
    submit(" Abc_1 ");
    EXPECT_FALSE(lb->boardPanel().renameInputVisible());
    EXPECT_EQ(client->renameCalls, 1);
    EXPECT_EQ(lb->signIn().playerName(), "Abc_1");
    // The board redraws at once: the own row in the list and the one under it.
    bool listed = false;
    for (size_t i = 0; i < lb->boardPanel().spawnedRows().size(); ++i)
        if (Row(static_cast<int>(i)) && Row(static_cast<int>(i))->NameText->plainText().find("Abc_1") != std::string::npos)
            listed = true;
    EXPECT_TRUE(listed) << "the list's own row";
    engine::RectTransform* ownParent = ui->ownRankContainer.get();
    ASSERT_EQ(ownParent->transform().childCount(), 1);
    EXPECT_NE(ownParent->transform().GetChild(0)->gameObject()->GetComponent<LeaderboardRowUI>()->NameText->plainText().find("Abc_1"),
              std::string::npos);
    // The new name has to reach the sign-in, the saved preferences and the services client alike;
    // any one left behind would bring the old name back somewhere.
    EXPECT_EQ(MyGame::PPAdapter::GetString("playerName"), "Abc_1");
    EXPECT_EQ(ServicesClient::Instance->PlayerName(), "Abc_1");
    const float start = lb->boardPanel().renameCooldownRemaining();
    // The cooldown is five minutes, and it has been running during the ten frames of the press,
    // about half a second. Hence a range and not an exact value.
    EXPECT_GT(start, 299);
    EXPECT_LE(start, 300);
    Frames(244, 0.25f);  // 61 s, in steps a float adds up exactly
    // 0.25 has an exact binary form, so 244 steps add up to 61 s without rounding drift and the
    // tolerance can be this small.
    EXPECT_NEAR(lb->boardPanel().renameCooldownRemaining(), start - 61, 0.001f);
    EXPECT_EQ(label->text(), LeaderboardBoardPanel::RenameButtonText(lb->boardPanel().renameCooldownRemaining(), false, "Rename"));
    EXPECT_EQ(LeaderboardBoardPanel::RenameButtonText(300, false, "Rename"), "Rename Cooldown\n05:00");
    // 239 s are three minutes and 59 seconds, shown with both parts padded to two digits.
    EXPECT_EQ(LeaderboardBoardPanel::RenameButtonText(239, false, "Rename"), "Rename Cooldown\n03:59");
    EXPECT_FALSE(ui->nameChangeButton->interactable);
    Shot("board-rename-cooldown");
    press();
    EXPECT_FALSE(lb->boardPanel().renameInputVisible()) << "the button does nothing during the cooldown";

    // Another 240 s make 301 s in all, just past the 300, and the remaining time has to stop at
    // zero and not go below.
    Frames(960, 0.25f);
    ASSERT_EQ(lb->boardPanel().renameCooldownRemaining(), 0);
    EXPECT_TRUE(ui->nameChangeButton->interactable);
    EXPECT_EQ(label->text(), "Rename");
    submit("Abc_1");
    EXPECT_FALSE(lb->boardPanel().renameInputVisible()) << "the same name closes the field";
    // It starts no cooldown either: the next name is accepted straight away.
    EXPECT_EQ(client->renameCalls, 1) << "without a call";
    submit("Abcdefghijklm");
    EXPECT_EQ(client->renameCalls, 2);
    EXPECT_EQ(lb->signIn().playerName(), "Abcdefghijkl") << "cut to 12";
}

// A refresh started while the one before waits in its catch-up stops that one part-way:
// the catch-up's gate goes with it, the board is fetched again, and the countdown runs on.
TEST_F(BoardPanelScene, ARefreshStoppedMidCatchUpLeavesTheNextOneFreeToFetchAndCountDown) {
    Seed(2);
    auto client = std::make_shared<HoldingClient>();
    LoadGame(client);
    LeaderboardManagerBody* lb = LeaderboardManagerBody::Running();
    ASSERT_NO_FATAL_FAILURE(OpenRankTab("BoardTab", 40));
    // Set only after the tab has loaded, so the request held is the one made by the refresh that
    // follows.
    client->hold = true;
    lb->RefreshNow();
    Frames(5, 0.05f);
    ASSERT_TRUE(lb->submitter().catchUpInProgress()) << "waiting for the own score";
    ASSERT_GE(client->heldCount(), 1u);

    // Holding ends before the second refresh starts, so its own request is answered, while the
    // first stays held until `Release`.
    client->hold = false;
    // The later minute marks the second refresh's fetch and sets it apart from the one made when
    // the tab opened.
    now_ = *engine::DateTime::FromParts(2026, 12, 29, 10, 17, 0, 0, engine::DateTimeKind::Utc);
    lb->RefreshNow();  // as a rename or a pull does
    Frames(20, 0.05f);
    EXPECT_FALSE(lb->submitter().catchUpInProgress());
    EXPECT_NE(lb->submitter().status().standardPageFetch.find("2026-12-29T10:17:"), std::string::npos) << lb->submitter().status().standardPageFetch;
    // Released only after the second refresh has finished, which is the awkward order: an old
    // answer arriving late must not disturb the newer state.
    client->Release();  // the stopped refresh's answer comes to no one
    Frames(2, 0.05f);

    engine::Label* countdown = lb->panel()->refreshTextButton.get();
    ASSERT_NE(countdown, nullptr);
    const std::string first = countdown->text();
    EXPECT_EQ(first.rfind("Autorefresh in 0", 0), 0u) << first;
    Frames(60, 0.05f);
    EXPECT_NE(countdown->text(), first) << "it counts down";
    now_ = *engine::DateTime::FromParts(2026, 12, 29, 10, 30, 0, 0, engine::DateTimeKind::Utc);
    // 1220 steps of 0.25 s are 305 s, a little over the five-minute countdown. The clock was moved
    // to 10:30 first, so the fetch that comes due is stamped with a minute of its own.
    Frames(1220, 0.25f);  // 305 s
    EXPECT_NE(lb->submitter().status().standardPageFetch.find("2026-12-29T10:30:"), std::string::npos)
        << "fetched again when due: " << lb->submitter().status().standardPageFetch;
}

// Which view the panel shows (open or not): "standard", "eternal" or what is wrong.
std::string ShownView(const LeaderboardUI& ui) {
    // The containers and the toggles are read separately and have to agree. If they do not, the
    // result lists all four flags, which then appear in the failure message.
    const bool standard = ui.standardContainer->activeSelf(), eternal = ui.speedrunContainer->activeSelf();
    const bool standardOn = ui.standardViewToggle->isOn(), eternalOn = ui.speedrunViewToggle->isOn();
    if (standard && !eternal && standardOn && !eternalOn) return "standard";
    if (eternal && !standard && eternalOn && !standardOn) return "eternal";
    return fmt::format("views {}/{} toggles {}/{}", standard, eternal, standardOn, eternalOn);
}

TEST_F(BoardPanelScene, TheViewTogglesSwitchTheBoardOnlyWhenTurnedOnAndFollowTheTabsAndEveryBind) {
    Seed(3);
    LoadGame();
    LeaderboardManagerBody* lb = LeaderboardManagerBody::Running();
    ASSERT_NO_FATAL_FAILURE(OpenRankTab("BoardTab", 20));
    LeaderboardUI* ui = lb->panel();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ShownView(*ui), "standard");
    EXPECT_TRUE(ui->standardViewToggle->interactable);
    EXPECT_TRUE(ui->speedrunViewToggle->interactable);
    // Counts real changes of view, so a handler that runs twice, or a toggle that reacts to being
    // set by code, shows up as an extra count.
    int switches = 0;
    auto counted = lb->boardPanel().ViewChanged().Subscribe([&](LeaderboardManagerBody::LeaderboardView) { ++switches; });
    auto tabColour = [](const char* tab) { return UiTestDriver::Get<engine::Image>(tab)->color; };
    auto* switcher = engine::FindObjectOfType<PanelSwitcher>(true);
    ASSERT_NE(switcher, nullptr);

    // Turning one on turns the other off; only the one turning on acts, and once.
    ASSERT_TRUE(UiTestDriver::Click(ui->speedrunViewToggle->gameObject()));
    Frames(10, 0.05f);
    EXPECT_EQ(ShownView(*ui), "eternal");
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(UiTestDriver::Text("EternalHeader"), "Eternal Wave - Tuesday (Active)");
    // The tab colours belong to the rank screen's switcher and not to the board, so this proves
    // the change travels from the panel back up to the tabs.
    EXPECT_EQ(tabColour("EternalTab"), switcher->activeColor) << "the tabs follow the panel's switch";
    EXPECT_EQ(tabColour("BoardTab"), switcher->inactiveColor);
    Shot("board-view-eternal");
    ASSERT_TRUE(UiTestDriver::Click(ui->speedrunViewToggle->gameObject()));
    Frames(2);
    EXPECT_EQ(ShownView(*ui), "eternal") << "the toggle that is on stays on";
    EXPECT_EQ(switches, 1);
    // Calls the handler directly, as a click cannot turn off the toggle that is already on.
    lb->boardPanel().OnStandardToggleChanged(*lb, false);
    EXPECT_EQ(lb->boardView(), LeaderboardManagerBody::LeaderboardView::EternalWave) << "turning off does nothing";

    // The tabs set the view and the toggles follow without acting themselves.
    ASSERT_TRUE(UiTestDriver::Click("BoardTab"));
    Frames(10, 0.05f);
    EXPECT_EQ(ShownView(*ui), "standard");
    EXPECT_EQ(switches, 2);
    ASSERT_TRUE(UiTestDriver::Click("EternalTab"));
    Frames(10, 0.05f);
    EXPECT_EQ(ShownView(*ui), "eternal");
    EXPECT_EQ(switches, 3);

    // Binding twice leaves one handler on each toggle.
    lb->BindPanel(ui);
    lb->BindPanel(ui);
    EXPECT_EQ(ShownView(*ui), "eternal");
    // Counting starts afresh after the two binds. A handler left over from the first would make
    // the next click count twice.
    switches = 0;
    ASSERT_TRUE(UiTestDriver::Click(ui->standardViewToggle->gameObject()));
    Frames(10, 0.05f);
    EXPECT_EQ(ShownView(*ui), "standard");
    EXPECT_EQ(switches, 1);
    Shot("board-view-standard");
}

TEST_F(BoardPanelScene, OfflineTheTogglesStayDeadWhileTheTabsStillSwitchTheView) {
    // The client is down from the start, so the game never signs in, which is a different state
    // from losing the connection later on.
    LoadGame(std::make_shared<DownClient>());
    LeaderboardManagerBody* lb = LeaderboardManagerBody::Running();
    ASSERT_NE(lb, nullptr);
    ASSERT_FALSE(lb->IsOnline());
    ASSERT_NO_FATAL_FAILURE(OpenRankTab("BoardTab", 10));
    LeaderboardUI* ui = lb->panel();
    ASSERT_NE(ui, nullptr);
    EXPECT_FALSE(ui->standardViewToggle->interactable);
    EXPECT_FALSE(ui->speedrunViewToggle->interactable);
    EXPECT_EQ(UiTestDriver::Text("PlayersCount"), "Leaderboard: Sign in required");
    // The click's own result is left unchecked: what counts is that the view stays the same.
    UiTestDriver::Click(ui->speedrunViewToggle->gameObject());
    Frames(5, 0.05f);
    EXPECT_EQ(ShownView(*ui), "standard") << "a dead toggle switches nothing";
    Shot("board-offline-standard");

    ASSERT_TRUE(UiTestDriver::Click("EternalTab"));
    Frames(10, 0.05f);
    EXPECT_EQ(ShownView(*ui), "eternal");
    // Switching by the tabs must not bring the toggles back to life while the game is offline.
    EXPECT_FALSE(ui->speedrunViewToggle->interactable);
    ASSERT_TRUE(UiTestDriver::Click("BoardTab"));
    Frames(10, 0.05f);
    EXPECT_EQ(ShownView(*ui), "standard");
}

TEST_F(BoardPanelScene, AReloadedSceneShowsTheViewKeptFromBeforeWithItsToggle) {
    LoadGame();
    LeaderboardManagerBody* lb = LeaderboardManagerBody::Running();
    ASSERT_NO_FATAL_FAILURE(OpenRankTab("EternalTab", 10));
    LeaderboardUI* before = lb->panel();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(ShownView(*before), "eternal");

    // Loads the scene a second time without a new startup, as the game does between runs. The
    // manager stays, while the panel is made anew and bound to it.
    engine::SceneManager::LoadSceneImmediate("TD");
    Frames(60, 0.05f);
    ASSERT_EQ(LeaderboardManagerBody::Instance, lb) << "the client outlives the scene";
    LeaderboardUI* after = lb->panel();
    ASSERT_NE(after, nullptr);
    // Only the addresses are compared. The old panel went with its scene, so `before` must not be
    // read from here on.
    ASSERT_NE(after, before);
    EXPECT_EQ(lb->boardView(), LeaderboardManagerBody::LeaderboardView::EternalWave);
    EXPECT_EQ(ShownView(*after), "eternal");
    EXPECT_TRUE(after->speedrunViewToggle->interactable);
    // Opening the rank screen again starts on the daily rewards and the standard board.
    ASSERT_TRUE(UiTestDriver::Click("RankButton"));
    Frames(10, 0.05f);
    EXPECT_EQ(ShownView(*after), "standard");
}

}  // namespace
