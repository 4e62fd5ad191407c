// The board client, kept across loads: created with the first game scene, tuned from
// data/leaderboards.json.
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "cards/Card.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "leaderboards/LeaderboardBuildViewer.h"
#include "leaderboards/LeaderboardManager.h"
#include "leaderboards/LeaderboardResetHooks.h"

namespace {

using ViewerTable = MyGame::TuningTable<LeaderboardBuildViewer>;

// The build viewer's sizes sit under "buildViewer." in the board client's file.
const ViewerTable& BuildViewerTable() {
    static const ViewerTable table{
        ViewerTable::Field("panelWidth", &LeaderboardBuildViewer::leaderboardCardDetailPanelWidth, 260.0f, 2000.0f,
                           624.0f),
        ViewerTable::Field("expandedScale", &LeaderboardBuildViewer::leaderboardCardExpandedScale, 0.1f, 4.0f, 0.82f),
    };
    return table;
}

MyGame::ScenePart leaderboards("TD", 14, "LeaderboardManager", [](engine::Scene&) {
    // The reset panel's calls, heard whether or not the kept client was made here.
    SubscribeLeaderboardToResetPanel();
    if (LeaderboardManager::Instance && LeaderboardManager::Instance->IsAlive()) return;
    LeaderboardManager* lb = LeaderboardManager::Create();
    const MyGame::DataFile data("leaderboards.json");
    LeaderboardTuning tuning = ReadLeaderboardTuning(data);
    // The board's panel is dark: the own row's name and score are drawn light on its green.
    tuning.ownRowText = engine::Color{0.82f, 1, 0.82f, 1};
    lb->SetTuning(tuning);
    MyGame::ApplyTuning(data, BuildViewerTable(), *lb->buildViewer(), "buildViewer.");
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
