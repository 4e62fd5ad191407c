/*
 * Declares two components that share the work: the bar decides levels, positions and which
 * breakpoints are reached, and a marker displays what it is handed. The bar clones markerTemplate
 * into markerContainer and keeps the clones in runtimeMarkers, in the order of
 * configuredBreakpointLevels. Colours and label alphas belong to the bar and are passed to the
 * markers whenever it repaints them.
 */
#pragma once
// A bar of a pet's bond level toward the level where it is full, with a marker at every bond
// growth breakpoint (the level where the deterministic stat growth switches tier): its
// multiplier as a label, alternating above and below the bar, lit once reached, with a
// tooltip on hover or tap.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Image;
class Label;
class RectTransform;
}  // namespace engine
class PetManagerBody;

class PetBondBreakpointMarkerView : public engine::Behaviour<PetBondBreakpointMarkerView>,
                                    public engine::IPointerEnterHandler,
                                    public engine::IPointerClickHandler {
public:
    engine::Ref<engine::RectTransform> markerRect;
    engine::Ref<engine::Image> markerIcon;
    engine::Ref<engine::RectTransform> bonusLabelTransform;
    engine::Ref<engine::Label> bonusLabel;
    float labelDistance = 18;
    engine::Vector2 tooltipOffset{0, 26};
    float tooltipDuration = 1.7f;
    engine::Color tooltipBackground{0.08f, 0.08f, 0.08f, 0.9f};
    engine::Color tooltipTextColor{0.98f, 0.96f, 0.90f, 1};
    std::string tooltipText;

    engine::RectTransform* MarkerRect();
    // Sets text, label side and tooltip; it leaves colours alone, so SetVisualState must follow on
    // a new marker.
    void Configure(int level, const std::string& bonusText, bool placeAbove, const std::string& tooltipMessage);
    void SetVisualState(bool reached, engine::Color reachedColor, engine::Color upcomingColor, float reachedLabelAlpha,
                        float upcomingLabelAlpha);
    void ShowTooltip();

    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void Awake() override;
    void OnCloned(const engine::CloneMap& map) override;
};

class PetBondBreakpointProgressView : public engine::Behaviour<PetBondBreakpointProgressView> {
public:
    static constexpr int DefaultMaxBreakpointLevel = 30;
    // Paired with the labels below by index: 10 goes with x1.25, 20 with x1.10 and 30 with x1.00,
    // so both arrays need the same length.
    static constexpr std::array<int, 3> DefaultBreakpointLevels{10, 20, 30};
    static constexpr std::array<std::string_view, 3> DefaultBreakpointBonusLabels{"x1.25", "x1.10", "x1.00"};

    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::RectTransform> markerContainer;
    engine::Ref<PetBondBreakpointMarkerView> markerTemplate;
    float markerVerticalOffset = 17;
    engine::Color reachedMarkerColor{1, 0.83f, 0.44f, 1};
    engine::Color upcomingMarkerColor{0.73f, 0.70f, 0.62f, 0.75f};
    float reachedLabelAlpha = 1;
    float upcomingLabelAlpha = 0.55f;
    bool hideWhenUnbound = true;
    std::vector<engine::Ref<PetBondBreakpointMarkerView>> runtimeMarkers;
    std::vector<int> configuredBreakpointLevels;
    std::vector<std::string> configuredBreakpointLabels;
    engine::Ref<PetManagerBody> cachedPetManager;
    int maxBreakpointLevel = DefaultMaxBreakpointLevel;
    // The lowest int32_t stands for no build yet; Awake forces a build, so it does not depend on
    // this value.
    int32_t cachedConfigHash = std::numeric_limits<int32_t>::min();

    void SetBondLevel(int bondLevel);
    void Clear();
    // forceRebuild replaces the markers even when the hash still matches.
    void RefreshRuntimeConfiguration(bool forceRebuild);
    void BuildConfiguredBreakpoints();
    int32_t CalculateConfigHash() const;
    void BuildRuntimeMarkers();

    void Awake() override;
    void OnEnable() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    // Keeps OnEnable from refreshing before Awake has done the first forced build.
    bool awake_ = false;
};
