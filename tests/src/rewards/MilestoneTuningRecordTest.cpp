// The track's designer record: replaced whole (nothing of an earlier record stays behind)
// and carried by a copied track, which reads its goals from it.
#include "rewards/MilestoneTuningRecord.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "rewards/MilestoneManagerBody.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

MilestoneDefinition Goal(MilestoneType type, int target) {
    MilestoneDefinition d;
    d.type = type;
    d.targetValue = target;
    return d;
}

// Replace swaps the whole record and does not merge. A field the new tuning leaves unset goes back
// to its default, even when the earlier record had changed it.
TEST(MilestoneTuningRecord, AReplacementLeavesNothingOfTheRecordBefore) {
    MilestoneTuningRecord record;
    EXPECT_TRUE(record.Get().introMilestones.empty());
    // Compared with a fresh MilestoneTuning and not with a number, so a changed default does not
    // break the test.
    EXPECT_EQ(record.Get().summonPanelToggleIndex, MilestoneTuning{}.summonPanelToggleIndex);

    MilestoneTuning first;
    first.introMilestones = {Goal(MilestoneType::ReachWorld, 3)};
    first.summonPanelToggleIndex = 7;
    first.rewardPopupDuration = 2.5f;
    record.Replace(first);
    ASSERT_EQ(record.Get().introMilestones.size(), 1u);
    EXPECT_EQ(record.Get().summonPanelToggleIndex, 7);

    MilestoneTuning second;
    // Only the loop list is set, so the intro list, the toggle index and the popup time all have
    // to return to their defaults.
    second.milestones = {Goal(MilestoneType::KillEnemies, 10), Goal(MilestoneType::ReachWorld, 5)};
    record.Replace(second);
    EXPECT_TRUE(record.Get().introMilestones.empty()) << "the first record's intro list went with it";
    EXPECT_EQ(record.Get().milestones.size(), 2u);
    EXPECT_EQ(record.Get().summonPanelToggleIndex, MilestoneTuning{}.summonPanelToggleIndex);
    EXPECT_FLOAT_EQ(record.Get().rewardPopupDuration, MilestoneTuning{}.rewardPopupDuration);
}

class MilestoneTuningRecordTrack : public savetest::SaveTest {};

TEST_F(MilestoneTuningRecordTrack, ACopiedTrackKeepsTheRecordItWasGiven) {
    auto* go = engine::GameObject::Create("MilestoneManager");
    // The object stays inactive through the whole test. Only the record and its copying are of
    // interest, not a running track.
    go->SetActive(false);
    auto* original = go->AddComponent<MilestoneManagerBody>();
    MilestoneTuning tuning;
    tuning.milestones = {Goal(MilestoneType::KillEnemies, 40)};
    tuning.skillMasteryPanelToggleIndex = 6;
    original->SetTuning(tuning);

    // Copying the component has to carry the tuning along, although it was given by a call after
    // the component was made. A copy without it would have no goals to read.
    auto* copy = engine::Instantiate(original);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    ASSERT_EQ(copy->Tuning().milestones.size(), 1u);
    EXPECT_EQ(copy->Tuning().milestones[0].targetValue, 40);
    EXPECT_EQ(copy->Tuning().skillMasteryPanelToggleIndex, 6);

    // The copy's record is its own: a new record for the original leaves the copy's alone.
    original->SetTuning(MilestoneTuning{});
    // The original has just been emptied. If the two shared one record, this list would be empty
    // as well.
    EXPECT_EQ(copy->Tuning().milestones.size(), 1u);
}

}  // namespace
