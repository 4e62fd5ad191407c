/*
 * Covers how PerformanceRuntime turns device facts, stored preferences and the player's selection
 * into one effective profile. Device facts give a tier, selection and tier together give the
 * profile, and a change of either rebuilds it and notifies subscribers. State lives in statics and
 * in the default preference store, so each test starts with both renewed and a strong device in
 * place. The order matters: facts and stored keys have to be written before the first query that
 * reads them.
 */
#include "app/perf/PerformanceRuntime.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "combat/feedback/DamageText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using P = PerformanceRuntime;
using Q = QualitySelectionMode;

namespace {

class PerformanceRuntimeTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        // The default device is High by the tier table: 8192 MB of memory, 4096 MB of graphics
        // memory and 8 processors all lie above the Mid rows.
        UseDevice(8192, 4096, 8);
    }
    void TearDown() override {
        // The runtime's statics outlive the fixture and would carry one test's selection into the
        // next.
        P::ResetStatics();
        engine::PrefStore::SetDefault(nullptr);
        vtest::EngineTest::TearDown();
    }
    // Memory, graphics memory, processors.
    static void UseDevice(int memory, int graphics, int cpus) {
        engine::DeviceFacts f;
        f.systemMemoryMB = memory, f.graphicsMemoryMB = graphics, f.processorCount = cpus;
        engine::DeviceInfo::SetFacts(f);
    }
    // Asks for the default store at each call, so a test gets the current one even after
    // SetDefault has replaced it.
    static engine::PrefStore& Store() { return engine::PrefStore::Default(); }
};

TEST_F(PerformanceRuntimeTest, DeviceTierRules) {
    struct Case {
        int memory, graphics, cpus;
        DeviceTier tier;
    };
    // The weakest fact decides. Low takes up to 3072 MB of memory, 1024 MB of graphics memory or
    // four processors, and one step above these limits is no longer Low. Memory readings of zero
    // or less count as unknown and are skipped, so 0/0/8 is High on its processors alone.
    const Case cases[] = {
        {4096, 0, 8, DeviceTier::Mid},     // unknown graphics memory never lowers the tier
        {16384, 8192, 4, DeviceTier::Low},  // four cores: Low whatever the memory
        {3072, 4096, 8, DeviceTier::Low},
        {3073, 4096, 8, DeviceTier::Mid},
        {8192, 1024, 8, DeviceTier::Low},
        {8192, 2048, 8, DeviceTier::Mid},
        {8192, 4096, 6, DeviceTier::Mid},
        {6145, 2049, 7, DeviceTier::High},
        {0, 0, 8, DeviceTier::High},
        {-5, -1, 0, DeviceTier::Low},  // a processor count below 1 counts as 1
    };
    for (const auto& c : cases) {
        engine::DeviceFacts f;
        f.systemMemoryMB = c.memory, f.graphicsMemoryMB = c.graphics, f.processorCount = c.cpus;
        EXPECT_EQ(P::DetectDeviceTier(f), c.tier) << c.memory << "/" << c.graphics << "/" << c.cpus;
    }
}

TEST_F(PerformanceRuntimeTest, ProfileForEachSelectionAndTier) {
    struct Case {
        Q mode;
        DeviceTier tier;
        PerformanceQualityTier effective;
        int fps;
        bool post;
        int damageTexts;
        int blocks;
    };
    // Frame rate and post-processing follow the effective quality, while the damage text cap also
    // depends on the device. High on a Low device therefore gives 60 fps but only 24 texts. The
    // meter blocks show the selection itself: Auto 1, Low 2, Medium 3, High 4.
    const Case cases[] = {
        {Q::High, DeviceTier::Mid, PerformanceQualityTier::High, 60, true, 40, 4},
        {Q::Medium, DeviceTier::High, PerformanceQualityTier::Medium, 45, false, 34, 3},
        {Q::Low, DeviceTier::High, PerformanceQualityTier::Low, 30, false, 28, 2},
        {Q::Auto, DeviceTier::High, PerformanceQualityTier::High, 60, true, 40, 1},
        {Q::Auto, DeviceTier::Mid, PerformanceQualityTier::Medium, 45, false, 34, 1},
        {Q::Auto, DeviceTier::Low, PerformanceQualityTier::Low, 30, false, 24, 1},
        {Q::High, DeviceTier::Low, PerformanceQualityTier::High, 60, true, 24, 4},
    };
    for (const auto& c : cases) {
        EffectivePerformanceProfile p = P::BuildProfile(c.mode, c.tier, true);
        // Names the failing row as one number: mode times ten plus tier.
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.tier));
        EXPECT_EQ(p.deviceTier, c.tier);
        EXPECT_EQ(p.selectionMode, c.mode);
        EXPECT_EQ(p.effectiveQualityTier, c.effective);
        EXPECT_EQ(p.targetFrameRate, c.fps);
        EXPECT_EQ(p.allowPostProcessing, c.post);
        EXPECT_EQ(p.damageTextMaxVisible, c.damageTexts);
        EXPECT_EQ(p.qualityMeterBlocks, c.blocks);
        // These limits follow the device tier alone, so choosing High on a weak device does not
        // lift them.
        const bool safe = c.tier == DeviceTier::Low;
        EXPECT_EQ(p.allowHealthBarFlash, !safe);
        EXPECT_EQ(p.allowHealthBarTrailing, !safe);
        EXPECT_EQ(p.allowNormalDamageText, !safe);
        EXPECT_EQ(p.allowUpgradeFeedbackWisps, !safe);
        EXPECT_EQ(p.healthBarVisibilityMode, safe ? HealthBarVisibilityMode::EliteAndBoss : HealthBarVisibilityMode::All);
        EXPECT_FLOAT_EQ(p.physicsQueryIntervalSeconds, safe ? 0.05f : 0.0f);
    }
}

TEST_F(PerformanceRuntimeTest, LowEndSafetyFollowsItsFlags) {
    UseDevice(2048, 512, 4);
    // With safety off, even this Low device gets the full cap of 40 that goes with the default
    // High selection.
    Store().SetInt(P::LowEndSafetyFlagKey, 0);
    EXPECT_EQ(P::ActiveProfile().damageTextMaxVisible, 40);
    EXPECT_TRUE(P::ActiveProfile().allowHealthBarFlash);
    EXPECT_FALSE(P::ShouldSuppressCosmeticInstantiateFallback());
    Store().SetInt(P::LowEndSafetyFlagKey, 1);
    Store().SetInt(P::CoreFlagKey, 2);  // only 1 means on
    EXPECT_FALSE(P::IsCoreEnabled());
    // An absent key counts as on, as the suppressed fallback below shows.
    Store().DeleteKey(P::CoreFlagKey);
    // Refreshed after the flags are written, so the profile read next is built with the safety
    // limits.
    P::RefreshDeviceTier();
    EXPECT_EQ(P::ActiveProfile().damageTextMaxVisible, 24);
    EXPECT_TRUE(P::ShouldSuppressCosmeticInstantiateFallback());
    EXPECT_TRUE(P::IsLowEndDevice());
}

TEST_F(PerformanceRuntimeTest, FreshInstallStartsAtHighAndSavesNothing) {
    EXPECT_EQ(P::CurrentSelectionMode(), Q::High);
    EXPECT_TRUE(P::IsInitialized());
    // Reading the default must not write it, so that an install without a choice can still be told
    // from one where High was chosen.
    EXPECT_FALSE(Store().HasKey(P::SelectionKey));
}

TEST_F(PerformanceRuntimeTest, StoredSelectionsAndTheLegacyQuality) {
    struct Case {
        int selection;  // -100: absent
        int legacy;     // -100: absent
        Q expected;
        int savedSelection;  // -100: nothing written
    };
    // A stored selection wins over the legacy value. Legacy numbers lie one below the new ones, so
    // 1 becomes 2 (Medium), and 5 is capped to 3 (High). An unknown selection such as 7 reads as
    // High, but the stored number is left alone.
    const Case cases[] = {
        {7, -100, Q::High, 7},     {-1, -100, Q::Auto, -1},       {2, 0, Q::Medium, 2},
        {-100, 1, Q::Medium, 2},   {-100, 0, Q::Low, 1},          {-100, 5, Q::High, 3},
        {-100, -100, Q::High, -100},
    };
    for (const auto& c : cases) {
        // Without the reset the runtime would keep the selection of the previous row and not look
        // at the new store.
        P::ResetStatics();
        UseDevice(8192, 4096, 8);
        engine::PrefStore::SetDefault(nullptr);
        if (c.selection != -100) Store().SetInt(P::SelectionKey, c.selection);
        if (c.legacy != -100) Store().SetInt(P::LegacyQualityKey, c.legacy);
        Store().Flush();
        EXPECT_EQ(P::CurrentSelectionMode(), c.expected) << c.selection << "/" << c.legacy;
        if (c.savedSelection == -100)
            EXPECT_FALSE(Store().HasKey(P::SelectionKey));
        else
            EXPECT_EQ(Store().GetInt(P::SelectionKey, -100), c.savedSelection);
    }
}

TEST_F(PerformanceRuntimeTest, SelectionChangeSavesNotifiesAndSetsTheDamageTextCap) {
    P::profileApplied = &DamageText::TakeProfileCap;  // as the combat feedback part wires it
    std::vector<EffectivePerformanceProfile> seen;
    auto sub = P::ProfileChanged().Subscribe([&](EffectivePerformanceProfile p) { seen.push_back(p); });
    P::Initialize(Q::High, false);
    EXPECT_TRUE(seen.empty());  // set-up builds silently
    EXPECT_EQ(DamageText::MaxVisible, 40);
    P::SetSelectionMode(Q::Low, true);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].targetFrameRate, 30);
    EXPECT_EQ(DamageText::MaxVisible, 28);
    EXPECT_EQ(Store().GetInt(P::SelectionKey, -1), 1);
    // Passing true also flushes the store, so the choice is already written out when the call
    // returns.
    EXPECT_FALSE(Store().HasPendingChanges());
    // An unknown mode falls back to High. With false it applies to the running game only, and the
    // stored 1 (Low) stays.
    P::SetSelectionMode(static_cast<Q>(9), false);
    EXPECT_EQ(P::CurrentSelectionMode(), Q::High);
    EXPECT_EQ(Store().GetInt(P::SelectionKey, -1), 1);
    UseDevice(2048, 512, 4);
    P::RefreshDeviceTier();
    // Three notices in all: the change to Low, the unsaved change to High and the new device tier.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back().deviceTier, DeviceTier::Low);
}

}  // namespace
