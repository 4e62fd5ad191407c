/*
 * Holds the gold balance and derives rewards from the current world. Ordinary, boss and event
 * kills are priced from the cached WorldKillBase, goblins in minutes of the income that
 * GetGoldPerMinute estimates from expected kills and world duration. Changes during play go
 * through BalanceChanged, which updates the label, raises the event and then saves.
 * SetStartingGold saves and redraws without the event, so listeners are not told of a reset.
 */
#include "economy/GoldManager.h"

#include <algorithm>
#include <cmath>

#include "app/format/NumberFormatter.h"
#include "app/pools/PoolManager.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveTable.h"
#include "app/save/SavedNumber.h"
#include "economy/CurrencyBalance.h"
#include "economy/GoldGainText.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/data/BigDoubleText.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Label.h"
#include "state/RunView.h"

namespace {
// The balance as the big number's text; a missing key keeps the balance in hand.
constexpr MyGame::SaveKey<std::string_view> CurrentGoldKey{"CurrentGold", ""};
const MyGame::SaveTable<> saves("GoldManager", {CurrentGoldKey});

// Negative factors count as 0, and a factor of about 1 returns the amount without a
// multiplication.
engine::BigDouble Times(const engine::BigDouble& amount, float factor) {
    float f = std::max(0.0f, factor);
    return engine::Mathf::Approximately(f, 1.0f) ? amount : amount * static_cast<double>(f);
}
}  // namespace

// A bound enemySpawner wins; otherwise the current view is looked up on each call. The result may
// be null, so callers test it and fall back to fixed figures.
const RunView* GoldManager::Run() const {
    if (enemySpawner) return enemySpawner.get();
    return RunView::Current();
}

int GoldManager::CurrentWorld() const { return Run() ? std::max(1, Run()->WorldNumber()) : 1; }

engine::BigDouble GoldManager::GetWorldGoldBase(int world) const {
    // With the default settings worlds 1 to 10 have base 2, and from world 11 it is 1.
    return world <= turboWorlds ? engine::BigDouble(turboFactor) : engine::BigDouble::One;
}

// The returned reference points into the cache, so a later call for another world changes the
// value behind it. With the defaults world 3 gives 2 * 1.618^2, about 5.24.
const engine::BigDouble& GoldManager::WorldKillBase(int world) const {
    // The cache holds only while the world and the settings match. A new input to the formula has
    // to join this test and the assignments below, or stale prices would be paid.
    KillBase& k = killBase_;
    if (!k.valid || k.world != world || k.growth != goldGrowthFactor || k.turboWorlds != turboWorlds ||
        k.turboFactor != turboFactor) {
        k.value = GetWorldGoldBase(world) * engine::BigDouble::Pow(engine::BigDouble(goldGrowthFactor), world - 1);
        k.valid = true;
        k.world = world;
        k.growth = goldGrowthFactor;
        k.turboWorlds = turboWorlds;
        k.turboFactor = turboFactor;
    }
    return k.value;
}

engine::BigDouble GoldManager::AddGold(bool isBoss, bool isGoblin, bool isEventEnemy, bool isEventGoblin,
                                       float enemyTypeMultiplier) {
    engine::BigDouble amount;
    if (isEventEnemy && isEventGoblin) {
        amount = GetGoldPerMinute() * static_cast<double>(eventGoblinGoldMinutes);
    } else if (isGoblin && !isBoss && !isEventEnemy) {
        // The multiplier applies to field goblins only; event goblins above are paid by their own
        // minutes.
        amount = GetGoldPerMinute() * static_cast<double>(goblinGoldMultiplier * std::max(0.0f, goblinGoldMinutes));
    } else {
        int w = CurrentWorld();
        // Event enemies are tested before bosses. In world 5 an event enemy is worth 250 plain
        // kills, a boss 10.
        double k = isEventEnemy ? 50.0 * w : (isBoss ? 2.0 * w : 1.0);
        amount = WorldKillBase(w) * k * static_cast<double>(goldBonusMultiplier);
    }
    amount = Times(amount, enemyTypeMultiplier);
    amount = Times(amount, goldRewardMultiplier ? goldRewardMultiplier() : 1.0f);
    currentGold += amount;
    BalanceChanged(true);
    return amount;
}

void GoldManager::BalanceChanged(bool raiseEvent) {
    UpdateGoldText();
    if (raiseEvent) OnGoldChanged.Raise(currentGold);
    SaveData();
}

void GoldManager::AddImmediateGold(const engine::BigDouble& amount) {
    if (!(amount > engine::BigDouble::Zero)) return;
    currentGold += amount;
    BalanceChanged(true);
}

void GoldManager::AddCoinGold(const engine::BigDouble& amount) {
    currentGold += amount;
    BalanceChanged(true);
}

void GoldManager::AddOfflineGold(const engine::BigDouble& amount) {
    currentGold += amount;
    BalanceChanged(true);
}

bool GoldManager::SpendGold(const engine::BigDouble& amount) {
    if (currentGold < amount) return false;
    currentGold -= amount;
    BalanceChanged(true);
    return true;
}

void GoldManager::SetGold(const engine::BigDouble& amount) {
    currentGold = amount;
    BalanceChanged(true);
}

void GoldManager::SetStartingGold() {
    currentGold = engine::BigDouble(BASE_STARTING_GOLD);
    SaveData();
    UpdateGoldText();
}

engine::BigDouble GoldManager::GetCurrentGoldReward() const {
    if (!Run()) return baseGoldReward;
    return baseGoldReward * engine::BigDouble::Pow(engine::BigDouble(goldGrowthFactor), CurrentWorld() - 1);
}

int GoldManager::GetExpectedEnemyKillsPerWorld(int world) const {
    int kills = 0;
    for (int wave = 1; wave <= 4; ++wave) kills += GetExpectedWaveEnemyCount(world, wave);
    return std::max(1, kills);
}

engine::BigDouble GoldManager::GetEventGoblinGoldRewardEstimate() const {
    return GetGoldPerMinute() * static_cast<double>(std::max(0.0f, eventGoblinGoldMinutes));
}

void GoldManager::UpdateGoblinGoldMultiplier() {
    const float factor = goblinGoldFactor ? goblinGoldFactor() : 1.0f;
    // The cap holds whatever the hook returns: 0.5 becomes 1 and 3 becomes 2.
    goblinGoldMultiplier = std::clamp(factor, 1.0f, 2.0f);
}

void GoldManager::UpdateGoldText() {
    // The balance changes with every kill; a headless step draws nothing, and the next
    // change in a drawn frame writes the label whole.
    if (goldText && !engine::Engine::headlessStep()) goldText->SetText(NumberFormatter::FormatMainCurrency(currentGold));
}

void GoldManager::LoadData() {
    // The balance in hand is the default for a missing key. Text that cannot be parsed is reported
    // and replaced by 100.
    std::string text = MyGame::PPAdapter::GetString(CurrentGoldKey, currentGold.ToString());
    std::optional<engine::BigDouble> parsed = engine::BigDouble::Parse(text);
    if (!parsed) MyGame::SavedNumber::WarnUnreadable(CurrentGoldKey, text, "100");
    currentGold = parsed ? CurrencyBalance::Loaded(CurrentGoldKey, *parsed) : engine::BigDouble(100);
}

void GoldManager::SaveData() {
    engine::WriteText(currentGold, saveText_);
    CurrentGoldKey.Set(saveText_);
    MyGame::PPAdapter::Save();
}

void GoldManager::ShowGoldGain(const engine::BigDouble& amount, engine::Vector3 worldPosition) {
    if (!mainCanvas) return;
    PoolManager* pools = PoolManager::Instance;
    engine::GameObject* text = pools ? pools->SpawnUI(GoldGainText::PoolTag, &mainCanvas->transform(), false) : nullptr;
    if (!text) return;
    engine::Vector3 screen = worldPosition;
    if (engine::Camera* camera = engine::Camera::main()) screen = camera->WorldToScreenPoint(worldPosition);
    engine::Vector2 local;
    // The text is placed before Init, because GoldGainText computes its rise from the anchored
    // position.
    if (auto* canvasRect = mainCanvas->GetComponent<engine::RectTransform>();
        canvasRect && canvasRect->ScreenPointToLocalPoint({screen.x, screen.y}, local))
        if (auto* rect = text->GetComponent<engine::RectTransform>()) rect->anchoredPosition = local;
    if (auto* gain = text->GetComponent<GoldGainText>()) gain->Init(NumberFormatter::FormatCombatText(amount));
}

engine::BigDouble GoldManager::GetPlainKillGold() const {
    return WorldKillBase(CurrentWorld()) * static_cast<double>(goldBonusMultiplier);
}

int GoldManager::GetExpectedWaveEnemyCount(int world, int wave) const {
    int base = Run() ? Run()->BaseEnemies() : fallbackBaseEnemiesForGpm;
    int n = std::max(1, base + std::max(world, 1));
    double factor = wave == 1 ? 0.25 : wave == 2 ? 0.5 : wave == 3 ? 0.75 : 1.0;
    // World 5 with 5 base enemies gives n = 10 and rounded counts of 3, 5, 8 and 10; the first is
    // then raised to 5, so the world expects 28 kills.
    int c = static_cast<int>(std::ceil(n * factor));
    if (wave <= 3) return std::max(c, 5);
    // Each full ten worlds adds one and takes four off the rest. World 20 with 5 base enemies has
    // c = 25 and yields 2 + 17 = 19.
    if (wave == 4) return world / 10 + std::max(0, c - 4 * (world / 10));
    return c;
}

float GoldManager::GetExpectedWorldDurationSeconds(int killsPerWorld) const {
    const RunView* run = Run();
    float spacing = run ? std::max(0.01f, run->BetweenEnemies()) : 0.5f;
    float gaps = run ? 4.0f * std::max(0.0f, run->WaveInterval()) : 12.0f;
    // Without a run, 28 kills take 14 s of spacing plus 12 s of gaps and 18 s for the boss, 44 s
    // by default. The floor of 1 s keeps the division in GetGoldPerMinute from reaching zero.
    return std::max(1.0f, spacing * static_cast<float>(killsPerWorld) + gaps + estimatedBossFightSecondsForGpm);
}

engine::BigDouble GoldManager::GetGoldPerMinute() const {
    if (!Run())
        return baseGoldReward * static_cast<double>(goldBonusMultiplier) *
               static_cast<double>(fallbackWavesPerMinute * static_cast<float>(fallbackBaseEnemiesForGpm + 1));
    int w = std::max(1, Run()->WorldNumber());
    int kills = GetExpectedEnemyKillsPerWorld(w);
    double t = GetExpectedWorldDurationSeconds(kills);
    engine::BigDouble perKill = WorldKillBase(w) * static_cast<double>(goldBonusMultiplier);
    engine::BigDouble boss = perKill * (2.0 * w);
    // A world pays its plain kills plus one boss, and 60 / t worlds fit into a minute. In world 5,
    // 28 kills in 44 s come to (28 + 10) * 60 / 44, about 51.8 plain kills per minute.
    return perKill * (60.0 / t * kills) + boss * (60.0 / t);
}

void GoldManager::Awake() {
    // An object that fails the claim stops here and does not load the balance.
    if (!ClaimInstance()) return;
    UpdateGoblinGoldMultiplier();
    LoadData();
    UpdateGoldText();
    UpdateGoblinGoldMultiplier();
}

void GoldManager::OnDestroy() {
    ReleaseInstance();
}
