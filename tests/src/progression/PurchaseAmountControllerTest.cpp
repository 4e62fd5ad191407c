/*
 * Checks the button that cycles how many levels one purchase buys, and the rule that a single
 * controller exists at a time. Taps go through the real button, and the result is read from the
 * label, the event and the current amount.
 */
#include "progression/PurchaseAmountController.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

class PurchaseAmount : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        canvas = engine::UiFactory::CreateCanvas("Canvas");
    }
    PurchaseAmountController* Make(const std::string& name) {
        auto* button = engine::UiFactory::CreateButton(name, &canvas->transform(), "");
        // The object is off while the component is added, so the controller first becomes active
        // with its button and label already set.
        button->gameObject()->SetActive(false);
        auto* c = button->gameObject()->AddComponent<PurchaseAmountController>();
        c->cycleButton = button;
        c->label = button->GetComponentInChildren<engine::Label>(true);
        button->gameObject()->SetActive(true);
        return c;
    }
    engine::Canvas* canvas = nullptr;
};

TEST_F(PurchaseAmount, TapsCycleTheAmountAndAnnounceIt) {
    PurchaseAmountController* c = Make("Amount");
    EXPECT_EQ(c->label->text(), "x1");
    std::vector<int> heard;
    auto sub = c->OnAmountChanged.Subscribe([&](int v) { heard.push_back(v); });
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(c->cycleButton->Press());
    // The steps run 10, 100, 1000 and wrap to 1, so four taps end where they began.
    EXPECT_EQ(heard, (std::vector<int>{10, 100, 1000, 1}));
    EXPECT_EQ(c->CurrentAmount(), 1);
    c->Cycle();
    EXPECT_EQ(c->label->text(), "x10");
}

TEST_F(PurchaseAmount, ASecondControllerGivesWay) {
    PurchaseAmountController* first = Make("First");
    first->Cycle();
    // Held in a Ref because this controller is destroyed within the next frame; the Ref then tests
    // false, where a raw pointer would dangle.
    engine::Ref<PurchaseAmountController> second = Make("Second");
    Frame();
    EXPECT_FALSE(second);
    EXPECT_EQ(PurchaseAmountController::Instance, first);
    EXPECT_EQ(first->CurrentAmount(), 10);
    engine::Destroy(first->gameObject());
    Frame();
    EXPECT_EQ(PurchaseAmountController::Instance, nullptr);
}

}  // namespace
