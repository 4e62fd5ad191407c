#pragma once
// What later screens do for the soul armory: redraw the filter row and open the artifact
// offer panel. Unset ones do nothing. Filled through
// the face's setters by the cards' scene part and the flask's "ArtifactOffer" scene part;
// included only by the soul cards' own sources (and their tests).
#include <functional>
#include <utility>

class ArmoryHooks {
public:
    void SetFilterButtonsRefresh(std::function<void()> refresh) { refreshFilterButtons_ = std::move(refresh); }
    void SetArtifactOfferPanel(std::function<void(bool ignoreCharges)> show) { showArtifactOfferPanel_ = std::move(show); }

    void RefreshFilterButtons() const {
        if (refreshFilterButtons_) refreshFilterButtons_();
    }
    void ShowArtifactOfferPanel(bool ignoreCharges) const {
        if (showArtifactOfferPanel_) showArtifactOfferPanel_(ignoreCharges);
    }

private:
    std::function<void()> refreshFilterButtons_;
    std::function<void(bool)> showArtifactOfferPanel_;
};
