// The card on screen: binding a kept card, the flip and instant reveal, the front in its
// rarity colours, the stat lines, selection on the draw panel and the pool resets.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/audio/DualVolumeControl.h"
#include "app/data/TextTrim.h"
#include "app/format/NumberFormatter.h"
#include "cards/Card.h"
#include "cards/CardColorConfig.h"
#include "cards/CardHooks.h"
#include "cards/SoulArmoryManagerBody.h"
#include "cards/StatLineUI.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "spells/SpellExtensions.h"
#include "spells/SpellManager.h"
#include "state/RunView.h"

using engine::BigDouble;
using engine::Color;

namespace {

// Prints with a fixed number of decimals; text past 63 characters is cut off by the buffer.
std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

using MyGame::text::Trimmed;

// Gives a line a readable name even when the card's spell name is blank.
std::string SpellLabelName(const std::string& name) {
    const std::string t = Trimmed(name);
    return t.empty() ? "Spell" : t;
}

void SetShown(const engine::Ref<engine::GameObject>& g, bool shown) {
    if (g) g->SetActive(shown);
}

// Switches the component's whole object, not just the component. A null reference is passed over,
// so a template may leave parts out.
template <class T>
void SetShown(const engine::Ref<T>& c, bool shown) {
    if (c) c->gameObject()->SetActive(shown);
}

// Half away from zero at one decimal, without a trailing ".0".
std::string OneOptionalDecimal(double value) {
    // 1.25 becomes 1.3, and 2.04 becomes 2.0, which prints as 2.
    const double r = std::round(value * 10.0) / 10.0;
    return std::fabs(r - std::round(r)) < 1e-9 ? Fixed(r, 0) : Fixed(r, 1);
}

}  // namespace

std::string Card::FormatPercent(float value) {
    const double v = value < 0 ? 0.0 : static_cast<double>(value);
    if (v >= 1000) return "+" + OneOptionalDecimal(v / 1000.0) + "K%";
    if (v >= 100) return "+" + Fixed(v, 0) + "%";
    return "+" + Fixed(v, 2) + "%";
}

// The match is exact and case-sensitive; an empty or unknown grade is white.
Color Card::GradeColor(const std::string& grade) {
    if (grade == "SS" || grade == "S++") return {1, 0, 0, 1};
    if (grade == "S+") return {1, 0.843f, 0, 1};
    if (grade == "S") return {1, 0.647f, 0, 1};
    if (grade == "A") return {0.93f, 0.51f, 0.93f, 1};
    if (grade == "B") return {0.53f, 0.81f, 0.92f, 1};
    if (grade == "C") return {0.56f, 0.93f, 0.56f, 1};
    if (grade == "D") return {0.83f, 0.83f, 0.83f, 1};
    if (grade == "E") return {0.5f, 0.5f, 0.5f, 1};
    return Color::White();
}

std::string Card::ShortenLineLabel(std::string label) {
    // Pairs are applied in order to the whole label, wherever they occur. A spell line built as
    // Black Hole plus DMG ends up as Black Hole, while Piercing Arrow DMG becomes Piercing DMG.
    // The search resumes behind the inserted text, so a replacement that contained its own key
    // could not loop.
    static const std::pair<const char*, const char*> kShort[] = {
        {"Black Hole DMG", "Black Hole"},     {"Song of Sirens DMG", "Sirens DMG"},
        {"Attack Speed Buff DMG", "AS Buff DMG"}, {"Card Barrage", "Barrage"},
        {"Piercing Arrow", "Piercing"},       {"Empowered Burn", "Emp. Burn"},
        {"Future Eternal Souls", "Eternal Souls"}, {"Future Souls", "Eternal Souls"},
        {"Expanding Inferno", "Inferno AoE"}, {"Thorned Bulwark", "Thorn Bulwark"}};
    for (const auto& [from, to] : kShort)
        for (size_t at = label.find(from); at != std::string::npos; at = label.find(from, at + std::strlen(to)))
            label.replace(at, std::strlen(from), to);
    return label;
}

// ---- colours ----

bool Card::IsMythicVisual() const {
    // Rarity is tested first: a card with mythic bonuses that shows another rarity keeps that
    // rarity's colours.
    if (cardRarity != Rarity::Legendary) return false;
    // The forced flag covers a card that has no item bound yet.
    return forceEternalMythicCard || (boundItem && (boundItem->isMythicEffectCard || boundItem->HasAnyMythicBonuses()));
}

Color Card::PrimaryColor() const {
    return IsMythicVisual() ? EternalMythicPrimaryColor : CardColorConfig::RarityPrimaryColor(cardRarity);
}

Color Card::FrontColor() const {
    return IsMythicVisual() ? EternalMythicFrontColor : CardColorConfig::RarityFrontColor(cardRarity);
}

bool Card::UseLegendaryFrameVisual() const {
    // Artifacts keep the normal frame even at legendary rarity. Both the card's type and the bound
    // item are asked, as either may mark one.
    return cardRarity == Rarity::Legendary && cardType != CardType::Artifact && !(boundItem && boundItem->IsArtifact());
}

bool Card::IsLegendarySpellOfferCard() const {
    return cardRarity == Rarity::Legendary && boundItem &&
           (boundItem->isSpellUnlockCard || boundItem->isSpellUpgradeStone) && !boundItem->isMythicEffectCard;
}

// The flip turns the card edge-on by its width; nothing is built turned over.
bool Card::UsesPreRotatedFrontFace() const { return false; }

// ---- binding ----

void Card::SetStatsFromItem(const std::shared_ptr<Item>& item) {
    // Binding null drops the old item but leaves the view's stats and lines as they were.
    boundItem = item;
    if (!item) return;
    cardType = item->cardType;
    cardRarity = item->rarity;
    soulPower = item->soulPower;
    // The repair is written to the item itself, which is shared with its owner, so the kept card
    // changes and not just its picture. It comes before the lines are built, because an artifact
    // without an effect would show as not configured.
    if (cardType == CardType::Artifact || item->isArtifactCard) {
        item->cardType = cardType = CardType::Artifact;
        item->isArtifactCard = true;
        if (item->artifactEffectType == ArtifactEffectType::None)
            item->artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
        if (item->artifactEffectValue <= 0) item->artifactEffectValue = 100;
    }
    attack = item->attack;
    attackSpeed = item->attackSpeed;
    critChance = item->critChance;
    critDamage = item->critDamage;
    finalDamage = item->finalDamage;
    accuracy = item->accuracy;
    attackDamagePercent = item->attackDamagePercent;
    // Kind-specific stats are copied for their own kind; the attack stats and accuracy above are
    // copied for all kinds.
    if (cardType == CardType::Armor) {
        flatHP = item->flatHP;
        maxHPPercent = item->maxHPPercent;
        lifeRegenFlat = item->lifeRegenFlat;
        lifeRegenPercent = item->lifeRegenPercent;
        lifeOnHit = item->lifeOnHit;
        thornsDamagePercent = item->thornsDamagePercent;
        soulPowerChance = item->soulPowerChance;
    } else if (cardType == CardType::Spell) {
        spellDamageGlobal = item->spellDamageGlobal;
        abilityHaste = item->abilityHaste;
        spellPenetration = item->spellPenetration;
        singleSpellDamageValue = item->singleSpellDamageValue;
        singleSpellName = item->singleSpellName;
        singleSpellExtraChargeName = item->singleSpellExtraChargeName;
        int count = item->singleSpellExtraChargeCount;
        // A set flag with no count means one charge, as in the record's own merging.
        if (count < 1) count = item->singleSpellExtraCharge ? 1 : 0;
        if (count < 1) {
            singleSpellExtraCharge = item->singleSpellExtraCharge = false;
            item->singleSpellExtraChargeCount = count;
            item->singleSpellExtraChargeName.clear();
        } else {
            // A count without a spell name is not a charge, so the flag follows the name.
            singleSpellExtraCharge = item->singleSpellExtraCharge = !item->singleSpellExtraChargeName.empty();
            item->singleSpellExtraChargeCount = count;
        }
        singleSpellExtraChargeCount = item->singleSpellExtraChargeCount;
    }
    if (cLvlText) {
        if (item->dropWorldClvl > 0) {
            cLvlText->SetText("clvl " + std::to_string(item->dropWorldClvl));
        } else if (const RunView* run = RunView::Current()) {
            // The level is stored on the item, so a card that lacked one keeps the level of the
            // world where it was first shown. With no run at hand nothing is stored, and a later
            // binding can still fill it in.
            item->dropWorldClvl = ComputeClvlFromWorldNumber(run->WorldNumber());
            cLvlText->SetText(item->dropWorldClvl > 0 ? "clvl " + std::to_string(item->dropWorldClvl) : "clvl ?");
        } else {
            cLvlText->SetText("clvl ?");
        }
        SetShown(cLvlText, true);
    }
    // Needs the copied members and the settled card type above, since the lines are drawn from
    // them as well as from the item.
    BuildStatLines();
    SetPermanentLockIconVisible(item->isLocked);
}

// Shows the front without a fade or legendary effects. The flip flags stay as they were, so a card
// shown just this way does not become clickable.
void Card::ShowCardImmediately() {
    transform().SetLocalScale({1, 1, 1});
    transform().SetLocalEulerAngles({0, 0, 0});
    ShowFront(false, false, false);
}

// ---- reveal ----

void Card::FlipCard(bool rerollStats) {
    // One turn per life: a second call during or after the turn does nothing until ResetRollInputs
    // clears the flags.
    if (isFlipping || hasFlipped) return;
    isFlipping = true;
    // The roll must be done before the front appears, as ShowFront takes its colours, icon and
    // lines from the result.
    if (rerollStats) AssignRandomStats();
    ClearStatLines();
    // Only an earlier turn stops: a scale-in running beside it must reach its size,
    // or the card stays squashed on one axis.
    engine::Tween::KillById(FlipTweenId());
    // Edge-on by the width, front, then open again to the card's height scale (the
    // turn about the vertical axis leaves the height alone).
    engine::Tweens::ScaleX(transform(), 0.0f, 0.2f)
        .SetEase(engine::Ease::InQuad)
        .SetTarget(gameObject())
        .SetId(FlipTweenId())
        .OnComplete([this] {
            // Runs when the width is zero, so the change from back to front is not seen.
            ShowFront(true, true, true);
            engine::Tweens::ScaleX(transform(), transform().localScale().y, 0.2f)
                .SetEase(engine::Ease::OutQuad)
                .SetTarget(gameObject())
                .SetId(FlipTweenId())
                .OnComplete([this] {
                    // Clicks are accepted from here on; OnPointerClick tests both flags.
                    isFlipping = false;
                    hasFlipped = true;
                });
        });
}

void Card::RevealInstantly(bool rerollStats, bool playLegendarySound) {
    if (rerollStats) AssignRandomStats();
    // Stops every tween on the card, a half-done turn included. The scale and angles are then set
    // outright, as the turn may have left any width between 0 and 1, and the flags are set below
    // instead of by the turn's end.
    engine::Tween::Kill(gameObject());
    transform().SetLocalScale({1, 1, 1});
    transform().SetLocalEulerAngles({0, 0, 0});
    ClearStatLines();
    ShowFront(false, true, playLegendarySound);
    isFlipping = false;
    hasFlipped = true;
}

// Has no flip id, so a turn that starts during it leaves it running.
void Card::PlaySpawnAnimation() {
    engine::Tweens::Scale(transform(), 1.0f, 0.1f).SetEase(engine::Ease::OutBack).SetTarget(gameObject());
}

// Draws the front from the current type, rarity and bound item. The flags choose a fading frame,
// the legendary effect and its sound; the sound needs the effect flag and legendary rarity as
// well. Nothing here hides an effect shown earlier; ResetToBack does that.
void Card::ShowFront(bool animateFrame, bool legendaryExtras, bool playLegendarySound) {
    const Color primary = PrimaryColor();
    SetShown(cardImage, true);
    SetShown(cardFrontFrameImage, true);
    SetShown(rarityImage, true);
    SetShown(typeIconImage, true);
    SetShown(soulPowerTextTopRight, true);
    SetShown(statsContainer, true);
    // Without a front sprite the body keeps its present picture and colour.
    if (cardImage && !frontSprite.empty()) {
        cardImage->spriteName = frontSprite;
        cardImage->color = primary;
    }
    if (engine::Image* frame = cardFrontFrameImage.get()) {
        // An earlier fade still running on the frame would go on changing its colour after this
        // call.
        engine::Tween::Kill(frame);
        if (!frontSprite.empty()) {
            const bool legendary = UseLegendaryFrameVisual();
            // A legendary card without a legendary frame sprite falls back to the normal one, yet
            // still gets the glow.
            frame->spriteName = legendary && !cardFrontFrameLegendarySprite.empty() ? cardFrontFrameLegendarySprite
                                                                                     : cardFrontFrameNormalSprite;
            if (legendary && cardFrontFrameGlowMaterial) {
                frame->material = cardFrontFrameGlowMaterial;
                // Colours this card alone, because Awake gave it its own copy of the material.
                cardFrontFrameGlowMaterial->SetColor(engine::UiMaterial::GlowColor, primary);
            } else {
                frame->material = cardFrontFrameDefaultMaterial;
            }
            frame->SetEnabled(true);
            if (animateFrame) {
                // Starts from the full colour at zero alpha, so the fade changes nothing but the
                // opacity.
                frame->color = Color(primary.r, primary.g, primary.b, 0);
                engine::Tweens::Fade(*frame, primary.a, 0.2f).SetEase(engine::Ease::OutQuad);
            } else {
                frame->color = primary;
            }
        } else if (legendaryExtras) {
            // With no front sprite a reveal hides the frame, while an immediate show leaves it as
            // it is.
            frame->SetEnabled(false);
        }
    }
    if (rarityImage) {
        rarityImage->color = primary;
        rarityImage->SetEnabled(true);
    }
    if (engine::Image* icon = typeIconImage.get()) {
        std::string spellIconName;
        if (cardType == CardType::Spell && boundItem) {
            // Offer cards show the icon of the spell they unlock or upgrade. With no manager, no
            // such spell or no icon, the name stays empty and the card type's icon is used.
            const std::string& name =
                boundItem->isSpellUnlockCard ? boundItem->spellUnlockName
                                              : (boundItem->isSpellUpgradeStone ? boundItem->spellUpgradeName : "");
            if (!name.empty() && SpellManager::Instance)
                if (SpellRef spell = SpellManager::Instance->GetSpellByName(name)) spellIconName = spell->icon;
        }
        if (!spellIconName.empty()) {
            icon->spriteName = spellIconName;
            // The spell's picture keeps its own colours; the type icons below are tinted by
            // rarity.
            icon->color = Color::White();
        } else {
            switch (cardType) {
                case CardType::Bow: icon->spriteName = bowIcon; break;
                case CardType::Armor: icon->spriteName = armorIcon; break;
                case CardType::Spell: icon->spriteName = spellIcon; break;
                case CardType::Artifact: icon->spriteName = artifactIcon.empty() ? spellIcon : artifactIcon; break;
                default: break;
            }
            icon->color = FrontColor();
        }
    }
    // Rebuilds the lines on every show, since a turn or an instant reveal has just cleared them.
    BuildStatLines();
    if (engine::Label* label = soulPowerTextTopRight.get()) {
        // Hides the label outright, because it was switched on with the other front parts above.
        if (suppressSoulPowerDisplay) {
            label->gameObject()->SetActive(false);
        } else {
            label->SetText(std::string(SoulArmoryManagerBody::SOUL_POWER_SPRITE) + " " +
                           NumberFormatter::FormatCurrency(soulPower));
            label->gameObject()->SetActive(true);
        }
    }
    if (legendaryExtras && cardRarity == Rarity::Legendary) {
        SetShown(legendaryEffect, true);
        if (playLegendarySound && DualVolumeControl::Instance) DualVolumeControl::Instance->PlayCardLegendarySound();
    }
}

// Writes to the label ShowFront also fills, so call it after the front is shown or the card's own
// soul power replaces it. It shows the label even when the soul power display is suppressed.
void Card::SetGambleSoulPowerText(const BigDouble& amount) {
    if (!soulPowerTextTopRight) return;
    soulPowerTextTopRight->SetText(std::string(SoulArmoryManagerBody::SOUL_POWER_SPRITE) + " <b>" +
                                   NumberFormatter::FormatCurrency(amount) + "</b>\r\n<size=69%>Soulpower</size>");
    SetShown(soulPowerTextTopRight, true);
}

// Uses the soul power label too, so the same order applies.
void Card::SetGoldRewardText(const std::string& durationLabel) {
    if (!soulPowerTextTopRight) return;
    soulPowerTextTopRight->SetText(std::string(SoulArmoryManagerBody::GOLD_SPRITE) + " <b>" + durationLabel + "</b>");
    SetShown(soulPowerTextTopRight, true);
}

// ---- stat lines ----

void Card::ClearStatLines() {
    for (StatLineUI* line : spawnedStatLines)
        if (line) engine::Destroy(line->gameObject());
    // The list holds plain pointers to lines being destroyed, so it must be emptied together with
    // them.
    spawnedStatLines.clear();
}

// Makes one row from the shared template, fits it to the container and records it. Returns null
// without a container or template, and the Add methods then skip the line.
StatLineUI* Card::SpawnLine(float height) {
    if (!statsContainer || !statLineUIPrefab) return nullptr;
    engine::GameObject* g = engine::Instantiate(statLineUIPrefab.get(), &statsContainer->transform(), false);
    g->SetActive(true);
    // Scale, angles and position are set afresh so the row sits flat in its new parent, whatever
    // the template's own transform says.
    g->transform().SetLocalScale({1, 1, 1});
    g->transform().SetLocalEulerAngles({0, 0, 0});
    g->transform().SetLocalPosition({0, 0, 0});
    auto* rect = engine::RectTransform::Of(g);
    float width = 180;
    if (engine::RectTransform* container = statsContainer.get()) {
        float padding = 0;
        if (auto* group = container->gameObject()->GetComponent<engine::LayoutGroup>())
            padding = group->padding.horizontal();
        // A container 264 wide with 10 of padding gives rows of 254. One not laid out yet, with a
        // width near zero, skips the padding and ends at the lower limit of 80.
        width = container->size().x > 0.01f ? container->size().x - padding : container->size().x;
        width = std::max(80.0f, width);
    }
    // The tallest of the default, the requested and the template's height wins, so a request can
    // enlarge a row but not shrink it.
    const float h = std::max(DefaultStatLineHeight, std::max(height, rect ? rect->sizeDelta.y : 0.0f));
    if (rect) rect->sizeDelta = {width, h};
    // The layout group controls the children's heights, so the size must be stated here as well as
    // on the rectangle.
    auto* element = g->GetComponent<engine::LayoutElement>();
    if (!element) element = g->AddComponent<engine::LayoutElement>();
    element->preferredWidth = width;
    element->preferredHeight = h;
    element->minHeight = h;
    StatLineUI* line = g->GetComponent<StatLineUI>();
    // ClearStatLines destroys what is in this list, so the template must carry a StatLineUI for
    // its rows to be tracked.
    if (line) spawnedStatLines.push_back(line);
    return line;
}

void Card::AddLine(const std::string& label, const std::string& value, const std::string& grade, Color gradeColor,
                   StatType stat, int variant) {
    std::string upper = grade;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // S++ in either letter case is shown as SS; other grades keep the spelling they came with. The
    // colour was chosen by the caller and does not change here.
    const std::string g = upper == "S++" ? "SS" : grade;
    if (StatLineUI* line = SpawnLine(DefaultStatLineHeight))
        line->InitializeSplitValue(ShortenLineLabel(label), value, g, gradeColor, true, stat, variant);
}

void Card::AddSingleLine(const std::string& text, const std::string& grade, Color gradeColor, StatType stat,
                         int variant) {
    if (StatLineUI* line = SpawnLine(DefaultStatLineHeight))
        line->Initialize(text, grade, gradeColor, true, stat, variant);
}

void Card::AddHeadlineLine(const std::string& headline, const std::string& detail, Color detailColor, StatType stat,
                           int variant, float height) {
    if (StatLineUI* line = SpawnLine(height))
        line->InitializeHeadlineWithDetail(headline, detail, detailColor, true, stat, variant);
}

// Fills the prefix's text template and splits it into label and value where it can. A prefix with
// no data or an empty template draws nothing.
void Card::AddPrefixLine(LegendaryPrefix prefix, float value, const std::string& grade) {
    LegendaryPrefixDatabase* db = LegendaryPrefixDatabase::Instance();
    const LegendaryPrefixData* data = db ? db->GetData(prefix) : nullptr;
    if (!data || data->statLineTemplate.empty()) return;
    // Whole-number prefixes round down, so 3.9 shows as 3; others get one decimal.
    const std::string valueText =
        data->valueIsInteger ? std::to_string(static_cast<long long>(std::floor(value))) : Fixed(value, 1);
    std::string label = data->statLineTemplate;
    // Replaces each occurrence of the seven-character placeholder and continues behind the
    // inserted number.
    for (size_t at = label.find("{value}"); at != std::string::npos; at = label.find("{value}", at + valueText.size()))
        label.replace(at, 7, valueText);
    const std::string g = grade.empty() ? "SS" : grade;
    // The last sign with a space before it starts the value, so a hyphen inside a word does not
    // split the label. A finished text of Burn Damage +12.5% gives Burn Damage on the left and
    // +12.5% on the right.
    const size_t plus = label.rfind(" +"), minus = label.rfind(" -");
    size_t split = std::string::npos;
    if (plus != std::string::npos && (minus == std::string::npos || plus > minus)) split = plus;
    if (minus != std::string::npos && (plus == std::string::npos || minus > plus)) split = minus;
    if (split != std::string::npos && split > 0 && split + 2 <= label.size()) {
        const std::string before = Trimmed(label.substr(0, split));
        const std::string after = Trimmed(label.substr(split));
        // Both halves must hold text, and a sign alone is no value; otherwise the whole text goes
        // in as one label below.
        if (!before.empty() && after.size() > 1) {
            AddLine("<color=#FFA500><u>" + before + "</u></color>", "<color=#FFA500>" + after + "</color>", g,
                    GradeColor(g), StatType::None, 0);
            return;
        }
    }
    AddLine("<color=#FFA500><u>" + label + "</u></color>", "", g, GradeColor(g), StatType::None, 0);
}

void Card::BuildStatLines() {
    // Clearing first lets binding and showing both call this without doubling the lines, and
    // leaves an unbound card empty.
    ClearStatLines();
    if (!statsContainer || !statLineUIPrefab || !boundItem) return;
    const Item& item = *boundItem;
    auto line = [&](const char* label, const std::string& value, const std::string& grade, StatType stat,
                    int variant = 0) { AddLine(label, value, grade, GradeColor(grade), stat, variant); };
    const CardType type = cardType;
    // Either mark makes the card an artifact, and its branch comes first, so leftover bow, armour
    // or spell stats of their own branches are not drawn.
    const bool artifact = type == CardType::Artifact || item.isArtifactCard;
    if (artifact) {
        if (item.artifactEffectType == ArtifactEffectType::SoulRefillCurrentSlider) {
            AddHeadlineLine("Soul Flask Charge", "Restores 1 Soul Flask use.", ArtifactEffectDetailColor, StatType::None,
                            0, ArtifactDescriptionStatLineHeight);
            AddSingleLine("<size=70%><color=#D8D0B8>Eternal Wave only</color></size>", "", Color::White(),
                          StatType::None, 0);
        } else {
            AddSingleLine("Artifact (No effect configured)", "", Color::White(), StatType::None, 0);
        }
    } else if (type == CardType::Bow) {
        // Attack, speed, crit, final damage and accuracy come from the card's members, the rest
        // and all grades from the item. A change to the item alone shows in full only after
        // SetStatsFromItem.
        if (attack > 0) line("Base ATK", std::to_string(attack), item.ratingAttack, StatType::Attack);
        if (item.attackDamagePercent > 0)
            line("ATK DMG", FormatPercent(item.attackDamagePercent), item.ratingAttackDamagePercent,
                 StatType::AttackDamagePercent);
        if (attackSpeed > 0)
            line("Attack Speed", std::to_string(attackSpeed) + "%", item.ratingAttackSpeed, StatType::AttackSpeed);
        if (critChance > 0) line("Crit C.", Fixed(critChance, 2) + "%", item.ratingCritChance, StatType::CritChance);
        if (critDamage > 0) line("Crit D.", FormatPercent(critDamage), item.ratingCritDamage, StatType::CritDamage);
        if (finalDamage > 0)
            line("Final DMG", FormatPercent(finalDamage), item.ratingFinalDamage, StatType::FinalDamage);
        if (accuracy > 0) line("Accuracy", "+" + std::to_string(accuracy), item.ratingAccuracy, StatType::Accuracy);
    } else if (type == CardType::Armor) {
        if (item.flatHP > BigDouble(0.0))
            line("Base HP", Fixed(item.flatHP.ToDouble(), 2), item.ratingFlatHP, StatType::FlatHP);
        // Kept as a fraction: 0.05 shows as +5.00%.
        if (item.maxHPPercent > 0)
            line("Max HP", FormatPercent(item.maxHPPercent * 100), item.ratingMaxHPPercent, StatType::MaxHPPercent);
        if (item.lifeRegenFlat > BigDouble(0.0))
            line("Life Reg.", Fixed(item.lifeRegenFlat.ToDouble(), 2), item.ratingLifeRegenFlat,
                 StatType::LifeRegenFlat);
        if (item.lifeRegenPercent > 0)
            line("Life Reg.", "+" + Fixed(item.lifeRegenPercent * 10000.0, 1) + "%", item.ratingLifeRegenPercent,
                 StatType::LifeRegenPercent);
        if (item.lifeOnHit > BigDouble(0.0))
            line("LifeOnHit", Fixed(item.lifeOnHit.ToDouble(), 2), item.ratingLifeOnHit, StatType::LifeOnHit);
        if (item.thornsDamagePercent > 0)
            line("Thorns DMG", "+" + Fixed(item.thornsDamagePercent, 0) + "%", item.ratingThornsDamage,
                 StatType::ThornsDamage);
    } else if (type == CardType::Spell) {
        // Unlock and upgrade offers show one line in place of spell stats; an offer with an empty
        // name falls through to the ordinary lines.
        if (item.isSpellUnlockCard && !item.spellUnlockName.empty()) {
            AddLine(SpellLabelName(item.spellUnlockName), "Unlock", "", Color::White(), StatType::None, 0);
        } else if (item.isSpellUpgradeStone && !item.spellUpgradeName.empty()) {
            std::string detail = "Next: +1 Level";
            if (SpellManager* spells = SpellManager::Instance)
                if (SpellRef spell = spells->GetSpellByName(item.spellUpgradeName)) {
                    const int level = spells->GetSpellLevel(spell->spellName);
                    const int next = SpellExtensions::GetNextUpgradeTargetLevel(spell.get(), level);
                    // The target is named when it lies more than one level ahead: from level 3 to
                    // 5 it reads Lvl 5, while a target of 4 keeps the +1 Level text. That text
                    // also serves when the spell cannot be found.
                    if (next > level + 1) detail = "Next: Lvl " + std::to_string(next);
                }
            AddHeadlineLine("Level UP: " + SpellLabelName(item.spellUpgradeName), detail, SpellUpgradeDetailColor,
                            StatType::None, 0, SpellUpgradeStatLineHeight);
        } else {
            // The two global spell damage lines share a stat type and differ by variant 0 and 1,
            // which is how the upgrade preview tells them apart.
            if (item.spellDamageGlobalPrimary > 0)
                line("Spell DMG", FormatPercent(item.spellDamageGlobalPrimary), item.ratingSpellDamageGlobal,
                     StatType::SpellDamageGlobal, 0);
            if (item.spellDamageGlobalSecondary > 0)
                line("Spell DMG", FormatPercent(item.spellDamageGlobalSecondary),
                     item.ratingSpellDamageGlobalSecondary, StatType::SpellDamageGlobal, 1);
            if (item.abilityHaste > 0)
                line("Ability Haste", "+" + Fixed(item.abilityHaste, 2), item.ratingAbilityHaste,
                     StatType::AbilityHaste);
            if (item.spellPenetration > 0)
                line("Spell Pen.", FormatPercent(item.spellPenetration), item.ratingSpellPenetration,
                     StatType::SpellPenetration);
            if (!item.singleSpellName.empty() && item.singleSpellDamageValue > 0)
                AddLine(SpellLabelName(item.singleSpellName) + " DMG", FormatPercent(item.singleSpellDamageValue),
                        item.ratingSingleSpellDamage, GradeColor(item.ratingSingleSpellDamage),
                        StatType::SingleSpellDamage, 0);
            // Uses the merged list, so two entries for one spell make one line and a card with
            // just the single fields still shows its charge.
            for (const SingleSpellExtraChargeEntry& e :
                 CardRecords::CreateSingleSpellExtraChargeEntryList(&item))
                AddLine(SpellLabelName(e.spellName), e.count < 2 ? "+1 Charge" : "+" + std::to_string(e.count) + " Charges",
                        "SS", GradeColor("SS"), StatType::SingleSpellExtraCharge, 0);
        }
    }
    // The bow branch has drawn its own accuracy line; testing the type here prevents a second one.
    if (type != CardType::Bow && item.accuracy > 0)
        line("Accuracy", "+" + std::to_string(item.accuracy), item.ratingAccuracy, StatType::Accuracy);
    if (item.soulPowerChance > 0)
        line("Soul Chance", FormatPercent(item.soulPowerChance * 100), item.ratingSoulPowerChance,
             StatType::SoulPowerChance);

    // A card can hold a mythic effect of its own and effects applied to it later. Both groups are
    // drawn, in the same colour and with grade SS.
    if (item.isMythicEffectCard || item.HasAnyMythicBonuses()) {
        const Color mythic = EternalMythicFrontColor;
        auto mythicLine = [&](const std::string& label, const std::string& value) {
            AddLine(label, value, "SS", mythic, StatType::None, 0);
        };
        auto goldText = [](int minutes) {
            // Without the hook the text falls back to whole hours, so 90 minutes reads 1h.
            return CardHooks::formatGoldDuration ? CardHooks::formatGoldDuration(minutes)
                                                 : std::to_string(minutes / 60) + "h";
        };
        if (item.isMythicEffectCard) {
            const std::string v = "+" + Fixed(std::max(0.0f, item.mythicEffectValue), 0) + "%";
            switch (item.mythicEffect) {
                case EternalMythicEffect::FutureEternalSouls: mythicLine(EternalSoulsStatLabel, v); break;
                case EternalMythicEffect::DoubleDamage: mythicLine("Damage", v); break;
                case EternalMythicEffect::DoubleHealth: mythicLine("Health", v); break;
                case EternalMythicEffect::Gold24Hours:
                    // A gold effect card shows at least 1440 minutes, a full day, even if its
                    // stored minutes are lower or zero.
                    mythicLine(GoldStatLabel, goldText(std::max(item.mythicGoldMinutes, 1440)));
                    break;
                default: break;
            }
        }
        // Applied effects are added up by kind, so two souls effects of 5 make one +10% line.
        // Effects of other kinds are passed over.
        float souls = 0, damage = 0, health = 0;
        int gold = 0;
        for (const AppliedMythicEffect& e : item.appliedMythicEffects) switch (e.effect) {
                case EternalMythicEffect::FutureEternalSouls: souls += e.value; break;
                case EternalMythicEffect::DoubleDamage: damage += e.value; break;
                case EternalMythicEffect::DoubleHealth: health += e.value; break;
                case EternalMythicEffect::Gold24Hours: gold += e.goldMinutes; break;
                default: break;
            }
        if (souls > 0) mythicLine(EternalSoulsStatLabel, "+" + Fixed(souls, 0) + "%");
        if (damage > 0) mythicLine("Damage", "+" + Fixed(damage, 0) + "%");
        if (health > 0) mythicLine("Health", "+" + Fixed(health, 0) + "%");
        if (gold >= 1) mythicLine(GoldStatLabel, goldText(gold));
    }

    // The older single prefix is drawn only when no list entry has a real one; otherwise a
    // mirrored prefix could appear twice.
    bool anyAffix = false;
    for (const AppliedLegendaryAffix& a : item.legendaryAffixes)
        if (a.prefix != LegendaryPrefix::None) {
            anyAffix = true;
            AddPrefixLine(a.prefix, a.value, a.rating);
        }
    if (!anyAffix && item.legendaryPrefix != LegendaryPrefix::None)
        AddPrefixLine(item.legendaryPrefix, item.legendaryPrefixValue, item.ratingLegendaryPrefix);
}

// ---- selection, flash, overlays ----

void Card::OnPointerClick(engine::PointerEventData&) {
    // A card that still shows its back or is mid-turn takes no clicks.
    if (!hasFlipped || isFlipping) return;
    if (currentlySelectedCard != this) {
        // With another card selected, a click is dropped while this one is still moving. The first
        // selection goes through even then, as there is no card to swap with.
        if (engine::Tween::IsTweening(gameObject()) && currentlySelectedCard) return;
        // The remembered card may have gone since it was chosen, so it must still be alive before
        // it is shrunk back to normal size.
        if (Card* previous = currentlySelectedCard; previous && previous->IsAlive()) {
            previous->isSelected = false;
            engine::Tweens::Scale(previous->transform(), 1.0f, 0.2f)
                .SetEase(engine::Ease::OutBack)
                .SetTarget(previous->gameObject());
            SetShown(previous->selectionText, false);
        }
        // Shared by all cards, so at most one is selected; OnDestroy and OnDespawnedToPool clear
        // it when that card leaves.
        currentlySelectedCard = this;
        isSelected = true;
        engine::Tweens::Scale(transform(), selectionScaleFactor, 0.42f)
            .SetEase(engine::Ease::OutBack)
            .SetTarget(gameObject());
        SetShown(selectionText, true);
    }
}

// Marks the line of the stat the next level raises, read from the old item. All earlier highlights
// go first, so a preview with no next stat leaves none lit.
void Card::SetUpgradePreviewDifferences(const Item* oldItem, const Item*) {
    for (StatLineUI* line : spawnedStatLines)
        if (line) line->HighlightStatValue(false);
    if (!oldItem || oldItem->statToUpgradeNext == StatType::None) return;
    for (StatLineUI* line : spawnedStatLines) {
        if (!line || line->RepresentedStatType() != oldItem->statToUpgradeNext) continue;
        // Global spell damage can have two lines, so the variant must match as well.
        if (oldItem->statToUpgradeNext == StatType::SpellDamageGlobal &&
            line->RepresentedVariantIndex() != oldItem->statToUpgradeNextVariant)
            continue;
        line->HighlightStatValue(true);
        // One line is enough; later lines with the same stat stay unmarked.
        return;
    }
}

void Card::SetUpgradeFlashVisible(bool visible) {
    // The timer must stop first, or the end of an earlier flash would hide an overlay that was
    // just told to stay on.
    StopRoutine(upgradeFlashRoutine);
    SetShown(upgradeFlashOverlay, visible);
}

engine::Routine Card::FlashRoutine(float duration) {
    co_await engine::WaitForSeconds{duration};
    SetShown(upgradeFlashOverlay, false);
}

void Card::PlayUpgradeFlash(float duration) {
    StopRoutine(upgradeFlashRoutine);
    // No length means no flash: the overlay is hidden at once and no timer starts.
    if (duration <= 0) {
        SetShown(upgradeFlashOverlay, false);
        return;
    }
    SetShown(upgradeFlashOverlay, true);
    upgradeFlashRoutine = StartRoutine(FlashRoutine(duration));
}

void Card::ResetUpgradeFlash() {
    StopRoutine(upgradeFlashRoutine);
    SetShown(upgradeFlashOverlay, false);
}

// Hiding the circle takes the lock mark with it, but showing it does not bring the mark back;
// SetLockSelectIndicator does that.
void Card::ShowLockSelectCircle(bool show) {
    SetShown(lockSelectCircle, show);
    if (!show) SetShown(lockSelectIndicator, false);
}

void Card::SetLockSelectIndicator(bool isLocked) { SetShown(lockSelectIndicator, isLocked); }

void Card::HideLockSelectOverlays() {
    SetShown(lockSelectCircle, false);
    SetShown(lockSelectIndicator, false);
}

void Card::SetPermanentLockIconVisible(bool isLocked) { SetShown(permanentLockIcon, isLocked); }

// ---- life ----

void Card::ResetToBack() {
    // Undoes what ShowFront switched on. The stat lines are not touched, so callers that reuse the
    // card clear them separately.
    SetShown(legendaryEffect, false);
    if (cardImage) {
        cardImage->spriteName = backSprite;
        cardImage->color = Color::White();
    }
    if (engine::Image* frame = cardFrontFrameImage.get()) {
        // A fade still running would bring back the front's colour after the reset.
        engine::Tween::Kill(frame);
        frame->SetEnabled(false);
        frame->color = Color::White();
        // The glow material is taken off again, so a reused card that is not legendary does not
        // start with it.
        frame->material = cardFrontFrameDefaultMaterial;
        frame->spriteName = cardFrontFrameNormalSprite;
    }
    if (rarityImage) rarityImage->SetEnabled(false);
    SetShown(typeIconImage, false);
    SetShown(soulPowerTextTopRight, false);
    SetShown(cLvlText, false);
    SetShown(selectionText, false);
    HideLockSelectOverlays();
    SetShown(permanentLockIcon, false);
    ResetUpgradeFlash();
}

// Clears the last use's roll rules and state. A leftover flip flag would make FlipCard return at
// once, and a leftover forced effect would carry over to the next card.
void Card::ResetRollInputs() {
    suppressSoulPowerDisplay = forceEternalSpellOfferCard = isGambleCard = useEternalWaveRules = false;
    isFlipping = hasFlipped = isSelected = forcedEternalSpellUpgrade = forceEternalMythicCard = false;
    eternalRollMultiplier = 1;
    forcedEternalSpellName.clear();
    forcedEternalMythicEffect = EternalMythicEffect::None;
    lastEternalRolledPrimaryStat = StatType::None;
    eternalExcludedPrimaryStats.clear();
    boundItem.reset();
    ResetViewStats();
}

void Card::Awake() {
    // Each card glows in its own colour: the template's material is shared.
    if (cardFrontFrameGlowMaterial)
        cardFrontFrameGlowMaterial = std::make_shared<engine::UiMaterial>(*cardFrontFrameGlowMaterial);
    // Must be read before ResetToBack below, which writes it to the frame.
    if (cardFrontFrameImage) cardFrontFrameDefaultMaterial = cardFrontFrameImage->material;
    // Remembered so that a card taken from the pool can get its button back at the designed size.
    if (selectButtonObject) originalButtonScale = selectButtonObject->transform().localScale();
    SetShown(selectButtonObject, false);
    SetShown(selectionText, false);
    ResetToBack();
    ClearStatLines();
}

void Card::OnDestroy() {
    // The pointer is shared and plain, so it must not outlast the card it names.
    if (currentlySelectedCard == this) currentlySelectedCard = nullptr;
}

void Card::OnSpawnedFromPool() {
    // Tweens stop before the scale and angles are set, or a leftover one would move them again.
    engine::Tween::Kill(gameObject());
    transform().SetLocalScale({1, 1, 1});
    transform().SetLocalEulerAngles({0, 0, 0});
    ResetRollInputs();
    if (selectButtonObject) {
        selectButtonObject->transform().SetLocalScale(originalButtonScale);
        selectButtonObject->SetActive(false);
    }
    ResetToBack();
    ClearStatLines();
}

void Card::OnDespawnedToPool() {
    // Tweens and the flash timer end here so that they do not act on a card waiting in the pool.
    engine::Tween::Kill(gameObject());
    ClearStatLines();
    HideLockSelectOverlays();
    ResetUpgradeFlash();
    transform().SetLocalScale({1, 1, 1});
    transform().SetLocalEulerAngles({0, 0, 0});
    // A pooled card is still alive, so the alive test in OnPointerClick would not tell that it has
    // left the panel.
    if (currentlySelectedCard == this) currentlySelectedCard = nullptr;
}

void Card::OnCloned(const engine::CloneMap& map) {
    // Points each reference at the copy's own part. A child reference added to the card needs a
    // line here too, or the copy would draw on its source's object.
    cardImage = map.Map(cardImage);
    cardFrontFrameImage = map.Map(cardFrontFrameImage);
    rarityImage = map.Map(rarityImage);
    typeIconImage = map.Map(typeIconImage);
    statsContainer = map.Map(statsContainer);
    legendaryEffect = map.Map(legendaryEffect);
    upgradeFlashOverlay = map.Map(upgradeFlashOverlay);
    soulPowerTextTopRight = map.Map(soulPowerTextTopRight);
    cLvlText = map.Map(cLvlText);
    selectButtonObject = map.Map(selectButtonObject);
    selectionText = map.Map(selectionText);
    lockSelectCircle = map.Map(lockSelectCircle);
    lockSelectIndicator = map.Map(lockSelectIndicator);
    permanentLockIcon = map.Map(permanentLockIcon);
    // The line template stays the shared one; lines are copies of it.
    spawnedStatLines.clear();
    // Each copy must be bound on its own, or it would show and repair its source's item.
    boundItem.reset();
}

// ---- the generated template ----

engine::GameObject* Card::CreateTemplate(const std::string& name, engine::Transform* parent) {
    using engine::UiFactory;
    // With a parent the card is made directly under it; without one it becomes a template to copy
    // from.
    engine::GameObject* root = parent ? engine::GameObject::Create(name, parent) : engine::GameObject::CreateTemplate(name);
    auto* rootRect = root->AddComponent<engine::RectTransform>();
    rootRect->sizeDelta = {300, 420};

    auto* body = UiFactory::CreateImage("CardImage", &root->transform());
    engine::RectTransform::Of(body->gameObject())->StretchToParent();
    body->spriteName = "SoulCardBack";
    auto* frame = UiFactory::CreateImage("Frame", &root->transform());
    engine::RectTransform::Of(frame->gameObject())->StretchToParent();
    frame->raycastTarget = false;
    auto* badge = UiFactory::CreateImage("RarityBadge", &root->transform());
    {
        auto* r = engine::RectTransform::Of(badge->gameObject());
        r->anchorMin = r->anchorMax = {0.5f, 1};
        r->anchoredPosition = {0, -22};
        r->sizeDelta = {120, 12};
        badge->spriteName = "SoulCardBadge";
        badge->raycastTarget = false;
    }
    auto* icon = UiFactory::CreateImage("TypeIcon", &root->transform());
    {
        auto* r = engine::RectTransform::Of(icon->gameObject());
        r->anchorMin = r->anchorMax = {0, 1};
        r->anchoredPosition = {44, -50};
        r->sizeDelta = {56, 56};
        icon->raycastTarget = false;
    }
    auto* soul = UiFactory::CreateLabel("SoulPower", &root->transform(), "", 24);
    {
        auto* r = engine::RectTransform::Of(soul->gameObject());
        r->anchorMin = r->anchorMax = {1, 1};
        // With the pivot in its own top right corner, the label sits 14 in from the right edge and
        // 30 below the top, and its right-aligned text grows to the left.
        r->pivot = {1, 1};
        r->anchoredPosition = {-14, -30};
        r->sizeDelta = {200, 40};
        soul->alignment = engine::TextAnchor::UpperRight;
        soul->raycastTarget = false;
    }
    auto* clvl = UiFactory::CreateLabel("CLvl", &root->transform(), "", 20);
    {
        auto* r = engine::RectTransform::Of(clvl->gameObject());
        r->anchorMin = r->anchorMax = {0.5f, 0};
        r->pivot = {0.5f, 0};
        r->anchoredPosition = {0, 12};
        r->sizeDelta = {200, 28};
        clvl->alignment = engine::TextAnchor::LowerCenter;
        clvl->color = Color(0.92f, 0.9f, 0.84f, 0.85f);
        clvl->raycastTarget = false;
    }
    auto* stats = UiFactory::CreateNode("Stats", &root->transform());
    // Insets of 18 at each side, 48 below and 92 above leave 264 by 280 of the 300 by 420 card,
    // clear of the icon and soul power at the top and the level text at the bottom.
    stats->StretchToParent({18, 48}, {-18, -92});
    auto* layout = stats->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    layout->spacing = 2;
    // Rows keep the heights SpawnLine states for them and are not stretched to fill the box.
    layout->childForceExpandHeight = false;
    layout->childControlHeight = true;

    // One stat line: the text fills it, the grade sits at its right end.
    engine::GameObject* lineTemplate = engine::GameObject::CreateTemplate(name + "StatLine");
    lineTemplate->AddComponent<engine::RectTransform>()->sizeDelta = {260, DefaultStatLineHeight};
    auto* statText = UiFactory::CreateLabel("Stat", &lineTemplate->transform(), "", 22);
    // Ends where the grade (40 wide at the right) starts: the line's fit shrinks a long text
    // to this box rather than run it under the grade letters.
    engine::RectTransform::Of(statText->gameObject())->StretchToParent({0, 0}, {-44, 0});
    statText->alignment = engine::TextAnchor::MiddleLeft;
    statText->color = Color(0.96f, 0.94f, 0.9f, 1);
    statText->raycastTarget = false;
    auto* ratingText = UiFactory::CreateLabel("Rating", &lineTemplate->transform(), "", 22);
    {
        auto* r = engine::RectTransform::Of(ratingText->gameObject());
        r->anchorMin = {1, 0};
        r->anchorMax = {1, 1};
        r->pivot = {1, 0.5f};
        // The anchors span the line's height, so the zero adds nothing to it; the grade is 40 wide
        // and as tall as the line.
        r->sizeDelta = {40, 0};
        ratingText->alignment = engine::TextAnchor::MiddleRight;
        ratingText->bold = true;
        ratingText->raycastTarget = false;
    }
    auto* lineUi = lineTemplate->AddComponent<StatLineUI>();
    lineUi->statText = statText;
    lineUi->ratingText = ratingText;

    // Makes an image that takes no clicks and starts hidden until SetShown turns it on. It covers
    // the whole card when stretched, otherwise it is a 36 square near the top right corner.
    auto overlay = [&](const char* n, const char* sprite, Color c, bool stretch) {
        auto* img = UiFactory::CreateImage(n, &root->transform(), c);
        img->spriteName = sprite;
        img->raycastTarget = false;
        auto* r = engine::RectTransform::Of(img->gameObject());
        if (stretch) {
            r->StretchToParent();
        } else {
            r->anchorMin = r->anchorMax = {1, 1};
            r->anchoredPosition = {-30, -86};
            r->sizeDelta = {36, 36};
        }
        img->gameObject()->SetActive(false);
        return img->gameObject();
    };
    engine::GameObject* glow = overlay("LegendaryEffect", "SoulCardGlow", Color(1, 0.9f, 0.6f, 0.45f), true);
    engine::GameObject* flash = overlay("UpgradeFlash", "", Color(1, 1, 1, 0.35f), true);
    engine::GameObject* lockCircle = overlay("LockSelectCircle", "SoulCardLockCircle", Color::White(), false);
    // Sits at the same place and size as the circle, so the lock mark appears inside it. The
    // permanent lock icon below shares that place too.
    engine::GameObject* lockIndicator = overlay("LockSelectIndicator", "SoulCardLock", Color(1, 0.85f, 0.3f, 1), false);
    engine::GameObject* lockIcon = overlay("LockIcon", "SoulCardLock", Color(0.95f, 0.95f, 0.95f, 1), false);

    auto* card = root->AddComponent<Card>();
    card->cardImage = body;
    card->backSprite = "SoulCardBack";
    card->frontSprite = "SoulCardFront";
    card->cardFrontFrameImage = frame;
    card->cardFrontFrameNormalSprite = "SoulCardFrame";
    card->cardFrontFrameLegendarySprite = "SoulCardFrameLegendary";
    // The glow starts fully transparent; ShowFront gives it the rarity's colour on the card's own
    // copy.
    card->cardFrontFrameGlowMaterial =
        engine::UiMaterial::Create("SoulCardFrameGlow", {{std::string(engine::UiMaterial::GlowColor), Color(0, 0, 0, 0)}});
    card->rarityImage = badge;
    card->typeIconImage = icon;
    card->bowIcon = "SoulCardIconBow";
    card->armorIcon = "SoulCardIconArmor";
    card->spellIcon = "SoulCardIconSpell";
    card->artifactIcon = "SoulCardIconArtifact";
    card->statsContainer = stats;
    // Made apart from the card's root, not as its child, so every copy of the card shares this one
    // line template.
    card->statLineUIPrefab = lineTemplate;
    card->legendaryEffect = glow;
    card->upgradeFlashOverlay = flash;
    card->soulPowerTextTopRight = soul;
    card->cLvlText = clvl;
    card->lockSelectCircle = lockCircle;
    card->lockSelectIndicator = lockIndicator;
    card->permanentLockIcon = lockIcon;
    return root;
}
