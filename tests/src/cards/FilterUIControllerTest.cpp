/*
 * Checks how the filter row controller starts when a part of its setup is absent. A helper builds
 * a row with two buttons and a toggle, then wakes the controller while collecting the errors it
 * logs. Without a fade group the controller binds nothing; without a toggle it still works and
 * treats the toggle as off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/FilterUIController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

// The row needs its fade group; without one the controller says so and stays out of the way.
class FilterRowSetUp : public vtest::EngineTest {
protected:
    // Each call builds a new canvas, and row and toggle then point to the newest parts. The errors
    // add up, so a test clears them between calls.
    FilterUIController* Make(bool withGroup, bool withToggle) {
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        row = engine::UiFactory::CreateNode("Row", &canvas->transform());
        if (withGroup) row->gameObject()->AddComponent<engine::PanelGroup>();
        for (const char* name : {"Bow", "Armor"}) engine::UiFactory::CreateButton(name, &row->transform(), name);
        engine::UiFactory::CreateNode("Spacer", &row->transform());
        toggle = engine::UiFactory::CreateToggle("Toggle", &canvas->transform(), false);
        auto* holder = engine::GameObject::Create("Folding");
        // The controller is added to an inactive object so that its fields are filled before it
        // starts. On an active object it could start without its row.
        holder->SetActive(false);
        auto* c = holder->AddComponent<FilterUIController>();
        c->filterButtonContainer = row;
        if (withToggle) c->filterVisibilityToggle = toggle;
        // Listens only during activation and the first frame, which is where setup errors are
        // expected.
        const int id = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error) errors.emplace_back(text);
        });
        holder->SetActive(true);
        Frame();
        engine::Log::RemoveListener(id);
        return c;
    }
    engine::RectTransform* row = nullptr;
    engine::Toggle* toggle = nullptr;
    std::vector<std::string> errors;
};

TEST_F(FilterRowSetUp, ARowWithoutAFadeGroupIsLeftAloneAndAMissingToggleIsNamed) {
    FilterUIController* bare = Make(false, true);
    ASSERT_EQ(errors.size(), 1u);
    // Compares the start of the message only, so text after it may vary.
    EXPECT_EQ(errors[0].rfind("Dem FilterButtonContainer fehlt eine CanvasGroup!", 0), 0u) << errors[0];
    EXPECT_TRUE(bare->filterButtons.empty());
    toggle->SetIsOn(true);
    // The toggle is on and 30 frames pass, time for a bound row to react.
    Frames(30);
    EXPECT_TRUE(row->gameObject()->activeSelf()) << "nothing bound, nothing changed";

    errors.clear();
    FilterUIController* loose = Make(true, false);
    EXPECT_EQ(errors, (std::vector<std::string>{"FilterVisibilityToggle ist nicht zugewiesen!"}));
    // Bow and Armor; the spacer has no button.
    EXPECT_EQ(loose->filterButtons.size(), 2u) << "children with a button only";
    EXPECT_FALSE(row->gameObject()->activeSelf()) << "the first frame takes the row to the missing toggle's off";
    for (const auto& b : loose->filterButtons) EXPECT_TRUE(b->gameObject()->GetComponent<engine::PanelGroup>());
}

}  // namespace
