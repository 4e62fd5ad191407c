// The eternal revive prompt: the first fall of a run shows the panel, a taken revive makes every
// later fall revive at once (after a restart too, from the saved key), and each showing counts.
#include <gtest/gtest.h>

#include "run/RevivePrompt.h"
#include "src/app/save/SaveTestSupport.h"
#include "state/RunSaves.h"

namespace {

class RevivePromptTest : public savetest::SaveTest {};

TEST_F(RevivePromptTest, ATakenReviveMakesLaterFallsReviveAtOnce) {
    RevivePrompt prompt;
    prompt.Load();
    EXPECT_FALSE(prompt.Used()) << "the first fall shows the panel";
    EXPECT_EQ(prompt.TakePanelToShow(), nullptr) << "no panel built: nothing to show, still counted";
    EXPECT_EQ(prompt.PanelsShown(), 1);
    prompt.NoteUsed();
    EXPECT_TRUE(prompt.Used());

    RunSaves::EternalWaveRevivePromptUsed.Set(true);
    RevivePrompt afterRestart;
    afterRestart.Load();
    EXPECT_TRUE(afterRestart.Used()) << "the saved key comes back";
    EXPECT_EQ(afterRestart.PanelsShown(), 0);
}

}  // namespace
