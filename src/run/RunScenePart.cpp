// The run in the game scene: the field root and spawn areas, the boss pools, the
// spawner with its tuning and template lists, and the run's interface (world and
// wave texts, boss timer, boss button, auto-continue toggle, gold), plus the
// figures a headless run prints at exit.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/format/NumberFormatter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyCatalog.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/RunSummary.h"
#include "engine/data/TextFormat.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "run/RunUiParts.h"
#include "run/SpawnArea.h"
#include "run/EnemySpawnerBody.h"

namespace {

using MyGame::DataFile;

using runui::Box;
using runui::kText;
using runui::MakeImage;
using runui::MakeLabel;
const engine::Color kPanel{0.08f, 0.09f, 0.13f, 0.85f};
const engine::Color kButton{0.78f, 0.2f, 0.18f, 1.0f};
const engine::Color kTimerFill{0.98f, 0.73f, 0.25f, 1.0f};
const engine::Vector2 kBossButtonSize{340, 100};

// The first-boss hand stands over FIGHT BOSS and points down at it, its tip on the button's
// top edge, so the label stays readable; its bob lifts it away from the button.
engine::Vector2 FirstBossPointerOffset() {
    float pointerHeight = 120;
    if (auto* bar = ButtonHighlightManager::Instance)
        if (engine::GameObject* pointer = bar->upgradePointerPrefab.get())
            if (auto* guide = pointer->GetComponent<GuidePointer>()) pointerHeight = guide->fixedSize.y;
    return {0, kBossButtonSize.y * 0.5f + pointerHeight * 0.5f};
}

// Hangs from the top edge instead of the centre, like the castle's health bar.
void TopAnchored(engine::GameObject* go) {
    auto* rect = go->GetComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
}

// The kinds a list names, by position (an unknown one keeps its place, empty). A list with no
// known kind keeps `fallback` (the walker for the ordinary waves; the boss lists have none).
SpawnerTuning::TemplateList Templates(const DataFile& data, const std::string& key, std::string_view fallback = {}) {
    SpawnerTuning::TemplateList out;
    size_t known = 0;
    for (const auto& id : data.Array(key)) {
        std::string name = id.is_string() ? id.get<std::string>() : std::string();
        engine::GameObject* t = EnemyCatalog::GetTemplate(name);
        if (!t) data.Note(key, "unknown enemy kind \"" + name + "\"; left empty");
        else ++known;
        out.emplace_back(t);
    }
    if (data.ReplacesDefault(key, known)) return out;
    out.clear();
    if (engine::GameObject* t = fallback.empty() ? nullptr : EnemyCatalog::GetTemplate(fallback)) out.emplace_back(t);
    return out;
}

// One world per enemy kind, by position; 0 lets the kind open by the spawner's interval.
// An absent list opens no kind by world.
std::vector<int> UnlockWorlds(const DataFile& data, const std::string& key, const std::vector<int>&) {
    return data.Numbers<int>(key, 0, EnemySpawner::kMaxWorldNumber, 0);
}

const MyGame::TuningTable<SpawnerTuning>& RunWavesTable() {
    using Table = MyGame::TuningTable<SpawnerTuning>;
    static const Table table{
        Table::Field("waves.baseEnemies", &SpawnerTuning::baseEnemies, 0, 1000),
        Table::Field("waves.betweenEnemies", &SpawnerTuning::betweenEnemies, 0.01f, 3600.0f),
        Table::Field("waves.waveInterval", &SpawnerTuning::waveInterval, 0.01f, 3600.0f),
        Table::Field("waves.bossWaveInterval", &SpawnerTuning::bossWaveInterval, 0.01f, 3600.0f),
        Table::Field("waves.eternalWaveInterval", &SpawnerTuning::eternalWaveInterval, 0.01f, 3600.0f),
        Table::Field("waves.normalEnemyVariety", &SpawnerTuning::normalEnemyVariety, 1, 64),
        Table::Field("waves.bigEnemyVariety", &SpawnerTuning::bigEnemyVariety, 1, 64),
        Table::Field("waves.enableWaveFourSpawnRamp", &SpawnerTuning::enableWaveFourSpawnRamp),
        Table::Field("waves.waveFourSpawnRampPower", &SpawnerTuning::waveFourSpawnRampPower, 0.01f, 100.0f),
        Table::Field("waves.waveFourSpawnRampEndDelayMultiplier", &SpawnerTuning::waveFourSpawnRampEndDelayMultiplier, 0.0f, 10.0f),
        Table::Field("startup.autoStartGameOnSceneStart", &SpawnerTuning::autoStartGameOnSceneStart),
        Table::Field("startup.waitForCloudPrefsSnapshotOnStartup", &SpawnerTuning::waitForCloudPrefsSnapshotOnStartup),
        Table::Field("startup.startupCloudPrefsWaitTimeout", &SpawnerTuning::startupCloudPrefsWaitTimeout, 0.0f, 600.0f),
        Table::Field("startup.prewarmEnemyPoolsOnStartup", &SpawnerTuning::prewarmEnemyPoolsOnStartup),
        Table::Field("startup.startupPrewarmInstantiatesPerFrame", &SpawnerTuning::startupPrewarmInstantiatesPerFrame, 1, 256),
        Table::Field("bossButton.bossButtonTapGuardSeconds", &SpawnerTuning::bossButtonTapGuardSeconds, 0.0f, 60.0f),
        Table::Field("bossButton.firstBossPointerRequiredAttackLevel", &SpawnerTuning::firstBossPointerRequiredAttackLevel, 0, 1000000),
        Table::Field("texts.bossTimeoutTextDuration", &SpawnerTuning::bossTimeoutTextDuration, 0.0f, 60.0f),
        Table::Field("texts.waveBannerFadeIn", &SpawnerTuning::waveBannerFadeIn, 0.0f, 60.0f),
        Table::Field("texts.waveBannerHold", &SpawnerTuning::waveBannerHold, 0.0f, 60.0f),
        Table::Field("texts.waveBannerFadeOut", &SpawnerTuning::waveBannerFadeOut, 0.0f, 60.0f),
    };
    return table;
}

const MyGame::TuningTable<SpawnerTuning>& SpawnTable() {
    using Table = MyGame::TuningTable<SpawnerTuning>;
    static const Table table{
        Table::Field("gateEnemyPrefabsByWorldNumber", &SpawnerTuning::gateEnemyPrefabsByWorldNumber),
        Table::Field("enemyPrewarmLookaheadWorlds", &SpawnerTuning::enemyPrewarmLookaheadWorlds, 0, 100),
        Table::Read("normalEnemyUnlockWorlds", &SpawnerTuning::normalEnemyUnlockWorlds, UnlockWorlds),
        Table::Read("bigEnemyUnlockWorlds", &SpawnerTuning::bigEnemyUnlockWorlds, UnlockWorlds),
        Table::Read("eliteEnemyUnlockWorlds", &SpawnerTuning::eliteEnemyUnlockWorlds, UnlockWorlds),
        Table::Field("maxConcurrentNonBossEnemies", &SpawnerTuning::maxConcurrentNonBossEnemies, 1, 500),
        Table::Custom("nonBossSpawnSpeedMultiplierRange",
                      [](const DataFile& d, const std::string& path, SpawnerTuning& s) {
                          auto range = d.Numbers<float>(path, 0.01f, 100.0f);
                          if (range.size() == 2) s.nonBossSpawnSpeedMultiplierRange = {range[0], range[1]};
                      }),
        Table::Field("crowdPressure.enableCrowdPressureSpeedup", &SpawnerTuning::enableCrowdPressureSpeedup),
        Table::Field("crowdPressure.crowdPressureStartCount", &SpawnerTuning::crowdPressureStartCount, 0, 500),
        Table::Field("crowdPressure.crowdPressureEnemiesPerStage", &SpawnerTuning::crowdPressureEnemiesPerStage, 1, 500),
        Table::Field("crowdPressure.overflowStacksPerStage", &SpawnerTuning::overflowStacksPerStage, 0, 10000),
        Table::Field("crowdPressure.maxOverflowStages", &SpawnerTuning::maxOverflowStages, 0, 100),
        Table::Field("crowdPressure.overflowStackIntervalSeconds", &SpawnerTuning::overflowStackIntervalSeconds, 0.01f, 3600.0f),
        Table::Field("crowdPressure.overflowMoveSpeedPerStage", &SpawnerTuning::overflowMoveSpeedPerStage, 0.0f, 10.0f),
        Table::Field("crowdPressure.overflowAnimationSpeedPerStage", &SpawnerTuning::overflowAnimationSpeedPerStage, 0.0f, 10.0f),
        Table::Field("crowdPressure.overflowSpawnDelayReductionPerStage", &SpawnerTuning::overflowSpawnDelayReductionPerStage, 0.0f, 1.0f),
        Table::Field("crowdPressure.minOverflowSpawnDelayMultiplier", &SpawnerTuning::minOverflowSpawnDelayMultiplier, 0.01f, 1.0f),
        Table::Field("crowdPressure.overflowStackDecayPerSecond", &SpawnerTuning::overflowStackDecayPerSecond, 0.0f, 10000.0f),
        Table::Field("crowdPressure.overflowStacksRecoveredPerSpawn", &SpawnerTuning::overflowStacksRecoveredPerSpawn, 0, 10000),
    };
    return table;
}

void ApplyTuning(SpawnerTuning& s, const DataFile& run, const DataFile& spawn) {
    MyGame::ApplyTuning(run, RunWavesTable(), s);
    MyGame::ApplyTuning(spawn, SpawnTable(), s);
}

// The run's interface under the main canvas (reference 1080 x 1920, centred).
// The height of the boss buttons' row above the bottom edge (data/run.json).
struct BossButtonTuning {
    float rowY = 1000.0f;
};

const MyGame::TuningTable<BossButtonTuning>& BossButtonTable() {
    using T = MyGame::TuningTable<BossButtonTuning>;
    static const T table{T::Field("rowY", &BossButtonTuning::rowY, 0.0f, 1900.0f)};
    return table;
}

void BuildHud(SpawnerSceneRefs& s, const DataFile& run) {
    engine::GameObject* canvas = engine::GameObject::FindWithTag("MainCanvas");
    if (!canvas) return;
    auto* root = &canvas->transform();
    // The title row follows the top edge, as the castle's health bar under it does.
    auto* top = &engine::UiFactory::CreateEdgePin("HudTopRow", root, {0.5f, 1.0f})->transform();

    // The title's box runs from beside the gold counter's to the balances' icons, so the
    // longest title ("World 1000000 – 10", "Preparation Phase") shrinks to it instead
    // of running into the gold.
    s.worldStageText = MakeLabel(top, "WorldStageText", "", 64, {45, 860}, {570, 150});
    s.worldStageText->autoSize = true;
    s.worldStageText->fontSizeMin = 34;
    s.worldStageText->fontSizeMax = 64;
    s.worldStageText->wordWrap = false;
    s.stageText = MakeLabel(top, "StageText", "", 40, {0, 790}, {600, 60});
    s.stageText->gameObject()->SetActive(false);
    s.waveText = MakeLabel(root, "WaveText", "", 80, {0, 420}, {800, 120});
    s.waveText->gameObject()->SetActive(false);
    s.victoryText = MakeLabel(root, "VictoryText", "", 96, {0, 240}, {900, 140});
    s.victoryText->gameObject()->SetActive(false);

    // The boss timer hangs from the top of the screen below the castle's health bar and
    // its buff row (which end 365 units down), so neither covers its text.
    auto* timerBack = MakeImage(root, "BossTimerBackground", kPanel, {0, -420}, {420, 110});
    TopAnchored(timerBack->gameObject());
    s.bossTimerBackground = timerBack->gameObject();
    s.bossTimerBackground->SetActive(false);
    s.bossTimerText = MakeLabel(root, "BossTimerText", "", 60, {0, -408}, {400, 80});
    TopAnchored(s.bossTimerText->gameObject());
    s.bossTimerText->gameObject()->SetActive(false);
    // The bar sits in the background, so whatever hides the timer hides the bar with it.
    auto* fill = MakeImage(&timerBack->gameObject()->transform(), "BossTimerFill", kTimerFill, {0, -48}, {400, 18});
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    s.bossTimerFillImage = fill;
    fill->gameObject()->SetActive(false);

    auto* screen = MakeImage(root, "BossFightScreen", engine::Color{0.0f, 0.0f, 0.0f, 0.35f}, {0, 380}, {1080, 220});
    s.BossFightScreen = screen->gameObject();
    s.bossFightScreenTitle = MakeLabel(&screen->gameObject()->transform(), "Title", "Boss Fight", 110, {0, 0}, {1000, 180});
    s.BossFightScreen->SetActive(false);

    // FIGHT BOSS and auto-continue share a row measured from the bottom edge, above the open
    // upgrade screen and the milestone strip along its top (and where the castle's game-over
    // panel never reaches), and left of the HUD's button column. The tall screens cover the
    // row: it steps aside while one is open.
    auto* row = engine::GameObject::Create("BossButtonRow", root);
    row->AddComponent<engine::RectTransform>()->StretchToParent();
    BossButtonTuning bossButton;
    MyGame::ApplyTuning(run, BossButtonTable(), bossButton, "bossButton.");
    const float rowY = bossButton.rowY;
    auto* buttonImage = MakeImage(&row->transform(), "SpawnBossButton", kButton, {250, rowY}, kBossButtonSize, true);
    buttonImage->rectTransform()->anchorMin = buttonImage->rectTransform()->anchorMax = {0.5f, 0.0f};
    auto* button = buttonImage->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(buttonImage);
    MakeLabel(&buttonImage->gameObject()->transform(), "Label", EnemySpawner::BossButtonLabelFightBoss, 48, {0, 0},
              {320, 100});
    s.spawnBossButton = button;
    buttonImage->gameObject()->SetActive(false);

    auto* toggleImage = MakeImage(&row->transform(), "AutoProgressToggle", kPanel, {-330, rowY}, {300, 90}, true);
    toggleImage->rectTransform()->anchorMin = toggleImage->rectTransform()->anchorMax = {0.5f, 0.0f};
    auto* toggle = toggleImage->gameObject()->AddComponent<engine::Toggle>();
    toggle->SetTargetGraphic(toggleImage);
    auto* check = MakeImage(&toggleImage->gameObject()->transform(), "Checkmark", kTimerFill, {-130, 0}, {50, 50});
    toggle->SetGraphic(check);
    MakeLabel(&toggleImage->gameObject()->transform(), "Label", "Auto", 40, {30, 0}, {220, 80});
    toggle->SetIsOnWithoutNotify(true);
    s.autoProgressToggle = toggle;
    toggleImage->gameObject()->SetActive(false);
    if (auto* bar = ButtonHighlightManager::Instance) bar->HideWhileTallScreenOpen(row);

    if (GoldManager* gold = GoldManager::Instance) {
        // Left of the title's box, from the screen's left side: "999.99Dd" shrinks to fit.
        gold->goldText = MakeLabel(top, "GoldText", "", 56, {-385, 860}, {270, 90});
        gold->goldText->color = engine::Color{1.0f, 0.84f, 0.3f, 1.0f};
        gold->goldText->alignment = engine::TextAnchor::MiddleLeft;
        gold->goldText->autoSize = true;
        gold->goldText->fontSizeMin = 34;
        gold->goldText->fontSizeMax = 56;
        gold->goldText->wordWrap = false;
        gold->UpdateGoldText();
    }
}

void RegisterSummary() {
    engine::RunSummary::Add("world", [] {
        return EnemySpawner::Instance ? engine::text::FormatInt(EnemySpawner::Instance->WorldNumber()) : std::string("-");
    });
    engine::RunSummary::Add("wave", [] {
        return EnemySpawner::Instance ? engine::text::FormatInt(EnemySpawner::Instance->WaveInWorld()) : std::string("-");
    });
    engine::RunSummary::Add("gold", [] {
        return GoldManager::Instance ? NumberFormatter::FormatCurrency(GoldManager::Instance->currentGold) : std::string("-");
    });
    engine::RunSummary::Add("kills", [] {
        return EnemySpawner::Instance ? engine::text::FormatInt(EnemySpawner::Instance->KillsThisRun()) : std::string("-");
    });
}

MyGame::ScenePart runField("TD", 200, "RunField", [](engine::Scene&) {
    DataFile spawn("spawn.json");
    DataFile bosses("bosses.json");  // its kinds are in the enemy catalogue already

    auto* fieldRoot = engine::GameObject::Create("World");
    // The castle and the archer stand in the field, so a screen shake moves them with the enemies.
    if (auto* castle = engine::FindObjectOfType<LifeManager>(true))
        castle->transform().SetParent(&fieldRoot->transform(), true);
    if (Archer* archer = Archer::Instance ? Archer::Instance : engine::FindObjectOfType<Archer>(true))
        archer->transform().SetParent(&fieldRoot->transform(), true);
    engine::Collider2D* panel = run::MakeSpawnArea(spawn, "spawnPanel", "SpawnPanel", {2.2f, 0.6f}, {1.0f, 4.4f});
    engine::Collider2D* portalPanel =
        run::MakeSpawnArea(spawn, "portalSpawnPanel", "PortalSpawnPanel", {1.9f, 0.6f}, {0.8f, 3.6f});

    auto* go = engine::GameObject::Create("EnemySpawner");
    go->SetActive(false);  // set up before it wakes and loads the run
    EnemySpawnerBody* spawner = go->AddComponent<EnemySpawnerBody>();
    SpawnerTuning tuning = spawner->Tuning();
    const DataFile run("run.json");
    ApplyTuning(tuning, run, spawn);
    tuning.firstBossPointerOffset = FirstBossPointerOffset();
    tuning.firstBossPointerDirection = GuidePointer::PointDirection::Down;
    tuning.enemyPrefabs = Templates(spawn, "enemyPrefabs", "walker");
    tuning.bigEnemyPrefabs = Templates(spawn, "bigEnemyPrefabs");
    tuning.elitePrefabs = Templates(spawn, "elitePrefabs");
    tuning.bossPrefabs = Templates(bosses, "bossPrefabs");
    tuning.specialBossPrefabs = Templates(bosses, "specialBossPrefabs");
    tuning.midBossPrefabs = Templates(bosses, "midBossPrefabs");
    tuning.prestigeBossPrefabs = Templates(bosses, "prestigeBossPrefabs");
    spawner->SetTuning(tuning);
    SpawnerSceneRefs refs = spawner->SceneRefs();
    refs.fieldRoot = fieldRoot;
    refs.spawnPanel = panel;
    refs.portalSpawnPanel = portalPanel;
    if (auto* life = engine::FindObjectOfType<LifeManager>(true)) {
        refs.lifeManager = life;
        life->enemySpawner = spawner;  // the castle woke before the run existed
    }
    BuildHud(refs, run);
    spawner->SetSceneRefs(refs);
    go->SetActive(true);
    if (GoldManager* gold = GoldManager::Instance) gold->enemySpawner = spawner;
    RegisterSummary();
});

}  // namespace
