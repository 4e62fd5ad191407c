#pragma once
// The shop raven: from time to time a raven sits on the shop screen; a tap pays
// soul shards and sends it away for baseInterval +- jitter minutes. The next
// appearance is saved per save slot, so the wait goes on while the game is closed.
// It keeps to trusted network time: without a sync it stays away, so moving the
// device clock cannot call it back.
#include <string>
#include <string_view>

#include "app/save/SaveTable.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/DateTime.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Animator;
class Graphic;
class PanelGroup;
}  // namespace engine

class ToggleAnimation : public engine::Behaviour<ToggleAnimation>, public engine::IPointerClickHandler {
public:
    static constexpr std::string_view NextAppearanceKey = "ShopRavenEasterEgg_NextAppearanceUtc";
    static constexpr MyGame::SaveKey<std::string_view> NextAppearance{NextAppearanceKey, ""};

    int soulShardReward = 5;
    float baseIntervalMinutes = 42;
    float randomJitterMinutes = 8;
    std::string animationStateName = "RavenUIAnimation";
    engine::Ref<engine::PanelGroup> shopPanelCanvasGroup;  // found among the ancestors when unset
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Graphic> graphic;
    engine::Ref<engine::PanelGroup> ravenCanvasGroup;

    bool isVisible() const { return isVisible_; }
    const engine::DateTime& nextAppearanceUtc() const { return nextAppearanceUtc_; }
    bool IsShopPanelVisible() const;

    void OnPointerClick(engine::PointerEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    static bool TryGetNow(engine::DateTime& now);
    void LoadNextAppearance();
    void TryShow();
    void Show();
    void Hide();

    engine::DateTime nextAppearanceUtc_{};
    bool hasNextAppearance_ = false;  // false: due as soon as trusted time is known
    bool isVisible_ = false;
    bool wasPanelVisible_ = false;
};
