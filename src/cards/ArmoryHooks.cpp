/*
 * Moves the bottom bar to the artifact tab, if the bar and that toggle exist, then asks for the
 * offer panel in either case, ignoring charges.
 */
#include "cards/ArmoryHooks.h"

#include "app/ui/ButtonHighlightManager.h"
#include "engine/ui/Toggle.h"

void ArmoryHooks::SetBar(ButtonHighlightManager* bar) { bar_ = bar; }

void ArmoryHooks::OpenArtifactOfferFromUseTab() const {
    if (ButtonHighlightManager* bar = bar_.get()) {
        const auto tab = static_cast<size_t>(ArtifactUseTabIndex);
        if (tab < bar->mainToggles.size() && bar->mainToggles[tab]) {
            // SetIsOn(true) would change nothing on a tab already open.
            if (bar->mainToggles[tab]->isOn())
                bar->OnMainToggleClicked(ArtifactUseTabIndex);
            else
                bar->mainToggles[tab]->SetIsOn(true);
        }
    }
    ShowArtifactOfferPanel(true);
}
