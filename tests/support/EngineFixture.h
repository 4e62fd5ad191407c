/*
 * Resets the application both before and after a test body, so a run's leftovers do not carry
 * over, and lets tests advance the engine by hand.
 */
#pragma once
// Fresh engine world for each test.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"

namespace vtest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Application::ResetForTests(); }
    void TearDown() override { engine::Application::ResetForTests(); }
    static void Frame(float dt = 1.0f / 60.0f) { engine::Engine::Step(dt); }
    static void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(dt);
    }
};

}  // namespace vtest
