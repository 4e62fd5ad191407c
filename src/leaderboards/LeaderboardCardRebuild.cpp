/*
 * Turns the texts and numbers of a leaderboard entry into an Item, decides whether that item would
 * show a line on its card, and builds and draws the card view for it. Text fields are parsed with
 * defaults, so an unknown type, rarity or effect becomes a fixed fallback instead of an error.
 * CreateLeaderboardCardView makes the objects and hands over to RenderLeaderboardCardView, which
 * stops animators, binds the item, turns the face to the viewer, and only then hides back images
 * and fills in what the binding left blank. RefreshLeaderboardCardViews goes through that same
 * drawing step, so a redrawn card follows the same order as a new one. The diagnostics at the end
 * read the finished view and the item and change neither.
 */
#include "leaderboards/LeaderboardCardRebuild.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "app/format/NumberFormatter.h"
#include "cards/Card.h"
#include "cards/Item.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "leaderboards/LeaderboardMetadataCodec.h"
#include "leaderboards/LeaderboardMetadataFields.h"
#include "pets/PetManager.h"
#include "spells/SpellManager.h"

namespace {

using namespace lbmeta;
using W = LeaderboardCardRebuild;

// Accepts a rarity as a number or as a name. A number from 0 to 4 is taken directly; anything else
// is compared with the five names, ignoring case and outer spaces. "7" parses as a number but is
// out of range, matches no name and ends as Common, as does a blank text.
Rarity ParseRarity(std::string_view text) {
    if (auto v = ParseInvariantInt(text); v && *v >= 0 && *v <= 4) return static_cast<Rarity>(*v);
    for (int r = 0; r <= 4; ++r)
        if (EqualsIgnoringCase(TrimView(text), RarityName(static_cast<Rarity>(r)))) return static_cast<Rarity>(r);
    return Rarity::Common;
}

// A number's grade at or above zero: texts of big numbers count when above zero.
bool BigAboveZero(const engine::BigDouble& v) { return v > engine::BigDouble::Zero; }

// The angle about the vertical axis brought into -180..180, as a size.
float TurnedBy(float degrees) {
    // fmod keeps the sign of its input, so negative angles are lifted by 360 first. -190 becomes
    // 170 and stays 170; 270 becomes -90 and is returned as 90; 540 becomes 180.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360;
    if (a > 180) a -= 360;
    return std::fabs(a);
}

// With 3 decimals, 1.5 goes from "1.500" to "1.5", and 2 from "2.000" through "2." to "2".
std::string Fixed(double v, int decimals) {
    // "0.###": up to that many decimals, no trailing zeros.
    std::string s = fmt::format("{:.{}f}", v, decimals);
    // Zeros are stripped only behind a decimal point; without this test a call with 0 decimals
    // would cut "100" down to "1".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -0.0001 rounds to "-0.000" and is stripped to "-0", so the sign is
    // dropped here.
    if (s == "-0") s = "0";
    return s;
}

// Anchors, pivot and position are all set to the centre, leaving the size as the one thing a
// caller chooses. Whatever placement a template brought along is overwritten.
void SetCentred(engine::RectTransform* r, engine::Vector2 size) {
    r->anchorMin = r->anchorMax = {0.5f, 0.5f};
    r->pivot = {0.5f, 0.5f};
    r->anchoredPosition = {0, 0};
    r->sizeDelta = size;
}

}  // namespace

// ---- the item ----

std::shared_ptr<Item> W::CreateItemFromLeaderboardCard(const LeaderboardBossCardMetadataEntry* entry) {
    if (!entry) return nullptr;
    const LeaderboardBossCardMetadataEntry& e = *entry;
    const auto type = static_cast<CardType>(ParseEnum(kCardTypes, e.type, static_cast<int>(CardType::None)));
    const Rarity rarity = ParseRarity(e.rarity);
    // Either the type text or the separate flag makes the card an artifact. The flag wins over a
    // differing type: the item is built as CardType::Artifact below, so later switches on cardType
    // agree with isArtifactCard.
    const bool isArtifact = type == CardType::Artifact || e.isArtifactCard;
    const engine::BigDouble soul = LeaderboardMetadataCodec::ParseBigNumber(e.soulPower);
    auto item = std::make_shared<Item>(e.attack, e.attackSpeed, e.critChance, e.critDamage, e.finalDamage, rarity, soul,
                                       isArtifact ? CardType::Artifact : type, std::max(e.level, 1));
    Item& c = *item;
    // A blank name is replaced by one made from the parsed rarity, so an unreadable rarity text
    // gives the Common name here too.
    c.name = Blank(e.name) ? fmt::format("{} Soul Card", RarityName(rarity)) : std::string(TrimView(e.name));
    c.soulPower = c.baseSoulPower = soul;
    c.dropWorldClvl = e.dropWorldClvl;
    c.accuracy = e.accuracy;
    c.attackDamagePercent = e.attackDamagePercent;
    c.flatHP = LeaderboardMetadataCodec::ParseBigNumber(e.flatHP);
    c.lifeRegenFlat = LeaderboardMetadataCodec::ParseBigNumber(e.lifeRegenFlat);
    c.lifeOnHit = LeaderboardMetadataCodec::ParseBigNumber(e.lifeOnHit);
    c.maxHPPercent = e.maxHPPercent;
    c.lifeRegenPercent = e.lifeRegenPercent;
    c.thornsDamagePercent = e.thornsDamagePercent;
    c.soulPowerChance = e.soulPowerChance;
    c.spellDamageGlobal = e.spellDamageGlobal;
    c.spellDamageGlobalPrimary = e.spellDamageGlobalPrimary;
    c.spellDamageGlobalSecondary = e.spellDamageGlobalSecondary;
    // Fills whichever of the total and the primary share is absent, and the order matters. Total
    // 20 with primary 0 gives primary 20. Total 0 with primary 12 and secondary 5 gives total 17.
    // With only secondary 5, the primary stays 0 and the total becomes 5; were the two lines
    // swapped, that new total of 5 would then be copied into the primary as a bonus the entry
    // never had.
    if (c.spellDamageGlobalPrimary <= 0 && c.spellDamageGlobal > 0) c.spellDamageGlobalPrimary = c.spellDamageGlobal;
    if (c.spellDamageGlobal <= 0) c.spellDamageGlobal = c.spellDamageGlobalPrimary + c.spellDamageGlobalSecondary;
    c.abilityHaste = e.abilityHaste;
    c.spellPenetration = e.spellPenetration;
    c.singleSpellName = e.singleSpellName;
    c.singleSpellDamageValue = e.singleSpellDamageValue;
    // The list is the full record; the three single fields after it mirror its first element, or
    // are reset to false, empty and 0 when the list is empty. Keep them derived from the list so
    // that they cannot disagree with it.
    c.singleSpellExtraCharges = LeaderboardMetadataCodec::CreateSingleSpellExtraChargesFromLeaderboard(&e);
    c.singleSpellExtraCharge = !c.singleSpellExtraCharges.empty();
    c.singleSpellExtraChargeName = c.singleSpellExtraCharge ? c.singleSpellExtraCharges.front().spellName : std::string();
    c.singleSpellExtraChargeCount = c.singleSpellExtraCharge ? c.singleSpellExtraCharges.front().count : 0;
    // The unlock and upgrade flags are not stored in the entry; a name that isn't blank is what
    // sets them.
    c.isSpellUnlockCard = !Blank(e.spellUnlockName);
    c.spellUnlockName = e.spellUnlockName;
    c.isSpellUpgradeStone = !Blank(e.spellUpgradeName);
    c.spellUpgradeName = e.spellUpgradeName;
    c.isArtifactCard = isArtifact;
    if (isArtifact) {
        c.artifactEffectType = static_cast<ArtifactEffectType>(
            ParseEnum(kArtifactEffects, e.artifactEffectType, static_cast<int>(ArtifactEffectType::SoulRefillCurrentSlider)));
        // An artifact counts as a stack of at least one, and an effect value of zero or below is
        // read as 100. Both are set only for artifacts.
        c.stackCount = std::max(e.stackCount, 1);
        c.artifactEffectValue = e.artifactEffectValue > 0 ? e.artifactEffectValue : 100;
    }
    c.legendaryPrefix = static_cast<LegendaryPrefix>(ParseEnum(kPrefixes, e.legendaryPrefix, 0));
    // The parsed value is kept only if the prefix table has a name for it, so a number outside the
    // table cannot travel on as an enum value that nothing else knows.
    if (!NameOf(kPrefixes, static_cast<int>(c.legendaryPrefix))) c.legendaryPrefix = LegendaryPrefix::None;
    c.legendaryPrefixValue = e.legendaryPrefixValue;
    c.legendaryAffixes = LeaderboardMetadataCodec::CreateAppliedLegendaryAffixes(&e);
    c.mythicEffect = static_cast<EternalMythicEffect>(ParseEnum(kMythicEffects, e.mythicEffect, 0));
    if (!NameOf(kMythicEffects, static_cast<int>(c.mythicEffect))) c.mythicEffect = EternalMythicEffect::None;
    c.mythicEffectValue = e.mythicEffectValue;
    c.mythicGoldMinutes = e.mythicGoldMinutes;
    // Derived after the table check above: an effect that was reset to None must not leave the
    // card marked as a mythic one.
    c.isMythicEffectCard = c.mythicEffect != EternalMythicEffect::None;
    c.appliedMythicEffects = LeaderboardMetadataCodec::CreateAppliedMythicEffects(&e);
    // Ratings come last, when every stat is already on the item. Those stored in the entry are
    // applied first, and the fallback pass then runs on the result.
    LeaderboardMetadataCodec::ApplyStoredLeaderboardCardRatings(item.get(), &e);
    LeaderboardMetadataCodec::ApplyLeaderboardCardFallbackRatings(item.get());
    return item;
}

// A cheap look at the raw entry, without building an item. Numbers must be above zero, but big
// numbers are still texts here and count as soon as they aren't blank, so a flatHP of "0" passes
// this test and is left for HasRenderableLeaderboardCardStats to judge by value. The lists may be
// null and are tested for that before being asked whether they are empty.
bool W::HasLeaderboardCardStatSnapshot(const LeaderboardBossCardMetadataEntry* card) {
    if (!card) return false;
    const LeaderboardBossCardMetadataEntry& e = *card;
    return e.attack > 0 || e.attackSpeed > 0 || e.critChance > 0 || e.critDamage > 0 || e.finalDamage > 0 ||
           e.accuracy > 0 || e.attackDamagePercent > 0 || !Blank(e.flatHP) || !Blank(e.lifeRegenFlat) ||
           !Blank(e.lifeOnHit) || e.maxHPPercent > 0 || e.lifeRegenPercent > 0 || e.thornsDamagePercent > 0 ||
           e.soulPowerChance > 0 || e.spellDamageGlobal > 0 || e.spellDamageGlobalPrimary > 0 ||
           e.spellDamageGlobalSecondary > 0 || e.abilityHaste > 0 || e.spellPenetration > 0 ||
           e.singleSpellDamageValue > 0 || !Blank(e.singleSpellName) || e.singleSpellExtraChargeCount > 0 ||
           (e.singleSpellExtraCharges && !e.singleSpellExtraCharges->empty()) || !Blank(e.spellUnlockName) ||
           !Blank(e.spellUpgradeName) || e.isArtifactCard || EqualsIgnoringCase(e.type, "Artifact") ||
           !Blank(e.artifactEffectType) || e.artifactEffectValue > 0 || !Blank(e.legendaryPrefix) ||
           (e.legendaryAffixes && !e.legendaryAffixes->empty()) || !Blank(e.mythicEffect) ||
           (e.mythicEffects && !e.mythicEffects->empty());
}

// Judges the item by its own card type: a bow that carries nothing but flatHP has no line to show
// and answers false, while the same stat on armor answers true. Artifacts answer true at once,
// whatever their values.
bool W::HasRenderableLeaderboardCardStats(const Item* item) {
    if (!item) return false;
    const Item& c = *item;
    if (c.IsArtifact()) return true;
    bool prefix = false;
    for (const AppliedLegendaryAffix& a : c.legendaryAffixes) prefix |= a.prefix != LegendaryPrefix::None;
    // The single prefix is consulted only when the affix list is empty. A list holding nothing but
    // None entries therefore counts as no prefix, even if legendaryPrefix is set.
    if (c.legendaryAffixes.empty()) prefix = c.legendaryPrefix != LegendaryPrefix::None;
    // Lines that a card of whatever type can carry. They are worked out once and joined to each
    // case below; for a card without a known type they are the whole answer.
    const bool common = c.accuracy >= 1 || c.soulPowerChance > 0 || prefix || c.isMythicEffectCard ||
                        !c.appliedMythicEffects.empty();
    switch (c.cardType) {
        case CardType::Bow:
            return c.attack > 0 || c.attackDamagePercent > 0 || c.attackSpeed > 0 || c.critChance > 0 ||
                   c.critDamage > 0 || c.finalDamage > 0 || common;
        case CardType::Armor:
            return BigAboveZero(c.flatHP) || c.maxHPPercent > 0 || BigAboveZero(c.lifeRegenFlat) ||
                   c.lifeRegenPercent > 0 || BigAboveZero(c.lifeOnHit) || c.thornsDamagePercent > 0 || common;
        case CardType::Spell: {
            // An extra charge needs both a spell name and a positive count. The other spell lines
            // tied to a name follow the same rule: a damage value without a spell, or an unlock
            // flag without a name, doesn't count.
            bool charge = false;
            for (const SingleSpellExtraChargeEntry& x : c.singleSpellExtraCharges)
                charge |= !Blank(x.spellName) && x.count > 0;
            return (c.isSpellUnlockCard && !Blank(c.spellUnlockName)) ||
                   (c.isSpellUpgradeStone && !Blank(c.spellUpgradeName)) || c.spellDamageGlobalPrimary > 0 ||
                   c.spellDamageGlobalSecondary > 0 || c.abilityHaste > 0 || charge ||
                   (c.singleSpellDamageValue > 0 && !Blank(c.singleSpellName)) || c.spellPenetration > 0 || common;
        }
        default: return common;
    }
}

bool W::HasRenderableLeaderboardCardSnapshot(const LeaderboardBossCardMetadataEntry& card) {
    // The raw check goes first so that an entry without stats costs no item. The item built below
    // serves only this question and is dropped on return.
    if (!HasLeaderboardCardStatSnapshot(&card)) return false;
    const std::shared_ptr<Item> item = CreateItemFromLeaderboardCard(&card);
    return HasRenderableLeaderboardCardStats(item.get());
}

// ---- card views ----

engine::GameObject* W::CreateLeaderboardCardView(const std::shared_ptr<Item>& item, engine::Transform* parent,
                                                 engine::GameObject* templ, float scale) {
    if (!item || !templ || !parent) return nullptr;
    // Scales below 0.1 are raised to it, so zero or negative input still gives a card with a size.
    const float s = std::max(scale, 0.1f);
    const engine::Vector2 base{LeaderboardCardPreviewBaseWidth, LeaderboardCardPreviewBaseHeight};
    // The wrapper takes the scaled size, while the card inside keeps its base size and is shrunk
    // by its local scale. At 0.6 the wrapper is about 137.9 by 202.4, which is also what the
    // layout hint asks for, so neighbours are spaced by the size the card appears at.
    engine::GameObject* wrapper = engine::GameObject::Create(templ->name() + "RuntimeWrapper", parent);
    SetCentred(wrapper->AddComponent<engine::RectTransform>(), base * s);
    auto* hint = wrapper->AddComponent<engine::LayoutElement>();
    hint->preferredWidth = base.x * s;
    hint->preferredHeight = base.y * s;
    engine::GameObject* instance = engine::Instantiate(templ, &wrapper->transform());
    // The template may be kept inactive as a hidden model; the copy is switched on regardless.
    instance->SetActive(true);
    if (auto* rect = instance->GetComponent<engine::RectTransform>()) {
        SetCentred(rect, base);
        instance->transform().SetLocalEulerAngles({0, 0, 0});
    }
    if (Card* view = instance->GetComponent<Card>()) {
        RenderLeaderboardCardView(view, item);
        LogLeaderboardCardRenderDiagnostics(view, item.get(), templ);
    } else {
        // Without a Card there is no drawing step to turn the face forward, so at least the root's
        // rotation is cleared.
        instance->transform().SetLocalEulerAngles({0, 0, 0});
    }
    // Set after drawing. RenderLeaderboardCardView puts back the scale it found on entry, so the
    // final one has to be applied once it is done.
    instance->transform().SetLocalScale({s, s, s});
    // Taps go through the card to the click area laid over it.
    auto* group = instance->GetComponent<engine::PanelGroup>();
    if (!group) group = instance->AddComponent<engine::PanelGroup>();
    group->alpha = 1;
    group->interactable = false;
    group->blocksRaycasts = false;
    // The caller gets the card itself, not the wrapper. Its parent is the wrapper, which has to be
    // removed as well when the card is taken away, or an empty slot stays in the layout.
    return instance;
}

void W::DisableLeaderboardPreviewAnimators(Card* view) {
    if (!view) return;
    for (engine::Animator* a : view->gameObject()->GetComponentsInChildren<engine::Animator>(true)) a->SetEnabled(false);
}

// A face counts as turned away when it is more than 90 degrees round: 180 answers true, while 90
// and 270 both measure 90 and answer false. Without a stats container the card image decides
// alone; without a card image the answer is false.
bool W::ShouldUseFlipRevealForLeaderboardCardPreview(const Card* view) {
    if (!view || !view->cardImage) return false;
    const float a = TurnedBy(view->cardImage->transform().localEulerAngles().y);
    const float b = view->statsContainer ? TurnedBy(view->statsContainer->transform().localEulerAngles().y) : a;
    return a > 90 || b > 90;
}

void W::RenderLeaderboardCardView(Card* view, const std::shared_ptr<Item>& item) {
    if (!view || !item) return;
    // Remembered here and restored at the end, so that showing or revealing the card can't change
    // the size its owner gave it.
    const engine::Vector3 scale = view->transform().localScale();
    // Animators are stopped before anything is bound or turned; one still running could move the
    // card out of the pose set below.
    DisableLeaderboardPreviewAnimators(view);
    view->suppressSoulPowerDisplay = false;
    view->SetStatsFromItem(item);
    if (ShouldUseFlipRevealForLeaderboardCardPreview(view)) {
        view->RevealInstantly(false, false);
        // The reveal turns the card's root; a face built turned away is turned to the viewer too.
        for (engine::Transform* t : {view->cardImage ? &view->cardImage->transform() : nullptr,
                                     view->statsContainer ? &view->statsContainer->transform() : nullptr})
            if (t) {
                // Only the turn about the vertical axis is cleared; the x and z angles keep what
                // the template gave them.
                engine::Vector3 e = t->localEulerAngles();
                e.y = 0;
                t->SetLocalEulerAngles(e);
            }
    } else {
        view->ShowCardImmediately();
    }
    // Both steps need the bound and revealed view: back images are recognised by their current
    // sprite, and the fallbacks fill only what the binding left empty or invisible.
    HideLeaderboardCardBackFaces(view);
    ApplyLeaderboardCardVisualFallbacks(view, item.get());
    view->transform().SetLocalScale(scale);
}

void W::RefreshLeaderboardCardViews(engine::GameObject* root) {
    if (!root) return;
    // Views without an item are passed over. The call gets a shared_ptr of its own, not a
    // reference to the view's field, so the item stays alive even if binding reassigns boundItem
    // on the way.
    for (Card* view : root->GetComponentsInChildren<Card>(true))
        if (view->boundItem) RenderLeaderboardCardView(view, std::shared_ptr<Item>(view->boundItem));
}

void W::HideLeaderboardCardBackFaces(Card* view) {
    // An empty back sprite name ends the work here; compared further down, it would match and hide
    // each image that has no sprite at all.
    if (!view || view->backSprite.empty()) return;
    for (engine::Image* image : view->gameObject()->GetComponentsInChildren<engine::Image>(true)) {
        // The main card image is spared even when it currently shows the back sprite, since it
        // carries the face.
        if (image == view->cardImage.get() || image->spriteName != view->backSprite) continue;
        image->color.a = 0;
        image->SetEnabled(false);
        image->raycastTarget = false;
    }
}

void W::ApplyLeaderboardCardVisualFallbacks(Card* view, const Item* item) {
    if (!view || !item) return;
    ApplyLeaderboardCardIconFallback(view, item->cardType);
    EnsureLeaderboardSoulPowerLabel(view, item);
    // The icon is moved last first and the label after it, so if the two share a parent the label
    // ends up behind the icon in sibling order.
    if (engine::Image* icon = view->typeIconImage.get()) icon->transform().SetAsLastSibling();
    if (engine::Label* label = view->soulPowerTextTopRight.get()) label->transform().SetAsLastSibling();
}

void W::ApplyLeaderboardCardIconFallback(Card* view, CardType type) {
    engine::Image* icon = view ? view->typeIconImage.get() : nullptr;
    if (!icon) return;
    // An icon without a sprite gets the view's picture for the type. Artifacts borrow the spell
    // picture if the view has none of their own, and a type with no picture leaves the icon
    // untouched.
    if (icon->spriteName.empty()) {
        std::string picture;
        switch (type) {
            case CardType::Bow: picture = view->bowIcon; break;
            case CardType::Armor: picture = view->armorIcon; break;
            case CardType::Spell: picture = view->spellIcon; break;
            case CardType::Artifact: picture = view->artifactIcon.empty() ? view->spellIcon : view->artifactIcon; break;
            default: break;
        }
        if (picture.empty()) return;
        icon->spriteName = picture;
        icon->SetEnabled(true);
        icon->gameObject()->SetActive(true);
        return;
    }
    icon->SetEnabled(true);
    icon->gameObject()->SetActive(true);
    // An icon faded to 0.01 or less would be enabled yet unseen, so it is made opaque. A
    // deliberate half transparency such as 0.5 is kept.
    if (icon->color.a <= 0.01f) icon->color.a = 1;
}

void W::EnsureLeaderboardSoulPowerLabel(Card* view, const Item* item) {
    engine::Label* label = view ? view->soulPowerTextTopRight.get() : nullptr;
    if (!label || !item) return;
    const std::string amount = NumberFormatter::FormatCurrency(item->soulPower);
    // Rich text is turned on before the text is set, because the text may hold a sprite tag. If
    // the registry lacks the icon, a plain "SP " stands in front of the amount.
    label->richText = true;
    label->SetText(engine::SpriteRegistry::Has("SoulPowerIcon") ? "<sprite name=\"SoulPowerIcon\"> " + amount : "SP " + amount);
    if (label->color.a <= 0.01f) label->color.a = 1;
    label->SetEnabled(true);
    label->gameObject()->SetActive(true);
}

// ---- diagnostics ----

std::string W::BuildLeaderboardCardVisualStateSummary(const Card* view) {
    if (!view) return "visuals=card=null";
    std::string s;
    if (const engine::Image* image = view->cardImage.get())
        s = fmt::format("cardImage(active={}, enabled={}, sprite={})", image->gameObject()->activeInHierarchy() ? "True" : "False",
                        image->enabled() ? "True" : "False", image->spriteName.empty() ? "null" : image->spriteName);
    else
        s = "cardImage=null";
    s += ", ";
    if (const engine::RectTransform* stats = view->statsContainer.get()) {
        // Counts labels that hold text and, among them, those enabled and active in the hierarchy.
        // Five labels, one blank and one of the others disabled, give 3/4. A first number below
        // the second means that text was written but is hidden.
        int shown = 0, written = 0;
        for (const engine::Label* l : stats->gameObject()->GetComponentsInChildren<engine::Label>(true)) {
            if (Blank(l->text())) continue;
            ++written;
            if (l->enabled() && l->gameObject()->activeInHierarchy()) ++shown;
        }
        s += fmt::format("statsText={}/{}, statsRoot(active={})", shown, written,
                         stats->gameObject()->activeInHierarchy() ? "True" : "False");
    } else {
        s += "statsText=0/0";
    }
    return s;
}

std::string W::BuildLeaderboardItemStatSummary(const Item* item) {
    if (!item) return "item=null";
    const Item& c = *item;
    const size_t affixes = c.legendaryAffixes.size();
    switch (c.cardType) {
        case CardType::Bow:
            return fmt::format("atk={}, atkSpeed={}, critChance={}, critDamage={}, finalDamage={}, accuracy={}, "
                               "attackDamagePercent={}, soulChance={}, legendaryAffixes={}",
                               c.attack, c.attackSpeed, Fixed(c.critChance, 3), Fixed(c.critDamage, 3),
                               Fixed(c.finalDamage, 3), c.accuracy, Fixed(c.attackDamagePercent, 3),
                               Fixed(c.soulPowerChance, 6), affixes);
        case CardType::Armor:
            return fmt::format("flatHP={}, maxHPPercent={}, lifeRegenFlat={}, lifeRegenPercent={}, lifeOnHit={}, "
                               "thorns={}, soulChance={}, legendaryAffixes={}",
                               c.flatHP.ToString(), Fixed(c.maxHPPercent, 6), c.lifeRegenFlat.ToString(),
                               Fixed(c.lifeRegenPercent, 6), c.lifeOnHit.ToString(), Fixed(c.thornsDamagePercent, 3),
                               Fixed(c.soulPowerChance, 6), affixes);
        case CardType::Spell:
            return fmt::format("spellPrimary={}, spellSecondary={}, haste={}, pen={}, singleSpell={}:{}, charges={}, "
                               "unlock={}, upgrade={}, soulChance={}, legendaryAffixes={}",
                               Fixed(c.spellDamageGlobalPrimary, 3), Fixed(c.spellDamageGlobalSecondary, 3),
                               Fixed(c.abilityHaste, 3), Fixed(c.spellPenetration, 3), c.singleSpellName,
                               Fixed(c.singleSpellDamageValue, 3), c.singleSpellExtraCharges.size(), c.spellUnlockName,
                               c.spellUpgradeName, Fixed(c.soulPowerChance, 6), affixes);
        case CardType::Artifact:
            return fmt::format("artifact={}, value={}, stack={}",
                               c.artifactEffectType == ArtifactEffectType::SoulRefillCurrentSlider ? "SoulRefillCurrentSlider" : "None",
                               Fixed(c.artifactEffectValue, 3), c.stackCount);
        default:
            return fmt::format("type=None, soulChance={}, legendaryAffixes={}", Fixed(c.soulPowerChance, 6), affixes);
    }
}

void W::LogLeaderboardCardRenderDiagnostics(const Card* view, const Item* item, const engine::GameObject* templ) {
    if (!view || !item) return;
    // Indexed by the numeric value of CardType, so the order must follow the enum. A value outside
    // 0 to 4 is logged as "None".
    static constexpr std::array<std::string_view, 5> kTypes{"Bow", "Armor", "Spell", "None", "Artifact"};
    const int t = static_cast<int>(item->cardType);
    const std::string line = fmt::format(
        "[LB Cards] Rendered {} stat lines for {} using {}; statsContainer={}, statLinePrefab={}; {}; {}",
        view->SpawnedStatLineCount(), t >= 0 && t < 5 ? kTypes[static_cast<size_t>(t)] : std::string_view("None"),
        templ ? templ->name() : "null", view->statsContainer ? view->statsContainer->gameObject()->name() : "null",
        view->statLineUIPrefab ? view->statLineUIPrefab->name() : "null", BuildLeaderboardCardVisualStateSummary(view),
        BuildLeaderboardItemStatSummary(item));
    // A card without a single stat line is logged as a warning, with the same text, so it stands
    // out from the normal ones.
    if (view->SpawnedStatLineCount() < 1) engine::Log::Warning(line);
    else engine::Log::Info(line);
}

// ---- catalogue lookups ----

std::string W::ResolveLeaderboardSpellNameByIndex(int spellIndex) {
    // The manager is checked for existence and for being alive on each call and isn't kept, so a
    // lookup before it starts or after it ends gives an empty text.
    SpellManager* spells = SpellManager::Instance;
    if (!spells || !spells->IsAlive()) return {};
    const SpellRef spell = spells->SpellAtCatalogIndex(spellIndex);
    return spell ? spell->spellName : std::string();
}

std::string W::ResolveLeaderboardSpellRarity(std::string_view spellName) {
    SpellManager* spells = SpellManager::Instance;
    if (!spells || !spells->IsAlive() || Blank(spellName)) return {};
    auto spell = spells->GetSpellByName(spellName);
    return spell ? std::string(SpellRarityName(spell->rarity)) : std::string();
}

std::shared_ptr<PetDefinition> W::ResolveLeaderboardPetDefinition(std::string_view petName) {
    PetManager* pets = PetManager::Instance;
    if (!pets || !pets->IsAlive() || Blank(petName)) return nullptr;
    // The name is trimmed for the lookup, so outer spaces in a board entry don't hide a known pet.
    return pets->GetPetDefinitionByName(TrimView(petName));
}

std::string W::ResolveLeaderboardPetRarity(std::string_view petName) {
    static constexpr std::array<std::string_view, 6> kNames{"Common", "Uncommon", "Rare", "Epic", "Legendary", "Mythic"};
    const auto pet = ResolveLeaderboardPetDefinition(petName);
    if (!pet) return {};
    const int r = static_cast<int>(pet->rarity);
    // The name table follows the numeric order of the pet rarity; a value beyond its six names
    // gives an empty text, the same answer as an unknown pet.
    return r >= 0 && r < 6 ? std::string(kNames[static_cast<size_t>(r)]) : std::string();
}
