#pragma once
// One pooled line of a card view: a stat text with its grade letter, a name with a value,
// or a headline over a smaller coloured detail. The card view borrows lines from the pool,
// fills them and returns them.
#include <string>

#include "app/pools/PoolManager.h"
#include "cards/SoulCardTypes.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextLayout.h"

class StatLineUI : public engine::Behaviour<StatLineUI>, public PoolManager::IPoolable {
public:
    static constexpr float StandardRightPadding = 2;
    static constexpr float RatingTextGap = 6;
    static constexpr float StatTextRightInset = 16;

    engine::Ref<engine::Label> statText;
    engine::Ref<engine::Label> ratingText;

    StatType RepresentedStatType() const { return representedStatType_; }
    int RepresentedVariantIndex() const { return representedVariantIndex_; }

    void Initialize(const std::string& statValue, const std::string& ratingValue, engine::Color ratingColor,
                    bool isActive, StatType statType, int variantIndex);
    void InitializeSplitValue(const std::string& labelValue, const std::string& inlineValue,
                              const std::string& ratingValue, engine::Color ratingColor, bool isActive,
                              StatType statType, int variantIndex);
    void InitializeHeadlineWithDetail(const std::string& headline, const std::string& detail,
                                      engine::Color detailColor, bool isActive, StatType statType, int variantIndex);
    // Green while the level-up preview marks the stat that rises.
    void HighlightStatValue(bool highlight);
    engine::Label* GetStatTextComponent() const { return statText.get(); }

    // Text margins are the label's insets inside the line (left, right).
    static void ApplyOneLineFit(engine::Label* label, float minSize, float maxSize);
    static void ApplyMultilineFit(engine::Label* label, float minSize, float maxSize);
    static void ApplySafeTextMargins(engine::Label* label, float leftReserve, float rightReserve);
    static std::string BuildInlineStatText(const std::string& labelValue, const std::string& value);
    static std::string BuildHeadlineDetailText(const std::string& headline, const std::string& detail,
                                               engine::Color detailColor);

    void OnSpawnedFromPool() override;
    void OnDespawnedToPool() override;
    void Awake() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    struct Layout {
        float left = 0, right = 0;
        bool autoSize = false;
        float fontSize = 0, fontSizeMin = 0, fontSizeMax = 0, lineSpacing = 1;
        engine::TextOverflow overflow = engine::TextOverflow::Overflow;
        bool wordWrap = true;
    };
    bool Begin(bool isActive, StatType statType, int variantIndex);
    void CaptureLayout();
    void RestoreLayout();
    void HideValueBadge();
    void ResetRotations();
    engine::Color StartingColor();

    StatType representedStatType_ = StatType::None;
    int representedVariantIndex_ = 0;
    Layout original_;
    bool hasOriginalStatTextLayout_ = false;
    engine::Color originalStatTextColor_{0, 0, 0, 0};  // all zero: not taken yet
};
