#pragma once
// The run's saved keys. The run loop's table (EnemySpawner.cpp) declares them; they
// sit here because the field reads the saved world when no run is up.
#include "app/save/SaveTable.h"

namespace RunSaves {

using MyGame::SaveKey;
using MyGame::SaveScope;

inline constexpr SaveKey<int> WorldNumber{"WorldNumber", 1};
inline constexpr SaveKey<int> WaveInWorld{"WaveInWorld", 1};

// The worlds and waves the run accepts; past kMaxWorldNumber the wave maths would overflow.
inline constexpr int kMaxWorldNumber = 10'000'000;
inline constexpr int kWavesPerWorld = 5;
// A saved number from outside the game, into the run's range, with "[save] WorldNumber ...
// clamped" when it was outside (the run's load).
int ValidWorldNumber(int saved);
int ValidWaveInWorld(int saved);
// The saved world in that range, for every reader while no run is up (quietly: read often).
int SavedWorldNumber();
inline constexpr SaveKey<float> AdditionalBossTimer{"AdditionalBossTimer", 0.0f};
inline constexpr SaveKey<int> WavesSinceLastEvent{"WavesSinceLastEvent", 0};
inline constexpr SaveKey<bool> BattleBoss{"BattleBoss", true};
inline constexpr SaveKey<bool> FirstBossTutorialDone{"FirstBossTutorialDone", false};
// Normal slot only.
inline constexpr SaveKey<int> NormalBossWinStreak{"NormalBossWinStreak", 1};
inline constexpr SaveKey<bool> AutoContinueAfterBoss{"AutoContinueAfterBoss", true};
// An eternal run in progress, and held for the revive panel.
inline constexpr SaveKey<bool> IsPrestigeBoostActive{"IsPrestigeBoostActive", false};
inline constexpr SaveKey<bool> PrestigePausedByRevive{"PrestigePausedByRevive", false};
inline constexpr SaveKey<bool> EternalWaveRevivePromptUsed{"EternalWave_RevivePromptUsed", false};
// 1 while the eternal run's opening practice phase is still to be shown (written when a new
// eternal run is set up, cleared when the phase is used up).
inline constexpr SaveKey<int> EternalWaveDummyIntroPending{"EternalWave_DummyIntroPending", 0};
inline constexpr SaveKey<bool> PrestigeSystemUnlocked{"PrestigeSystemUnlocked", false, SaveScope::Global};
// Elite bad luck: waves in a row without a blue or a yellow elite. The slot's name is part
// of the key as well, so each slot's counts stand apart even in a flat store.
inline constexpr SaveKey<int> BlueEliteMissedWavesNormal{"EliteBadLuck_BlueMissedWaves_Normal", 0};
inline constexpr SaveKey<int> BlueEliteMissedWavesEternal{"EliteBadLuck_BlueMissedWaves_Eternal", 0};
inline constexpr SaveKey<int> YellowEliteMissedWavesNormal{"EliteBadLuck_YellowMissedWaves_Normal", 0};
inline constexpr SaveKey<int> YellowEliteMissedWavesEternal{"EliteBadLuck_YellowMissedWaves_Eternal", 0};
// Yellow-elite rewards since the last daily reset, and that reset's moment (round-trip UTC text).
inline constexpr SaveKey<int> YellowEliteDailyRewardCount{"YellowElite_DailyRewardCount", 0};
inline constexpr SaveKey<std::string_view> YellowEliteLastResetUtc{"YellowElite_LastResetUtc", ""};

}  // namespace RunSaves
