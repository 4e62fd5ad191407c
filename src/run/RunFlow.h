#pragma once
// Where the run's flow stands between waves: whether wave 4 leads into the boss
// ("BattleBoss", else the run farms wave 4 until the boss button), the waves since the last
// event (a quiet pass now and then deep into the run), whether a won fight goes on by itself
// ("AutoContinueAfterBoss") or waits for the player, a flow held by the eternal revive panel,
// saves held back while the eternal run resets, whether the castle fell and the run is over,
// and the event of a field emptied of blocking enemies. The spawner moves the run; this part keeps where it stands. Included only by the
// run's own sources (and their tests).
#include "engine/core/Event.h"

class RunFlow {
public:
    bool BattleBoss() const { return battleBoss_; }
    void SetBattleBoss(bool battle) { battleBoss_ = battle; }

    int WavesSinceLastEvent() const { return wavesSinceLastEvent_; }
    void SetWavesSinceLastEvent(int waves) { wavesSinceLastEvent_ = waves; }
    void CountWave() { ++wavesSinceLastEvent_; }
    // A farming pass may be left empty after 20 waves from world 61 (the spawner rolls for it).
    bool QuietPassPossible(int worldNumber) const { return wavesSinceLastEvent_ >= 20 && worldNumber >= 61; }

    bool AutoContinue() const { return autoContinue_; }
    void SetAutoContinue(bool on) { autoContinue_ = on; }
    bool WaitingForPlayer() const { return waitingForPlayer_; }
    void SetWaitingForPlayer(bool waiting) { waitingForPlayer_ = waiting; }
    // A won fight goes on to the next world by itself.
    bool GoesOnAfterBoss() const { return autoContinue_ && !waitingForPlayer_; }

    bool PausedByRevivePanel() const { return pausedByRevivePanel_; }
    void SetPausedByRevivePanel(bool paused) { pausedByRevivePanel_ = paused; }

    bool SavesSuppressed() const { return savesSuppressed_; }
    void SuppressSaves() { savesSuppressed_ = true; }

    // The castle fell and the run stands still until it recovers or starts over.
    bool GameOver() const { return gameOver_; }
    void SetGameOver(bool over) { gameOver_ = over; }

    engine::Event<int>& WorldCompleted() { return worldCompleted_; }

private:
    bool battleBoss_ = true;
    int wavesSinceLastEvent_ = 0;
    bool autoContinue_ = true;
    bool waitingForPlayer_ = false;
    bool pausedByRevivePanel_ = false;
    bool savesSuppressed_ = false;
    bool gameOver_ = false;
    engine::Event<int> worldCompleted_;
};
