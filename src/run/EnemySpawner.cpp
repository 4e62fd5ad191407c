#include "run/EnemySpawner.h"

#include <algorithm>

#include "app/pools/PoolUtils.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/SaveTable.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/DamageMeterManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "state/RunSaves.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EnemySpawner.Reset", [] {
    EnemySpawner::ForgetCurrentRun();
    EnemySpawner::OnWorldNumberChanged().Clear();
    EnemySpawner::OnBossSpawned().Clear();
    EnemySpawner::OnBossDefeated().Clear();
    EnemySpawner::OnGameOverTriggered().Clear();
    EnemySpawner::OnBossFightEnded().Clear();
    EnemySpawner::OnPrestigeSystemUnlocked().Clear();
});

const MyGame::SaveTable<EnemySpawner> saves(
    "EnemySpawner",
    {MyGame::Field(RunSaves::WorldNumber, &EnemySpawner::worldNumber),
     MyGame::Field(RunSaves::WaveInWorld, &EnemySpawner::waveInWorld),
     MyGame::Field(RunSaves::AdditionalBossTimer, &EnemySpawner::additionalBossTimer),
     MyGame::Field(RunSaves::WavesSinceLastEvent, &EnemySpawner::wavesSinceLastEvent),
     MyGame::Field(RunSaves::BattleBoss, &EnemySpawner::battleBoss),
     MyGame::Field(RunSaves::FirstBossTutorialDone, &EnemySpawner::firstBossTutorialDone)},
    {RunSaves::NormalBossWinStreak, RunSaves::AutoContinueAfterBoss, RunSaves::IsPrestigeBoostActive,
     RunSaves::PrestigePausedByRevive, RunSaves::EternalWaveRevivePromptUsed, RunSaves::PrestigeSystemUnlocked,
     RunSaves::BlueEliteMissedWavesNormal, RunSaves::BlueEliteMissedWavesEternal, RunSaves::YellowEliteMissedWavesNormal,
     RunSaves::YellowEliteMissedWavesEternal, RunSaves::YellowEliteDailyRewardCount, RunSaves::YellowEliteLastResetUtc});
}  // namespace

engine::Event<>& EnemySpawner::OnBossFightEnded() {
    static engine::Event<> e;
    return e;
}
engine::Event<>& EnemySpawner::OnPrestigeSystemUnlocked() {
    static engine::Event<> e;
    return e;
}


// --- waking, starting, the frame ----------------------------------------------------

void EnemySpawner::Awake() {
    using MyGame::PPAdapter;
    LoadData();
    LoadEliteDailyAndBadLuckState();
    if (!ClaimInstance()) return;
    RunRequests::SetCurrent(this);

    // An eternal flag left in the normal slot belongs to an eternal run that ended badly.
    bool boostKey = RunSaves::IsPrestigeBoostActive.Get();
    if (boostKey && IsNormalSlotActive()) {
        RunSaves::IsPrestigeBoostActive.Set(false);
        RunSaves::PrestigePausedByRevive.Set(false);
        PPAdapter::Save();
        isPrestigeBoost = false;
    } else if (boostKey) {
        isPrestigeBoost = IsEternalWaveActive();
    } else if (IsEternalWaveActive() && HasLiveEternalWaveSession()) {
        isPrestigeBoost = true;
        RunSaves::IsPrestigeBoostActive.Set(true);
        PPAdapter::Save();
    }

    bool pausedByRevive = RunSaves::PrestigePausedByRevive.Get();
    prestigeRevivePromptUsed = RunSaves::EternalWaveRevivePromptUsed.Get();
    autoContinueAfterBoss = RunSaves::AutoContinueAfterBoss.Get();
    if (IsEternalWaveActive() || (!isPrestigeBoost && !autoContinueAfterBoss)) {
        autoContinueAfterBoss = true;
        RunSaves::AutoContinueAfterBoss.Set(true);
        PPAdapter::Save();
    }

    // A boss fight cut off by leaving the game comes back as farming with the button.
    if (waveInWorld > 4) {
        waveInWorld = 4;
        battleBoss = false;
        SetBossButtonVisible(true);
    }

    if (pausedByRevive && isPrestigeBoost) {
        flowPausedByRevivePanel = false;
        waitingForPlayerAfterBoss = false;
        RunSaves::PrestigePausedByRevive.Set(false);
        RunSaves::AutoContinueAfterBoss.Set(true);
        PPAdapter::Save();
        SetBossButtonVisible(false);
        if (autoProgressToggle) autoProgressToggle->gameObject()->SetActive(false);
        autoContinueAfterBoss = true;
        PlayPrestigeBoostEffect();
    }

    RememberEventColours();
    ApplyFirstBossGuideOnWake();
    RestoreBossButtonState();
    TrackBossButtonVisibility(true);
    ResetOverflowScalingState();
    SetupAutoProgressTooltip();
}

void EnemySpawner::ApplyFirstBossGuideOnWake() {
    if (!firstBossTutorialDone && waveInWorld == 4 && !battleBoss && !isPrestigeBoost && std::max(1, worldNumber) <= 10)
        firstBossTutorialActive = true;
}

void EnemySpawner::OnEnable() {
    if (spawnBossButton) bossButtonClickSub_ = spawnBossButton->onClick.Subscribe([this] { OnButtonClick(); });
    if (autoProgressToggle)
        autoProgressToggleSub_ = autoProgressToggle->onValueChanged.Subscribe([this](bool on) { OnAutoContinueToggle(on); });
}

void EnemySpawner::Start() {
    if (Instance != this) return;
    if (autoProgressToggle) {
        bool show = isPrestigeBoost && !IsEternalWaveActive();
        autoProgressToggle->gameObject()->SetActive(show);
        if (show) autoProgressToggle->SetIsOnWithoutNotify(autoContinueAfterBoss);
    }
    CacheBossTimerFillDefaultColor();
    StartBonusGoblinRoutine();
    if (!lifeManager) lifeManager = LifeManager::Instance;
    worldCompletedSub_ = OnWorldCompleted.Subscribe([this](int) {
        if (waveInWorld == 5) CheckEternalFeatureUnlocks();
    });
    BeginStartupWarmup();
    if (autoStartGameOnSceneStart && !startupGameStartQueued) {
        startupGameStartQueued = true;
        StartRoutine(AutoStartGameRoutine());
    }
}

void EnemySpawner::Update() {
    if (Instance != this) return;
    TrackBossButtonVisibility(false);
    UpdateCrowdPressureScaling(engine::Time::deltaTime());
    if (isEventActive) SetBossButtonVisible(false);
    if (firstBossPointerInstance && !OwnsBossGuidePointer()) HideFirstBossPointer();
    if (ShouldShowFirstBossPointer()) ShowFirstBossPointer();
    else HideFirstBossPointer();
}

void EnemySpawner::OnDisable() {
    bossButtonClickSub_.Reset();
    autoProgressToggleSub_.Reset();
    StopWaveSkipBannerRoutine();
    StopEternalPracticeIntro(false);
    ClearAllElitePortalBurstEffects();
    HideFirstBossPointer();
}

void EnemySpawner::OnDestroy() {
    StopWaveSkipBannerRoutine();
    StopEternalPracticeIntro(false);
    ClearAllElitePortalBurstEffects();
    HideFirstBossPointer();
    worldCompletedSub_.Reset();
    deathHooks_.clear();
    if (Instance == this) {
        Instance = nullptr;
        RunRequests::SetCurrent(nullptr);
    }
}

// --- run state: queries and saving --------------------------------------------------

void EnemySpawner::GetWorldAndStage(int linearWorldNumber, int& world, int& stage) {
    int n = std::max(1, linearWorldNumber);
    world = (n - 1) / 10 + 1;
    stage = (n - 1) % 10 + 1;
}

bool EnemySpawner::IsNormalSlotActive() { return SaveSlotManager::CurrentSlot() == SaveSlot::Normal; }

bool EnemySpawner::IsBossFightActive() const {
    return bossTimerActive || spawnBossWaveCoroutine.Running() || currentBoss || (battleBoss && waveInWorld > 4);
}

float EnemySpawner::GetWaveStartDelay() const {
    float delay = IsEternalWaveActive() ? eternalWaveInterval : waveInWorld < 5 ? waveInterval : bossWaveInterval;
    return std::max(0.0f, delay);
}

void EnemySpawner::SetAutoContinueAfterBoss(bool value) {
    autoContinueAfterBoss = value;
    if (autoProgressToggle) autoProgressToggle->SetIsOnWithoutNotify(value);
}

void EnemySpawner::LoadData() {
    using MyGame::PPAdapter;
    // Saved numbers come from outside the run: the wave maths holds only for worlds and waves in range.
    saves.Load(*this);
    if (worldNumber < 1 || worldNumber > kMaxWorldNumber) {
        engine::Log::Warning("[save] WorldNumber " + std::to_string(worldNumber) + " out of range [1, " +
                             std::to_string(kMaxWorldNumber) + "]; clamped");
        worldNumber = std::clamp(worldNumber, 1, kMaxWorldNumber);
    }
    if (waveInWorld < 1 || waveInWorld > 5) {
        engine::Log::Warning("[save] WaveInWorld " + std::to_string(waveInWorld) + " out of range [1, 5]; clamped");
        waveInWorld = std::clamp(waveInWorld, 1, 5);
    }
    LoadNormalBossWinStreak();
}

void EnemySpawner::SaveData() {
    using MyGame::PPAdapter;
    if (suppressSaveData) return;
    saves.Save(*this);
    SaveNormalBossWinStreak();
    PPAdapter::Save();
}

// --- the enemies on the field ------------------------------------------------------

EnemyMovement* EnemySpawner::SpawnEnemy(engine::GameObject* enemyTemplate, engine::Vector3 position,
                                        bool blocksWaveProgress) {
    if (!enemyTemplate) return nullptr;
    engine::Transform* parent = world ? &world->transform() : nullptr;
    engine::GameObject* object = PoolUtils::Spawn(enemyTemplate, position, 0.0f, parent);
    if (!object) return nullptr;
    AddEnemy(object, blocksWaveProgress);
    return object->GetComponent<EnemyMovement>();
}

// --- rewards -------------------------------------------------------------------------

RunRequests::CastleFall EnemySpawner::CastleFell() {
    if (isPrestigeBoost || prestigeSuspended) {
        SuspendPrestigeAndShowRevivePanel(lifeManager.get());
        return CastleFall::RevivePanel;
    }
    gameOver = true;
    GameOver();
    return CastleFall::GameOver;
}

void EnemySpawner::SuspendPrestigeAndShowRevivePanel(LifeManager*) {
    gameOver = false;
    prestigeSuspended = true;
    isPrestigeBoost = false;
    ++revivePanelsShown;
}
