// The board client, kept across loads: created with the first game scene, tuned from
// data/leaderboards.json.
#include <algorithm>
#include <string>
#include <vector>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "cards/Card.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "leaderboards/LeaderboardBuildViewer.h"
#include "leaderboards/LeaderboardManagerBody.h"

namespace {

void ApplyTuning(LeaderboardManager& lb) {
    MyGame::DataFile data("leaderboards.json");
    lb.standardLeaderboardId = data.Get("standardLeaderboardId", lb.standardLeaderboardId);
    static constexpr const char* kDays[7] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    for (size_t i = 0; i < 7; ++i)
        lb.eternalWaveLeaderboardIds[i] =
            data.Get("eternalWaveLeaderboardIds." + std::string(kDays[i]), lb.eternalWaveLeaderboardIds[i]);
    lb.bossCardMajorityThreshold = data.Get("bossCardMajorityThreshold", lb.bossCardMajorityThreshold, 0.0f, 1.0f);
    lb.autoRefreshSec = data.Get("autoRefreshSec", lb.autoRefreshSec, 5.0f, 86400.0f);
    lb.buildViewer()->leaderboardCardDetailPanelWidth = data.Get("buildViewer.panelWidth", 624.0f, 260.0f, 2000.0f);
    lb.buildViewer()->leaderboardCardExpandedScale = data.Get("buildViewer.expandedScale", 0.82f, 0.1f, 4.0f);
    lb.showLeaderboardDiagnosticsInRelease =
        data.Get("showLeaderboardDiagnosticsInRelease", lb.showLeaderboardDiagnosticsInRelease);
    std::vector<SpeedrunLeaderboardDefinition> brackets;
    for (const MyGame::DataFile& b : data.Records("speedrunLeaderboards")) {
        SpeedrunLeaderboardDefinition d;
        d.bracketWorld = b.Get("bracketWorld", 1, 1, 100000);
        d.leaderboardId = b.Get("leaderboardId", std::string());
        if (!d.leaderboardId.empty()) brackets.push_back(std::move(d));
    }
    std::stable_sort(brackets.begin(), brackets.end(),
                     [](const auto& a, const auto& b) { return a.bracketWorld < b.bracketWorld; });
    if (!brackets.empty()) lb.speedrunLeaderboards = std::move(brackets);
}

MyGame::ScenePart leaderboards("TD", 14, "LeaderboardManager", [](engine::Scene&) {
    if (LeaderboardManagerBody::Instance && LeaderboardManagerBody::Running()->IsAlive()) return;
    auto* lb = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    ApplyTuning(*lb);
    // The board's panel is dark: the own row's name and score are drawn light on its green.
    lb->ownRowText = engine::Color{0.82f, 1, 0.82f, 1};
    // The build viewer's card views: the game's own soul card at the viewer's base size,
    // one for standard builds and one for eternal-wave builds. Made once, as the manager.
    for (const char* name : {"FlaskManagerEquippeCardPreview", "EternalCardPrefab"}) {
        engine::GameObject* templ = Card::CreateTemplate(name, nullptr);
        templ->GetComponent<engine::RectTransform>()->sizeDelta = {LeaderboardBuildViewer::LeaderboardCardPreviewBaseWidth,
                                                                   LeaderboardBuildViewer::LeaderboardCardPreviewBaseHeight};
        lb->buildViewer()->RegisterCardTemplate(name, templ);
    }
});

}  // namespace
