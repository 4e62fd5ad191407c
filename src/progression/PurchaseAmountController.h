#pragma once
// A cycling button that picks how many units one buy takes: x1, x10, x100,
// x1000, then x1 again. Shops outside the gold upgrade panel read
// CurrentAmount and follow OnAmountChanged. Not saved: each load starts at x1.
#include <array>
#include <string>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

class PurchaseAmountController : public SingletonBehaviour<PurchaseAmountController> {
public:
    static constexpr std::array<int, 4> steps = {1, 10, 100, 1000};

    engine::Ref<engine::Button> cycleButton;
    engine::Ref<engine::Label> label;
    int StepIndex = 0;
    engine::Event<int> OnAmountChanged;

    int CurrentAmount() const { return steps[static_cast<size_t>(StepIndex) % steps.size()]; }
    void Cycle();
    static std::string FormatStep(int v) { return std::to_string(v); }

    void Awake() override;
    void OnDestroy() override;

private:
    void ShowLabel();
    engine::Subscription clickSub_;
};
