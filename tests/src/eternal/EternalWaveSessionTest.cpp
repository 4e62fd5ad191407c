// The eternal wave's session: its start, its window, its duration, offline freezing, the
// half-second answer, souls, the first-boss bonus, the flask's opening refill.
#include "eternal/EternalWaveSession.h"

#include <gtest/gtest.h>

#include <string>

#include "app/save/PPAdapter.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalSpawnMemoryService.h"
#include "src/eternal/EternalTestClock.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;
using namespace EternalSaves;

class Session : public eternaltest::ClockTest {
protected:
    // The clock has to be set first, because the start stores the current time and the id of the
    // window open at that moment.
    void StartAt(DateTime t) {
        At(t);
        EternalWaveSession::StartNewSession();
    }
    // Drops the kept answer before asking, so a test that jumps the clock gets a fresh decision.
    // The half-second test calls HasActiveSession directly instead.
    bool Active() {
        EternalWaveSession::InvalidateActiveSessionCache();
        return EternalWaveSession::HasActiveSession();
    }
};

TEST_F(Session, ASessionEndsWithItsWindowOrItsDurationWhicheverComesFirst) {
    StartAt(Utc(2025, 1, 7, 20));  // Tuesday 20:00, window until Wednesday 08:00
    EXPECT_EQ(WindowId.Get(), "20250107-TUE");
    At(Utc(2025, 1, 8, 7));
    TimeSpan left;
    ASSERT_TRUE(EternalWaveSession::TryGetRemainingTime(left));
    // The window closes at 08:00, one hour from now, and the session's own duration reaches beyond
    // that. The earlier of the two ends counts.
    EXPECT_EQ(left, TimeSpan(TimeSpan::TicksPerHour));
    EXPECT_TRUE(Active());
    At(Utc(2025, 1, 8, 8));
    EXPECT_FALSE(Active());
    // Asking is not a pure read: the check that finds the session over also removes its keys and
    // resets the progress flag.
    EXPECT_FALSE(SessionStartUtc.Has());
    EXPECT_FALSE(WindowId.Has());
    EXPECT_EQ(InProgress.Get(), 0);

    // Half an hour from 08:30 ends at 09:00. The end itself no longer belongs to the session, so
    // 08:59:59 is active and 09:00 is not.
    EternalWaveSession::SetSessionDurationHours(0.5);
    StartAt(Utc(2025, 1, 7, 8, 30));
    At(Utc(2025, 1, 7, 8, 59, 59));
    EXPECT_TRUE(Active());
    At(Utc(2025, 1, 7, 9));
    EXPECT_FALSE(Active()) << "half an hour, though the window lasts a day";
}

TEST_F(Session, ADurationOfZeroIsOneMinuteAndAttemptsAreAtLeastOne) {
    EternalWaveSession::SetSessionDurationHours(0);
    // The duration is raised to a minimum of 1/60 hour. A session started at 08:00:00 therefore
    // lives at 08:00:59 and is over at 08:01:00.
    EXPECT_DOUBLE_EQ(EternalWaveSession::SessionDurationHours(), 1.0 / 60.0);
    StartAt(Utc(2025, 1, 9, 8));
    At(Utc(2025, 1, 9, 8, 0, 59));
    EXPECT_TRUE(Active());
    At(Utc(2025, 1, 9, 8, 1));
    EXPECT_FALSE(Active());

    EternalWaveSession::SetAttemptsPerDay(0);
    EXPECT_EQ(EternalWaveSession::AttemptsPerDay(), 1);
    // The lower bound of 1 has no matching cap at this size: 100 is kept as given.
    EternalWaveSession::SetAttemptsPerDay(100);
    EXPECT_EQ(EternalWaveSession::AttemptsPerDay(), 100);
}

TEST_F(Session, OfflineASessionNeitherEndsNorCanBeTimed) {
    StartAt(Utc(2024, 1, 9, 12));
    online = false;
    At(Utc(2025, 1, 9, 12));  // a year later
    EXPECT_TRUE(Active());
    // Starts at a nonzero value so that the failing call can be seen to set it to zero.
    TimeSpan left = TimeSpan(5);
    EXPECT_FALSE(EternalWaveSession::TryGetRemainingTime(left));
    EXPECT_EQ(left, TimeSpan::Zero);
    EXPECT_TRUE(SessionStartUtc.Has()) << "left stored";
    // The year offline is not forgiven. It is judged as soon as the device reads as online again.
    online = true;
    EXPECT_FALSE(Active()) << "the next online check ends it";
}

TEST_F(Session, TheStoredWindowBindsTheSession) {
    // Tuesday's session seen in Thursday's window.
    StartAt(Utc(2025, 1, 7, 12));
    // The stored id is still 20250107-TUE while the open window is 20250109-THU, and a session
    // does not carry over from one to the other.
    At(Utc(2025, 1, 9, 9));
    EXPECT_FALSE(Active());

    // Started outside a window: the first check inside one adopts it.
    StartAt(Utc(2025, 1, 8, 12));
    // Wednesday noon lies after Tuesday's window closed and before Thursday's opens, so there is
    // no id to store.
    EXPECT_FALSE(WindowId.Has());
    At(Utc(2025, 1, 9, 8, 30));
    // The session is 20.5 hours old here and still within its duration. This check also writes the
    // id, which ties the session to Thursday's window from now on.
    EXPECT_TRUE(Active());
    EXPECT_EQ(WindowId.Get(), "20250109-THU");
    // Started outside, checked outside: gone.
    StartAt(Utc(2025, 1, 8, 12));
    EXPECT_FALSE(Active());
}

TEST_F(Session, OnlyAUsableTickCountIsASession) {
    // Offline, a session with a usable start stays active whatever its age, so a false answer here
    // can come from the stored text alone.
    online = false;
    const std::string beyond = std::to_string(DateTime::MaxTicks + 1);
    // This start is a valid date by itself, but adding the session's duration passes the last
    // instant a DateTime can hold.
    const std::string endsPastTheLastInstant = std::to_string(DateTime::MaxTicks - TimeSpan::TicksPerHour);
    // The list covers missing, zero, negative and non-numeric text, digits followed by letters, a
    // number above the largest date and one too long for 64 bits.
    for (const std::string& text : {std::string(), std::string("0"), std::string("-5"), std::string("soon"),
                                    std::string("12abc"), beyond, std::string("99999999999999999999999"),
                                    endsPastTheLastInstant}) {
        SCOPED_TRACE(text);
        SessionStartUtc.Set(text);
        EXPECT_FALSE(EternalWaveSession::TryGetSessionStart());
        EXPECT_FALSE(Active());
        TimeSpan left;
        EXPECT_FALSE(EternalWaveSession::TryGetRemainingTime(left));
    }
    online = true;
    // Repeated online because the end of the session is worked out there, and the sum must not
    // overflow or throw.
    SessionStartUtc.Set(endsPastTheLastInstant);
    EXPECT_FALSE(Active()) << "online too, and nothing throws";
}

TEST_F(Session, TheAnswerIsKeptHalfASecondAndEveryChangeDropsIt) {
    StartAt(Utc(2025, 1, 7, 20));
    EXPECT_TRUE(EternalWaveSession::HasActiveSession());
    At(Utc(2025, 1, 8, 9));  // the window closed
    EXPECT_TRUE(EternalWaveSession::HasActiveSession()) << "kept";
    Frames(20);  // a third of a second
    EXPECT_TRUE(EternalWaveSession::HasActiveSession());
    // Together 40 frames, or two thirds of a second, have passed since the answer was kept, which
    // is beyond the half second.
    Frames(20);
    EXPECT_FALSE(EternalWaveSession::HasActiveSession()) << "asked again after 0.5 s";

    // The kept answer is now false, so a true one right after the start shows that starting
    // dropped it.
    StartAt(Utc(2025, 1, 9, 9));
    EXPECT_TRUE(EternalWaveSession::HasActiveSession()) << "a start is seen at once";
    EternalWaveSession::ClearSession();
    EXPECT_FALSE(EternalWaveSession::HasActiveSession()) << "and a clear";
    // Written past the session's own methods. Thursday 09:00 lies in an open window, so the bare
    // start time is enough for a live session.
    SessionStartUtc.Set(now.TicksText());
    EXPECT_TRUE(EternalWaveSession::HasActiveSession()) << "and a key written by anyone";
}

TEST_F(Session, StartingGivesTheRunASeedAndThreeOffersAndClearingTakesThemAway) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    StartAt(Utc(2025, 1, 11, 9));
    EXPECT_EQ(InProgress.Get(), 1);
    // Starting a session uses up an attempt by itself; clearing it below sets the count back to 0.
    EXPECT_EQ(AttemptsUsed.Get(), 1);
    EXPECT_EQ(SessionSouls.Get(), 0);
    EXPECT_EQ(InitialFlaskInitSeen.Get(), 0);
    EXPECT_NE(EternalSpawnMemoryService::GetState().RunSeed, 0);
    // The choice stays open until one of the three offers is taken.
    EXPECT_TRUE(EternalRunModifierService::IsSelectionPending());
    EXPECT_EQ(EternalRunModifierService::GetState().CurrentOfferIds.size(), 3u);
    EXPECT_TRUE(ModifierStateJson.Has());
    EXPECT_TRUE(SpawnMemoryStateJson.Has());

    // Claimed before the clear, so the check on the bonus keys has something that could be lost.
    EternalWaveSession::MarkFirstBossRewardClaimed();
    EternalWaveSession::ClearSession();
    // These keys must be gone altogether, not merely hold zero or empty text, since HasKey would
    // still find them.
    for (std::string_view key : {SessionStartUtc.name, SessionSouls.name, WindowId.name, InitialChargeRefillPending.name,
                                 InitialFlaskInitSeen.name, ModifierStateJson.name, SpawnMemoryStateJson.name})
        EXPECT_FALSE(MyGame::PPAdapter::HasKey(key)) << key;
    EXPECT_EQ(InProgress.Get(), 0);
    EXPECT_EQ(AttemptsUsed.Get(), 0);
    EXPECT_EQ(FirstBossClaimed.Get(), 1) << "the bonus keys stay";
    EXPECT_FALSE(EternalRunModifierService::IsSelectionPending());
}

TEST_F(Session, SoulsTheOpeningRefillAndTheFirstBossBonus) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    StartAt(Utc(2025, 1, 7, 9));
    EternalWaveSession::AddSessionSouls(0);
    // Zero and negative amounts are ignored, so souls cannot be taken away here and the later
    // total is 7 + 5 = 12.
    EternalWaveSession::AddSessionSouls(-4);
    EXPECT_EQ(EternalWaveSession::GetSessionSouls(), 0);
    EternalWaveSession::AddSessionSouls(7);
    EternalWaveSession::AddSessionSouls(5);
    EXPECT_EQ(EternalWaveSession::GetSessionSouls(), 12);

    EXPECT_TRUE(EternalWaveSession::IsInitialChargeRefillPending());
    // A start arms the refill once. Consuming it answers true and disarms it, so a second call
    // gets false.
    EXPECT_TRUE(EternalWaveSession::ConsumeInitialChargeRefillPending());
    EXPECT_FALSE(EternalWaveSession::ConsumeInitialChargeRefillPending());

    EXPECT_TRUE(EternalWaveSession::IsFirstBossRewardPending());
    EternalWaveSession::MarkFirstBossRewardClaimed();
    EXPECT_FALSE(EternalWaveSession::IsFirstBossRewardPending());
    // The claim is stored with its window's id, which is how the bonus stays claimed for the rest
    // of that window.
    EXPECT_EQ(FirstBossWindowId.Get(), "20250107-TUE");
    StartAt(Utc(2025, 1, 9, 9));  // Thursday's window: due again
    EXPECT_TRUE(EternalWaveSession::IsFirstBossRewardPending());
    // Thursday's window closed at Friday 08:00, and with no window open there is no bonus to wait
    // for.
    At(Utc(2025, 1, 10, 9));  // between windows
    EXPECT_FALSE(EternalWaveSession::IsFirstBossRewardPending());
}

TEST_F(Session, WithoutSecureTimeNoAttemptStarts) {
    // The device is online and Tuesday's window is open, so it is the missing secure time alone
    // that leaves no attempts.
    At(Utc(2025, 1, 7, 9));
    EXPECT_FALSE(EternalWaveSession::CanStartAttempt());
    EXPECT_EQ(EternalWaveSession::GetAttemptsLeft(), 0);
}

TEST_F(Session, TheKeysSurviveARestart) {
    StartAt(Utc(2025, 1, 7, 9));
    EternalWaveSession::AddSessionSouls(3);
    // Compared as the stored text, so the start has to survive to the exact tick.
    const std::string start = SessionStartUtc.Get();
    RestartProcess();
    EXPECT_EQ(SessionStartUtc.Get(), start);
    EXPECT_EQ(EternalWaveSession::GetSessionSouls(), 3);
    // The new process has no kept answer and finds the session from the stored keys, with the
    // clock unchanged.
    EXPECT_TRUE(EternalWaveSession::HasActiveSession());
}

}  // namespace
