/*
 * Fills a pair of reusable labels in one of three text shapes and returns them to a neutral state
 * between uses. A fill first goes through Begin, which records what the line stands for and ends
 * the fill when the line is to be hidden; after that the text is set, fitted and given margins.
 * The stat label's first layout and colour are kept as shared state, so CaptureLayout has to run
 * before a fill changes the label. Spawning puts that layout back, and despawning blanks the
 * texts.
 */
#include "cards/StatLineUI.h"

#include <algorithm>

#include "app/data/TextTrim.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace {

using MyGame::text::IsBlank;
using MyGame::text::Trimmed;

// Both switches are needed because InitializeHeadlineWithDetail turns off the rating's object as
// well as its component.
void Show(engine::Label* label) {
    label->gameObject()->SetActive(true);
    label->SetEnabled(true);
}

// Margins are positive insets, while the right edge is stored as a negative offset: a right margin
// of 16 writes -16.
void SetMargins(engine::Label* label, float left, float right) {
    engine::RectTransform* rt = engine::RectTransform::Of(label->gameObject());
    if (!rt) return;
    rt->SetOffsetMin({left, rt->offsetMin().y});
    rt->SetOffsetMax({-right, rt->offsetMax().y});
}

}  // namespace

void StatLineUI::Awake() {
    CaptureLayout();
    ResetRotations();
}

// Without this mapping the copy would go on writing to the labels of the line it was cloned from.
void StatLineUI::OnCloned(const engine::CloneMap& map) {
    statText = map.Map(statText);
    ratingText = map.Map(ratingText);
}

// The stat and variant are recorded even for a hidden line; on false the callers return before
// they touch a label.
bool StatLineUI::Begin(bool isActive, StatType statType, int variantIndex) {
    representedStatType_ = statType;
    representedVariantIndex_ = variantIndex;
    gameObject()->SetActive(isActive);
    return isActive;
}

// Only the first call with a label records anything; a later capture would take an already fitted
// size or widened margin for the original.
void StatLineUI::CaptureLayout() {
    engine::Label* label = statText.get();
    if (!label || hasOriginalStatTextLayout_) return;
    if (engine::RectTransform* rt = engine::RectTransform::Of(label->gameObject())) {
        original_.left = rt->offsetMin().x;
        original_.right = -rt->offsetMax().x;
    }
    original_.autoSize = label->autoSize;
    original_.fontSize = label->fontSize;
    original_.fontSizeMin = label->fontSizeMin;
    original_.fontSizeMax = std::max(label->fontSizeMax, label->fontSize);
    original_.lineSpacing = label->lineSpacing;
    original_.overflow = label->overflow;
    original_.wordWrap = label->wordWrap;
    hasOriginalStatTextLayout_ = true;
}

void StatLineUI::RestoreLayout() {
    engine::Label* label = statText.get();
    if (!label || !hasOriginalStatTextLayout_) return;
    SetMargins(label, original_.left, original_.right);
    label->autoSize = original_.autoSize;
    label->fontSize = original_.fontSize;
    label->fontSizeMin = original_.fontSizeMin;
    label->fontSizeMax = original_.fontSizeMax;
    label->lineSpacing = original_.lineSpacing;
    label->overflow = original_.overflow;
    label->wordWrap = original_.wordWrap;
}

void StatLineUI::HideValueBadge() {
    if (engine::Transform* badge = transform().Find("ValueBadge")) badge->gameObject()->SetActive(false);
}

void StatLineUI::ResetRotations() {
    if (statText) statText->transform().SetLocalRotationZ(0);
    if (ratingText) ratingText->transform().SetLocalRotationZ(0);
}

// All zero marks a colour not taken yet, so the first call with a label fixes the colour that
// later calls return, whatever the label shows by then.
engine::Color StatLineUI::StartingColor() {
    const engine::Color unset{0, 0, 0, 0};
    if (originalStatTextColor_ == unset && statText) originalStatTextColor_ = statText->color;
    return originalStatTextColor_;
}

void StatLineUI::Initialize(const std::string& statValue, const std::string& ratingValue, engine::Color ratingColor,
                            bool isActive, StatType statType, int variantIndex) {
    if (!Begin(isActive, statType, variantIndex)) return;
    if (engine::Label* label = statText.get()) {
        label->transform().SetLocalRotationZ(0);
        CaptureLayout();
        // ApplySafeTextMargins can only widen, and a multiline fit leaves wrapping on, so the last
        // fill's layout is undone before the new one is applied.
        RestoreLayout();
        HideValueBadge();
        Show(label);
        label->SetText(statValue);
        ApplyOneLineFit(label, original_.fontSizeMin, original_.fontSize);
        ApplySafeTextMargins(label, ratingValue.empty() ? StandardRightPadding : RatingTextGap, StatTextRightInset);
        label->color = StartingColor();
    }
    if (engine::Label* rating = ratingText.get()) {
        Show(rating);
        rating->SetText(ratingValue);
        rating->color = ratingColor;
    }
}

void StatLineUI::InitializeSplitValue(const std::string& labelValue, const std::string& inlineValue,
                                      const std::string& ratingValue, engine::Color ratingColor, bool isActive,
                                      StatType statType, int variantIndex) {
    if (!Begin(isActive, statType, variantIndex)) return;
    if (engine::Label* label = statText.get()) {
        label->transform().SetLocalRotationZ(0);
        CaptureLayout();
        HideValueBadge();
        Show(label);
        label->SetText(BuildInlineStatText(labelValue, inlineValue));
        // Label and value share one row here, and the floor is a fixed 8 rather than the captured
        // minimum.
        ApplyOneLineFit(label, 8, original_.fontSize);
        ApplySafeTextMargins(label, ratingValue.empty() ? StandardRightPadding : RatingTextGap, StatTextRightInset);
        label->color = StartingColor();
    }
    if (engine::Label* rating = ratingText.get()) {
        Show(rating);
        rating->SetText(ratingValue);
        rating->color = ratingColor;
    }
}

void StatLineUI::InitializeHeadlineWithDetail(const std::string& headline, const std::string& detail,
                                              engine::Color detailColor, bool isActive, StatType statType,
                                              int variantIndex) {
    if (!Begin(isActive, statType, variantIndex)) return;
    CaptureLayout();
    HideValueBadge();
    ResetRotations();
    if (engine::Label* label = statText.get()) {
        Show(label);
        // The detail's size, italics and colour are markup inside the text, which needs rich text
        // to take effect.
        label->richText = true;
        label->SetText(BuildHeadlineDetailText(headline, detail, detailColor));
        ApplyMultilineFit(label, 7, original_.fontSize);
        ApplySafeTextMargins(label, StandardRightPadding, StatTextRightInset);
        label->color = StartingColor();
    }
    // The detail takes the rating's place; the next plain fill or spawn switches the label on
    // again through Show.
    if (engine::Label* rating = ratingText.get()) {
        rating->SetText("");
        rating->SetEnabled(false);
        rating->gameObject()->SetActive(false);
    }
}

void StatLineUI::HighlightStatValue(bool highlight) {
    if (!statText) return;
    statText->color = highlight ? engine::Color(0, 1, 0, 1) : StartingColor();
}

// The lower size is at least 1 and the upper at least the lower, so limits of 8 and 5 become 8 and
// 8. Text still too wide at the smallest size ends in an ellipsis.
void StatLineUI::ApplyOneLineFit(engine::Label* label, float minSize, float maxSize) {
    if (!label) return;
    label->autoSize = true;
    label->fontSizeMin = std::max(minSize, 1.0f);
    label->fontSizeMax = std::max<float>(maxSize, label->fontSizeMin);
    label->wordWrap = false;
    label->overflow = engine::TextOverflow::Ellipsis;
}

void StatLineUI::ApplyMultilineFit(engine::Label* label, float minSize, float maxSize) {
    if (!label) return;
    ApplyOneLineFit(label, minSize, maxSize);
    label->wordWrap = true;
    label->lineSpacing = 6;
}

// The reserves are minimums: with a right reserve of 16, an inset of 10 becomes 16 and one of 20
// stays.
void StatLineUI::ApplySafeTextMargins(engine::Label* label, float leftReserve, float rightReserve) {
    if (!label) return;
    engine::RectTransform* rt = engine::RectTransform::Of(label->gameObject());
    if (!rt) return;
    SetMargins(label, std::max(rt->offsetMin().x, leftReserve), std::max(-rt->offsetMax().x, rightReserve));
}

std::string StatLineUI::BuildInlineStatText(const std::string& labelValue, const std::string& value) {
    if (IsBlank(labelValue)) return value;
    if (IsBlank(value)) return labelValue;
    return labelValue + " " + value;
}

// A blank detail returns the trimmed headline alone, without the line break that would leave an
// empty second row.
std::string StatLineUI::BuildHeadlineDetailText(const std::string& headline, const std::string& detail,
                                                engine::Color detailColor) {
    std::string head = Trimmed(headline);
    if (IsBlank(detail)) return head;
    return head + "\n<size=78%><i><color=#" + detailColor.ToHexRGB() + ">" + Trimmed(detail) + "</color></i></size>";
}

void StatLineUI::OnSpawnedFromPool() {
    gameObject()->SetActive(true);
    HideValueBadge();
    ResetRotations();
    if (engine::Label* label = statText.get()) {
        // Undoes the previous borrower's fit; before the first capture this does nothing.
        RestoreLayout();
        Show(label);
        label->color = engine::Color::White();
    }
    if (engine::Label* rating = ratingText.get()) Show(rating);
}

void StatLineUI::OnDespawnedToPool() {
    if (statText) statText->SetText("");
    if (ratingText) {
        ratingText->SetText("");
        ratingText->color = engine::Color::White();
    }
    HideValueBadge();
    // A line waiting in the pool no longer answers with the stat it last showed. Its fitted layout
    // stays until the next restore.
    representedStatType_ = StatType::None;
    representedVariantIndex_ = 0;
}
