#pragma once
// A fresh world with the game services answering in process (the real routes over a
// store in the test's folder), a wall clock the test sets, and the board client.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/WallClock.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "leaderboards/LeaderboardPanelBuilder.h"
#include "services/ServicesClient.h"
#include "src/app/save/SaveTestSupport.h"
#include "tools/InProcessServices.h"

namespace boardtest {

// Lets the test refuse the next score that carries metadata, as the services would refuse
// a build they cannot take; everything else goes to the in-process services.
class GateClient : public engine::IHttpClient {
public:
    explicit GateClient(std::shared_ptr<engine::IHttpClient> inner) : inner_(std::move(inner)) {}
    engine::Task<engine::HttpResponse> Send(engine::HttpRequest request) override {
        const bool score = request.method == engine::HttpMethod::Post && request.url.find("/scores") != std::string::npos;
        if (score) ++scorePosts;
        if (score && request.body.find("\"metadata\"") != std::string::npos) {
            ++metadataPosts;
            if (refuseNextMetadata) {
                refuseNextMetadata = false;
                return engine::Task<engine::HttpResponse>::FromResult(engine::HttpResponse::FromStatus(
                    400, {},
                    R"({"error":"metadata is 2000 bytes; at most 1024","reason":"invalid argument","code":1,)"
                    R"("details":[{"field":"metadata","messages":["metadata is 2000 bytes; at most 1024"]}]})"));
            }
        }
        if (down) return engine::Task<engine::HttpResponse>::FromResult(
            engine::HttpResponse::Failure(engine::HttpResult::ConnectionError, "refused"));
        return inner_->Send(std::move(request));
    }
    bool refuseNextMetadata = false;
    bool down = false;
    int scorePosts = 0;
    int metadataPosts = 0;

private:
    std::shared_ptr<engine::IHttpClient> inner_;
};

class BoardServicesTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        Serve();
    }
    void TearDown() override {
        engine::Application::ResetForTests();
        live_.reset();
        SaveTest::TearDown();
    }
    // (Re)opens the services on the test's store; a restart of the game forgets them.
    void Serve() {
        engine::WallClock::SetSource([this] { return now_; });
        live_.reset();
        std::string error;
        live_ = vellisk::ServeServicesInProcess((DataDir() / "services").string(), 7, error, false);
        ASSERT_TRUE(live_) << error;
        gate_ = std::make_shared<GateClient>(std::make_shared<engine::InProcessNetwork>());
        engine::Http::SetClient(gate_);
    }
    // The services client and the board client, started; waits for the start-up to settle.
    LeaderboardManagerBody* Boot(double seconds = 2) {
        ServicesClient::EnsureInstance();
        board_ = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
        board_->tuning().speedrunLeaderboards = {{1, "SR_W1"}, {2, "SR_W2"}, {3, "SR_W3"}};
        Run(seconds);
        return board_;
    }
    // The game's board panel on a canvas of its own, under a "RankPanel" as in the rank screen.
    static LeaderboardUI* BuildPanel() {
        engine::Canvas* canvas = engine::UiFactory::CreateCanvas("Canvas");
        auto* holder = engine::GameObject::Create("RankPanel", &canvas->transform());
        auto* board = engine::GameObject::Create("LeaderboardPanel", &holder->transform());
        return leaderboardpanel::Build(holder, board);
    }
    // Game time and real time pass in frames of 0.05 s.
    static void Run(double seconds) {
        for (double t = 0; t < seconds; t += 0.05) Frame(0.05f);
    }
    template <class T>
    static T Await(engine::Task<T> task) {
        for (int i = 0; i < 400 && !task.IsCompleted(); ++i) Frame(0.05f);
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }
    ServiceResult<BoardEntry> Own(const std::string& boardId) { return Await(ServicesClient::Instance->OwnEntry(boardId)); }
    ServiceResult<BoardPage> Page(const std::string& boardId) { return Await(ServicesClient::Instance->Page(boardId, 0, 100)); }

    engine::DateTime now_ = *engine::DateTime::FromParts(2026, 12, 29, 10, 0, 0, 0, engine::DateTimeKind::Utc);  // a Tuesday
    std::unique_ptr<services::Services> live_;
    std::shared_ptr<GateClient> gate_;
    LeaderboardManagerBody* board_ = nullptr;
};

}  // namespace boardtest
