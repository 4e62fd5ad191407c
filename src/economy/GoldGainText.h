#pragma once
// The pooled floating gain text ("+1234") that rises and fades where something was
// earned, then goes back to its pool. Gold texts come from the pool "GoldGainText";
// other gains may take the same component from pools of their own.
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {
class Label;
class PanelGroup;
class RectTransform;
}  // namespace engine

class GoldGainText : public engine::Behaviour<GoldGainText> {
public:
    static constexpr const char* PoolTag = "GoldGainText";
    static constexpr float RiseUnits = 42.0f;
    static constexpr float RiseSeconds = 1.42f;
    static constexpr float FadeDelaySeconds = 1.0f;
    static constexpr float FadeSeconds = 0.42f;

    engine::Ref<engine::Label> txt;
    engine::Ref<engine::PanelGroup> cg;
    engine::Ref<engine::RectTransform> rt;

    // One rise and fade; a text still moving starts over.
    void Init(const std::string& formattedGold, std::optional<engine::Color> color = std::nullopt,
              bool prefixPlus = true);
    void OnCloned(const engine::CloneMap& map) override;

    void Awake() override;

private:
    int running_ = 0;  // parts of the animation still going
    void PartDone();
};
