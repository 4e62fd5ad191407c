#pragma once
// A fresh world on an empty store in the normal slot, with makers for the soul bank and
// a flask built the way the game scene builds it (configured while inactive).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "flask/FlaskLevelConfig.h"
#include "flask/FlaskManagerBody.h"
#include "flask/SoulBank.h"
#include "src/app/save/SaveTestSupport.h"

namespace flasktest {

// Thirteen levels on the default minutes; level 1's fixed charge is 20 souls.
inline std::vector<FlaskLevelConfig> DefaultLevels(std::vector<int> extraCharges = {}) {
    std::vector<FlaskLevelConfig> levels(13);
    for (size_t i = 0; i < levels.size(); ++i) {
        levels[i].level = static_cast<int>(i) + 1;
        levels[i].sliderMaxValue = 20;
        levels[i].extraCharges = i < extraCharges.size() ? extraCharges[i] : 0;
    }
    return levels;
}

class FlaskTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    }

    SoulBank* MakeBank() { return engine::GameObject::Create("SoulBank")->AddComponent<SoulBank>(); }
    static void Bound(SoulBank* bank, int capacity, int slots) {
        bank->CapacityPerSlider = capacity;
        bank->MaxSlots = slots;
    }

    // A few of the flask's designer numbers changed: the record goes back whole, as the scene sets it.
    static void Retune(FlaskManagerBody& flask, const std::function<void(FlaskTuning&)>& edit) {
        FlaskTuning tuning = flask.Tuning();
        edit(tuning);
        flask.SetTuning(tuning);
    }

    // A flask with a first slider and `side` further ones (each under its own parent).
    FlaskManagerBody* MakeFlask(std::vector<FlaskLevelConfig> levels, int side = 0,
                            const std::function<void(FlaskManagerBody&)>& tune = {}) {
        auto* go = engine::GameObject::Create("FlaskManager");
        go->SetActive(false);
        auto* flask = go->AddComponent<FlaskManagerBody>();
        Retune(*flask, [&](FlaskTuning& t) { t.levelConfigs = std::move(levels); });
        auto* canvas = engine::UiFactory::CreateCanvas("FlaskCanvas", 0);
        FlaskGauge::Views views;
        views.soulSlider = engine::UiFactory::CreateSlider("SoulSlider", &canvas->transform());
        for (int i = 0; i < side; ++i) {
            auto* holder = engine::UiFactory::CreateNode("Side" + std::to_string(i), &canvas->transform());
            views.sideSliders.emplace_back(engine::UiFactory::CreateSlider("SideSlider", &holder->transform()));
            holder->gameObject()->SetActive(false);
        }
        flask->gauge.Bind(std::move(views));
        if (tune) tune(*flask);
        go->SetActive(true);
        return flask;
    }
};

}  // namespace flasktest
