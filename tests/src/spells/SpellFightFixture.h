#pragma once
// The real "TD" scene at world 5, for tests that cast spells into its fight: the
// run and the spell manager found, and a spell readied into a slot at level 1.
#include <gtest/gtest.h>

#include <string>

#include "app/save/PPAdapter.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "run/EnemySpawnerBody.h"
#include "spells/SpellManagerBody.h"
#include "src/app/save/SaveTestSupport.h"

namespace spellfight {

class FightAtWorldFive : public savetest::SaveTest {
protected:
    // Derived set-ups call this through ASSERT_NO_FATAL_FAILURE.
    void SetUp() override {
        SaveTest::SetUp();
        MyGame::PPAdapter::SetInt("WorldNumber", 5);
        MyGame::PPAdapter::Save();
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        engine::SceneManager::LoadSceneImmediate("TD");
        spawner = EnemySpawnerBody::Running();
        m = SpellManagerBody::Running();
        ASSERT_NE(spawner, nullptr);
        ASSERT_NE(m, nullptr);
    }
    void Ready(const std::string& name, int slot) {
        SpellInstanceRef s = m->FindInstanceByName(name);
        ASSERT_TRUE(s) << name;
        s->level = 1;
        m->EquipSpell(s, slot);
        m->ResetAllCooldowns();
    }
    EnemySpawnerBody* spawner = nullptr;
    SpellManagerBody* m = nullptr;
};

}  // namespace spellfight
