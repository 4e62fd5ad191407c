#pragma once
// What later screens do for the soul armory: redraw the filter row, open the artifact offer
// panel, and the bottom bar that takes the player to the upgrade tab the offer flies out
// from. Unset ones do nothing. Filled through the face's setters by the cards' scene part
// and the flask's "ArtifactOffer" scene part (the bar by the cards' scene part); included
// only by the soul cards' own sources (and their tests).
#include <functional>
#include <utility>

#include "engine/core/Object.h"

class ButtonHighlightManager;

class ArmoryHooks {
public:
    // The bar's tab an artifact is used from.
    static constexpr int ArtifactUseTabIndex = 0;

    void SetFilterButtonsRefresh(std::function<void()> refresh) { refreshFilterButtons_ = std::move(refresh); }
    void SetArtifactOfferPanel(std::function<void(bool ignoreCharges)> show) { showArtifactOfferPanel_ = std::move(show); }
    void SetBar(ButtonHighlightManager* bar);
    ButtonHighlightManager* Bar() const { return bar_.get(); }

    void RefreshFilterButtons() const {
        if (refreshFilterButtons_) refreshFilterButtons_();
    }
    void ShowArtifactOfferPanel(bool ignoreCharges) const {
        if (showArtifactOfferPanel_) showArtifactOfferPanel_(ignoreCharges);
    }
    // The bar on its artifact tab (a tap on the open tab runs its click again), then the
    // offer panel whatever the charges.
    void OpenArtifactOfferFromUseTab() const;

private:
    std::function<void()> refreshFilterButtons_;
    std::function<void(bool)> showArtifactOfferPanel_;
    engine::Ref<ButtonHighlightManager> bar_;
};
