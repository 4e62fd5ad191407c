#pragma once
// The one-time community invitation: from world 10 a button shows; it opens a
// panel asking to join. "Yes" pays 40 soul shards and opens the community link
// (when one is set), "No" only closes; either way it never shows again
// ("DiscordPromoDone" = 1, shared by both save slots).
#include "app/save/SaveTable.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"

class LinkOpener;

class DiscordPromoUI : public engine::Component {
public:
    static constexpr MyGame::SaveKey<int> PromoDoneKey{"DiscordPromoDone", 0, MyGame::SaveScope::Global};
    static constexpr int RewardDiamonds = 40;

    engine::Ref<engine::GameObject> promoButton;
    engine::Ref<engine::GameObject> promoPanel;
    engine::Ref<LinkOpener> linkOpener;
    // The buttons bound to the three calls below.
    engine::Ref<engine::Button> promoButtonClick;
    engine::Ref<engine::Button> yesButton;
    engine::Ref<engine::Button> noButton;

    void OnPromoButtonClicked();
    void OnYesClicked();
    void OnNoClicked();
    // Shows the button from world 10 while the promotion is not done.
    void TryShowButton(int worldNumber);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void CompleteAndHideForever();
    engine::Routine ShowAfterTwoFrames();
    engine::Subscription world_;
    engine::SubscriptionSet clicks_;
};
