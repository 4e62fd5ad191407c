/*
 * Checks how the active save slot is chosen at start, switched and reloaded, and what that does to
 * the cached values of PP and PPAdapter. The slot lives both in memory and in the stored marker, 0
 * for normal and 1 for eternal, and the tests compare the two. The first use in a process always
 * boots into the normal slot; later reloads follow the marker. Listeners run while a switch is
 * still in progress.
 */
#include "app/save/SaveSlotManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using MyGame::PPAdapter;

class SaveSlotManagerTest : public savetest::SaveTest {
protected:
    std::vector<SaveSlot> changes_;
    std::vector<bool> transitioningInListener_;
    // Declared after the vectors its callback fills, so it is destroyed before them and no event
    // can reach a dead vector.
    engine::Subscription sub_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot s) {
        changes_.push_back(s);
        transitioningInListener_.push_back(SaveSlotManager::IsSlotTransitioning());
    });
};

TEST_F(SaveSlotManagerTest, TheSlotIsSetUpBeforeTheFirstScene) {
    const auto names = engine::Startup::Names(engine::StartupPhase::BeforeSceneLoad);
    EXPECT_THAT(names, ::testing::Contains("SaveSlotManager.SyncSlotOnSceneLoad"));
    EXPECT_THAT(names, ::testing::Contains("PatchResetBootstrap.ApplyIfNeeded"));
}

TEST_F(SaveSlotManagerTest, AProcessKilledInTheEternalSlotBootsIntoTheNormalSlot) {
    Store().SetInt("__pp_slot__", 1);
    Store().SetString("save_WorldNumber", "12");
    // Both slots hold their own WorldNumber, so reading 12 below proves the normal slot is in use
    // and 3 would mean the eternal one.
    Store().SetString("save_eternal_WorldNumber", "3");
    Store().Flush();

    SaveSlotManager::SyncSlotOnSceneLoad();
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    EXPECT_EQ(PP::CurrentSlot(), SaveSlot::Normal);
    EXPECT_EQ(Store().GetInt("__pp_slot__", -1), 0);
    EXPECT_FALSE(Store().HasPendingChanges());
    EXPECT_TRUE(changes_.empty()) << "no SlotChanged at start";
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 12);
    EXPECT_FALSE(SaveSlotManager::IsSlotTransitioning());
}

TEST_F(SaveSlotManagerTest, TheFirstUseOfTheAdapterAlsoBootsIntoTheNormalSlot) {
    Store().SetInt("__pp_slot__", 1);
    // The normal slot has no WorldNumber, so this returns the default; the call matters because it
    // triggers the boot without SyncSlotOnSceneLoad().
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber", 1), 1);
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    EXPECT_EQ(Store().GetInt("__pp_slot__", -1), 0);
    EXPECT_TRUE(changes_.empty());
}

TEST_F(SaveSlotManagerTest, SwitchingRaisesSlotChangedInsideTheTransition) {
    SaveSlotManager::SyncSlotOnSceneLoad();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
    EXPECT_EQ(PP::CurrentSlot(), SaveSlot::Eternal);
    EXPECT_EQ(Store().GetInt("__pp_slot__"), 1);
    EXPECT_FALSE(Store().HasPendingChanges());
    EXPECT_EQ(changes_, std::vector<SaveSlot>{SaveSlot::Eternal});
    EXPECT_EQ(transitioningInListener_, std::vector<bool>{true});
    EXPECT_FALSE(SaveSlotManager::IsSlotTransitioning());

    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_EQ(changes_.size(), 1u) << "asked not to raise";
}

TEST_F(SaveSlotManagerTest, UsingTheCurrentSlotReinitialisesTheCacheWithoutAnEvent) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    changes_.clear();
    PP::FreezeWrites(true);
    // With writes frozen the value is only staged. Using the same slot again rebuilds the cache,
    // which lifts the freeze and loses the 4.
    PPAdapter::SetInt("WorldNumber", 4);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    EXPECT_FALSE(PP::IsWriteFrozen());
    EXPECT_FALSE(PPAdapter::HasKey("WorldNumber")) << "the staged write is dropped";
    EXPECT_TRUE(changes_.empty());
}

TEST_F(SaveSlotManagerTest, AThrowingListenerReachesTheCallerWithTheDepthRestored) {
    engine::Subscription thrower =
        SaveSlotManager::SlotChanged().Subscribe([](SaveSlot) { throw std::runtime_error("listener failed"); });
    // The exception leaves UseSlot() after the slot has changed: the transition depth is unwound,
    // but the switch itself is not rolled back.
    EXPECT_THROW(SaveSlotManager::UseSlot(SaveSlot::Eternal, true), std::runtime_error);
    EXPECT_FALSE(SaveSlotManager::IsSlotTransitioning());
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
}

TEST_F(SaveSlotManagerTest, AfterBootAStoredSlotIsFollowedOnReload) {
    // Uses up the boot first. Without it, the next call would count as the first use and reset the
    // marker to 0 instead of following the 1.
    SaveSlotManager::Initialize();
    Store().SetInt("__pp_slot__", 1);
    SaveSlotManager::ReloadSlotFromMeta(false);
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
    EXPECT_EQ(changes_, std::vector<SaveSlot>{SaveSlot::Eternal});
}

TEST_F(SaveSlotManagerTest, AFreshEternalSessionEmptiesOnlyItsSlot) {
    // The caller's order for a new eternal run: switch, empty, re-initialise, seed, save.
    PPAdapter::SetInt("WorldNumber", 40);
    // SoulShards is shared by both slots, so it has to survive the emptying of the eternal slot
    // below.
    PPAdapter::SetInt("SoulShards", 500);
    PPAdapter::Save();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    PPAdapter::SetInt("WorldNumber", 9);  // left over from an earlier session
    PPAdapter::Save();

    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    // Removes only the keys of the current slot, which is why the switch to eternal must come
    // first; in the normal slot this would delete the 40.
    PPAdapter::DeleteAll();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    PPAdapter::SetInt("WorldNumber", 1);
    PPAdapter::Save();
    SaveSlotManager::SuppressWritesUntilNextSceneLoad();
    // The write is dropped, not postponed: after the scene load lifts the suppression, WorldNumber
    // is still the seeded 1.
    PPAdapter::SetInt("WorldNumber", 77);  // a manager saving on its way out
    engine::SceneManager::sceneLoaded().Raise(nullptr, engine::LoadSceneMode::Single);

    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 1);
    EXPECT_EQ(PPAdapter::GetInt("SoulShards"), 500);
    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 40);
}

}  // namespace
