/*
 * Draws bond progress as a fill from 0 to 1 and places one cloned marker per breakpoint along the
 * same scale. RefreshRuntimeConfiguration is the gate for both: it reads levels and labels from
 * the running pet manager, or the built-in ones, and rebuilds the markers when forced or when
 * their hash has changed. SetBondLevel and Clear pass through it before painting, so fill, markers
 * and levels agree on one maximum. Markers are matched to levels by index, and each one shows its
 * own tooltip on hover or click.
 */
#include "pets/PetBondBreakpointProgressView.h"

#include <algorithm>
#include <functional>

#include "app/data/TextTrim.h"
#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetManagerBody.h"

// --- a marker ----------------------------------------------------------------------------------

void PetBondBreakpointMarkerView::Awake() { MarkerRect(); }

// A copied marker holds references to the template's parts until they are mapped to its own;
// without this its label and colour would be written to the template.
void PetBondBreakpointMarkerView::OnCloned(const engine::CloneMap& map) {
    markerRect = map.Map(markerRect);
    markerIcon = map.Map(markerIcon);
    bonusLabelTransform = map.Map(bonusLabelTransform);
    bonusLabel = map.Map(bonusLabel);
}

engine::RectTransform* PetBondBreakpointMarkerView::MarkerRect() {
    if (!markerRect) markerRect = engine::RectTransform::Of(gameObject());
    return markerRect.get();
}

void PetBondBreakpointMarkerView::Configure(int, const std::string& bonusText, bool placeAbove,
                                            const std::string& tooltipMessage) {
    if (auto* l = bonusLabel.get()) l->SetText(bonusText);
    if (auto* r = bonusLabelTransform.get()) r->anchoredPosition = {0, placeAbove ? labelDistance : -labelDistance};
    tooltipText = tooltipMessage;
}

void PetBondBreakpointMarkerView::SetVisualState(bool reached, engine::Color reachedColor, engine::Color upcomingColor,
                                                 float reachedAlpha, float upcomingAlpha) {
    // The icon takes the colour with its own alpha, while the label takes the same red, green and
    // blue with a separate alpha; with the bar's defaults an upcoming icon has 0.75 and its label
    // 0.55.
    const engine::Color c = reached ? reachedColor : upcomingColor;
    if (auto* i = markerIcon.get()) i->color = c;
    if (auto* l = bonusLabel.get())
        l->color = engine::Color{c.r, c.g, c.b, std::clamp(reached ? reachedAlpha : upcomingAlpha, 0.0f, 1.0f)};
}

void PetBondBreakpointMarkerView::ShowTooltip() {
    TooltipSystem* tip = TooltipSystem::Instance;
    if (!tip || MyGame::text::IsBlank(tooltipText)) return;
    tip->Show(tooltipText, &transform(), std::max(0.1f, tooltipDuration), tooltipBackground, tooltipTextColor, 0.5f,
              tooltipOffset, true, 0);
}

void PetBondBreakpointMarkerView::OnPointerEnter(engine::PointerEventData&) { ShowTooltip(); }
void PetBondBreakpointMarkerView::OnPointerClick(engine::PointerEventData&) { ShowTooltip(); }

// --- the bar -----------------------------------------------------------------------------------

void PetBondBreakpointProgressView::Awake() {
    awake_ = true;
    RefreshRuntimeConfiguration(true);
    Clear();
}

void PetBondBreakpointProgressView::OnEnable() {
    if (awake_) RefreshRuntimeConfiguration(false);
}

void PetBondBreakpointProgressView::OnCloned(const engine::CloneMap& map) {
    fillImage = map.Map(fillImage);
    markerContainer = map.Map(markerContainer);
    markerTemplate = map.Map(markerTemplate);
    // These references name the source bar's markers. Dropping them, resetting the hash and
    // clearing awake_ make the copy build its own set, and BuildRuntimeMarkers removes any markers
    // copied along inside the container.
    runtimeMarkers.clear();
    cachedConfigHash = std::numeric_limits<int32_t>::min();
    awake_ = false;
}

void PetBondBreakpointProgressView::BuildConfiguredBreakpoints() {
    configuredBreakpointLevels.clear();
    configuredBreakpointLabels.clear();
    int maxLevel = DefaultMaxBreakpointLevel;
    if (PetManagerBody* m = cachedPetManager.get())
        m->StatRules().PopulateBondGrowthBreakpointUiData(&configuredBreakpointLevels, &configuredBreakpointLabels, maxLevel);
    if (configuredBreakpointLevels.empty()) {
        // Reset together with the lists so the scale fits the defaults: levels 10, 20 and 30 on a
        // maximum of 30.
        maxLevel = DefaultMaxBreakpointLevel;
        configuredBreakpointLevels.assign(DefaultBreakpointLevels.begin(), DefaultBreakpointLevels.end());
        configuredBreakpointLabels.assign(DefaultBreakpointBonusLabels.begin(), DefaultBreakpointBonusLabels.end());
    }
    // At least 1, because the fill and the marker positions divide by it.
    maxBreakpointLevel = std::max(1, maxLevel);
    // One label per level, padded with empty text or cut, so both lists can be read with the same
    // index.
    configuredBreakpointLabels.resize(configuredBreakpointLevels.size());
}

int32_t PetBondBreakpointProgressView::CalculateConfigHash() const {
    // Unsigned arithmetic wraps on overflow, which signed arithmetic may not do. With a maximum of
    // 30 the start is 17 * 31 + 30 = 557, and each level and label is then mixed in, in order.
    uint32_t h = 17u * 31u + static_cast<uint32_t>(maxBreakpointLevel);
    for (size_t i = 0; i < configuredBreakpointLevels.size(); ++i) {
        const uint32_t label = static_cast<uint32_t>(std::hash<std::string>{}(configuredBreakpointLabels[i]));
        h = 961u * h + 31u * static_cast<uint32_t>(configuredBreakpointLevels[i]) + label;
    }
    return static_cast<int32_t>(h);
}

void PetBondBreakpointProgressView::RefreshRuntimeConfiguration(bool forceRebuild) {
    if (!cachedPetManager)
        cachedPetManager = PetManagerBody::Running();
    BuildConfiguredBreakpoints();
    const int32_t hash = CalculateConfigHash();
    if (forceRebuild || hash != cachedConfigHash) {
        BuildRuntimeMarkers();
        cachedConfigHash = hash;
    }
}

void PetBondBreakpointProgressView::BuildRuntimeMarkers() {
    engine::RectTransform* container = markerContainer.get();
    PetBondBreakpointMarkerView* tpl = markerTemplate.get();
    if (!container || !tpl) return;
    runtimeMarkers.clear();
    engine::Transform& t = container->transform();
    // Walks backwards so that a removed child cannot shift the ones still to visit; the template
    // may sit in the same container and is kept.
    for (int i = t.childCount() - 1; i >= 0; --i) {
        engine::GameObject* child = t.GetChild(i)->gameObject();
        if (child == tpl->gameObject()) continue;
        child->SetActive(false);  // gone from view now, destroyed at the frame's end
        engine::Destroy(child);
    }
    tpl->gameObject()->SetActive(false);
    for (size_t i = 0; i < configuredBreakpointLevels.size(); ++i) {
        const int level = configuredBreakpointLevels[i];
        const std::string& label = configuredBreakpointLabels[i];
        engine::GameObject* copy = engine::Instantiate(tpl->gameObject(), &t, false);
        copy->SetName("Breakpoint_" + std::to_string(level));
        copy->SetActive(true);
        auto* marker = copy->GetComponent<PetBondBreakpointMarkerView>();
        if (!marker) continue;
        if (engine::RectTransform* r = marker->MarkerRect()) {
            // A level of 10 on a maximum of 30 sits a third of the way along; a level beyond the
            // maximum is held at the right end. Equal anchors make the spot follow the container's
            // width.
            const float x = std::clamp(static_cast<float>(level) / static_cast<float>(maxBreakpointLevel), 0.0f, 1.0f);
            r->anchorMin = r->anchorMax = {x, 0.5f};
            r->pivot = {0.5f, 0.5f};
            r->anchoredPosition = {0, i % 2 == 0 ? markerVerticalOffset : -markerVerticalOffset};
        }
        const std::string tip = "Bond Lv " + std::to_string(std::max(0, level)) + ": deterministic growth uses " +
                                (MyGame::text::IsBlank(label) ? std::string("new growth tier") : label) + ".";
        marker->Configure(level, label, i % 2 == 0, tip);
        marker->SetVisualState(false, reachedMarkerColor, upcomingMarkerColor, reachedLabelAlpha, upcomingLabelAlpha);
        runtimeMarkers.emplace_back(marker);
    }
}

void PetBondBreakpointProgressView::SetBondLevel(int bondLevel) {
    // Refreshed first, because a rebuild leaves the new markers unreached until the loop below
    // paints them.
    RefreshRuntimeConfiguration(false);
    const int b = std::max(0, bondLevel);
    if (auto* f = fillImage.get())
        f->fillAmount = std::clamp(static_cast<float>(b) / static_cast<float>(maxBreakpointLevel), 0.0f, 1.0f);
    const int count = static_cast<int>(configuredBreakpointLevels.size());
    for (size_t i = 0; i < runtimeMarkers.size(); ++i) {
        PetBondBreakpointMarkerView* m = runtimeMarkers[i].get();
        if (!m || count == 0) continue;
        // At bond 15 the marker for 10 is reached and the one for 20 is not; bond 20 exactly
        // reaches it.
        const bool reached = b >= configuredBreakpointLevels[static_cast<size_t>(std::min(static_cast<int>(i), count - 1))];
        m->SetVisualState(reached, reachedMarkerColor, upcomingMarkerColor, reachedLabelAlpha, upcomingLabelAlpha);
    }
    if (hideWhenUnbound && !gameObject()->activeSelf()) gameObject()->SetActive(true);
}

void PetBondBreakpointProgressView::Clear() {
    RefreshRuntimeConfiguration(false);
    if (auto* f = fillImage.get()) f->fillAmount = 0;
    for (auto& ref : runtimeMarkers)
        if (PetBondBreakpointMarkerView* m = ref.get())
            m->SetVisualState(false, reachedMarkerColor, upcomingMarkerColor, reachedLabelAlpha, upcomingLabelAlpha);
    if (hideWhenUnbound) gameObject()->SetActive(false);
}
