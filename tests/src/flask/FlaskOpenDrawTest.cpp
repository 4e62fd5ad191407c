// The open draw's own rules: its number, the moth's nested hold, the tap told once, the keep
// target used once, and the owed souls' note.
#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "flask/FlaskOpenDraw.h"
#include "flask/FlaskSaveKeys.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

class FlaskOpenDrawTest : public savetest::SaveTest {};

TEST_F(FlaskOpenDrawTest, EachBeginIsANewDrawAndAnOlderNumberIsNoLongerCurrent) {
    FlaskOpenDraw draw;
    const int first = draw.Begin();
    EXPECT_TRUE(draw.Dealing());
    // A second Begin needs no closing of the first draw. Late work that kept the first number can
    // tell from IsCurrent that its draw is over.
    const int second = draw.Begin();
    EXPECT_NE(first, second);
    EXPECT_FALSE(draw.IsCurrent(first));
    EXPECT_TRUE(draw.IsCurrent(second));
}

TEST_F(FlaskOpenDrawTest, TheMothsHoldNestsAndAnUnheldReleaseChangesNothing) {
    FlaskOpenDraw draw;
    // The return value says whether there was a hold to release. The depth must not drop below
    // zero, or the next hold would only bring it back to zero and not count as held.
    EXPECT_FALSE(draw.ReleaseForMoth());
    draw.HoldForMoth();
    draw.HoldForMoth();
    EXPECT_TRUE(draw.ReleaseForMoth());
    EXPECT_TRUE(draw.HeldByMoth()) << "one hold left";
    EXPECT_TRUE(draw.ReleaseForMoth());
    EXPECT_FALSE(draw.HeldByMoth());
    EXPECT_FALSE(draw.ReleaseForMoth());
    EXPECT_EQ(draw.MothHoldDepth(), 0);
}

TEST_F(FlaskOpenDrawTest, ATapIsToldOnceAndAKeepTargetServesOneKeep) {
    FlaskOpenDraw draw;
    EXPECT_FALSE(draw.TakeTapStarted());
    draw.MarkTapStarted();
    // Taking the mark also clears it, so a second reader gets false.
    EXPECT_TRUE(draw.TakeTapStarted());
    EXPECT_FALSE(draw.TakeTapStarted());

    auto* canvas = engine::UiFactory::CreateCanvas("Canvas", 0);
    engine::RectTransform* target = engine::UiFactory::CreateNode("Target", &canvas->transform());
    draw.SetKeepTarget(target);
    EXPECT_EQ(draw.TakeKeepTarget(), target);
    EXPECT_EQ(draw.TakeKeepTarget(), nullptr);
    draw.SetKeepTarget(target);
    // The target is destroyed while it is still set. The draw has to read it as null and not hand
    // out a pointer to a freed object.
    engine::DestroyImmediate(target->gameObject());
    EXPECT_EQ(draw.TakeKeepTarget(), nullptr) << "a target gone with its scene";
}

TEST_F(FlaskOpenDrawTest, OwedSoulsAddUpUntilSettledAndABadNoteCountsFromNothing) {
    int souls = -1;
    EXPECT_FALSE(FlaskOpenDraw::Owed(souls));
    FlaskOpenDraw::Settle();
    EXPECT_FALSE(FlaskSaveKeys::OpenDrawSouls.Has()) << "settling nothing writes nothing";
    // A negative note is no debt: 20 and 30 on top of -7 give 50, not 43.
    FlaskSaveKeys::OpenDrawSouls.Set(-7);
    FlaskOpenDraw::NoteOwedSouls(20);
    FlaskOpenDraw::NoteOwedSouls(30);
    ASSERT_TRUE(FlaskOpenDraw::Owed(souls));
    EXPECT_EQ(souls, 50);
    // Settling removes the note, so the same souls can't be paid twice.
    FlaskOpenDraw::Settle();
    EXPECT_FALSE(FlaskOpenDraw::Owed(souls));
}

}  // namespace
