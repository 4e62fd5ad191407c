#pragma once
// A fresh world with an empty in-memory store, a fixed device clock and a scripted trusted
// clock, for the economy's holders. Secure time starts once SyncAt is called.
#include <gtest/gtest.h>

#include <string>

#include "app/save/SaveSlotManager.h"
#include "economy/CurrencyManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "src/app/time/TimeTestSupport.h"

namespace economytest {

using timetest::Utc;

class EconomyTest : public timetest::TimeTest {
protected:
    void SetUp() override {
        TimeTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    }
    void TearDown() override {
        TimeTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }

    // The trusted clock reads this (RFC 1123) time from now on; Pass moves it.
    void SyncAt(const char* httpDate) {
        AnswerDate(httpDate);
        StartClock();
    }
    CurrencyManager* MakeBook() {
        return engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
    }
    // A new process on the same store.
    void Restart() {
        engine::Application::ResetForTests();
        engine::NetSettings settings;  // the new process has the same network
        settings.timeUrl = timetest::kTimeUrl;
        engine::NetSettings::SetCurrent(settings);
        engine::Http::SetClient(fake_);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    }
    static engine::PrefStore& Store() { return engine::PrefStore::Default(); }
    static void Repeat(int n, void (CurrencyManager::*hook)()) {
        for (int i = 0; i < n; ++i) (CurrencyManager::Instance->*hook)();
    }
};

}  // namespace economytest
