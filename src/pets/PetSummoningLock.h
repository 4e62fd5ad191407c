#pragma once
// The summoning panel's lock (an overlay that swallows taps and says when summoning opens)
// and the HUD pet button with its marker. The scene parts hand over the panel and the
// button; the pet manager decides when each shows and hands the lock the tuning and the
// text per call. Owned by the pet manager; included only by the pets' own sources (and
// their tests).
//
//   lock.SetPanel(panel);
//   lock.Apply(unlocked, tuning, "Unlocks at\nWorld 4");   // the overlay over the panel
//   lock.ShowButton(true);
//   lock.SetMarkerSlotCount(tuning.petButtonPingSlotCount);
//   lock.ShowMarker(free slot among lock.MarkerSlotCount() or fusable pets);
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace engine {
class GameObject;
class PanelGroup;
class Transform;
}  // namespace engine
struct PetTuning;

class PetSummoningLock {
public:
    static constexpr std::string_view OverlayObjectName = "__SummoningLockOverlay";

    // --- the scene's objects (any may be none) ---
    void SetPanel(engine::GameObject* panel) { panel_ = panel; }
    void SetButton(engine::GameObject* container, engine::GameObject* marker) {
        button_ = container;
        marker_ = marker;
    }
    engine::GameObject* Panel() const { return panel_.get(); }
    engine::GameObject* Button() const { return button_.get(); }
    engine::GameObject* Marker() const { return marker_.get(); }
    engine::GameObject* Overlay() const { return overlay_.get(); }

    // --- the lock ---
    // The panel's group, added on first use (a panel nobody locks carries none); none
    // without a panel.
    engine::PanelGroup* PanelGroup();
    // The panel takes taps only while unlocked; the overlay over it shows the tooltip
    // while locked. Nothing without a panel.
    void Apply(bool unlocked, const PetTuning& tuning, const std::string& lockedText);

    // --- the HUD button ---
    void ShowButton(bool visible);
    // Nothing without a marker.
    void ShowMarker(bool show);
    // How many of the first slots the marker watches for a free one; below 1 reads as 3.
    int MarkerSlotCount() const { return markerSlotCount_; }
    void SetMarkerSlotCount(int count) { markerSlotCount_ = count < 1 ? 3 : count; }

private:
    engine::GameObject* ResolveOverlay(engine::Transform* panel, const PetTuning& tuning);

    engine::Ref<engine::GameObject> panel_;
    engine::Ref<engine::PanelGroup> group_;
    engine::Ref<engine::GameObject> overlay_;
    engine::Ref<engine::GameObject> button_, marker_;
    int markerSlotCount_ = 3;
};
