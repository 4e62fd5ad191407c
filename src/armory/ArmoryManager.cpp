/*
 * Turns the selection, the two collections and the equipped items into what the armory shows.
 * UpdateArmoryPanel stores the selected item and draws its card; equipping goes through
 * PlayerStats, then refills the list and redraws the card. Level changes in either collection run
 * through RefreshTotals into the labels and the shared archer and castle stats. Scrolling is
 * deferred: tab switches, list rebuilds and openings go to RequestTabScroll, whose routine waits
 * for the layout before it moves the list. ListenToCollections needs both manager references set
 * before it is called.
 */
#include "armory/ArmoryManager.h"

#include <algorithm>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/TooltipSystem.h"
#include "armory/ArmorManager.h"
#include "armory/BowManager.h"
#include "armory/ItemButton.h"
#include "armory/PlayerStats.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiLayout.h"
#include "fmt/format.h"
#include "state/ArcherStats.h"
#include "state/CastleStats.h"

namespace {

constexpr engine::Color kGain{0, 1, 0, 1};
constexpr engine::Color kLoss{1, 0, 0, 1};

// Gives level 0 when the manager, the item or its record is missing. The optional flag tells a
// missing record from one that exists, which the level alone can't do.
template <class Manager, class Item>
int OwnedLevel(const Manager* manager, const Item* item, bool* owned) {
    const auto* r = manager && item ? manager->FindRecord(item) : nullptr;
    if (owned) *owned = r != nullptr;
    return r ? r->level : 0;
}

// (1 + 0.1 (n - 1)) x bonus, with the level taken as at least 1.
float SelectedValue(int level, int bonus) {
    // A bonus of 50 at level 3 gives 1.2 x 50 = 60. An item without a record comes in as level 0
    // and gives its plain bonus of 50, so its card previews level 1.
    return (1.0f + 0.1f * static_cast<float>(std::max(0, level - 1))) * static_cast<float>(bonus);
}

// Starts at the content node itself and climbs to the nearest scroll view, or gives null when no
// ancestor has one.
engine::ScrollView* ScrollAbove(engine::Transform* content) {
    for (engine::Transform* t = content; t; t = t->parent())
        if (auto* view = t->gameObject()->GetComponent<engine::ScrollView>()) return view;
    return nullptr;
}

// Corners 0 and 1 are the two ends of one vertical edge, so the mean of their y is the box's
// vertical centre.
float CanvasCentreY(const engine::RectTransform* rect) {
    engine::Vector3 c[4];
    rect->GetWorldCorners(c);
    return (c[0].y + c[1].y) * 0.5f;
}

// The absolute value keeps the height positive whichever of the two corners lies higher.
float CanvasHeight(const engine::RectTransform* rect) {
    engine::Vector3 c[4];
    rect->GetWorldCorners(c);
    return std::fabs(c[1].y - c[0].y);
}

}  // namespace

// --- detail cards ----------------------------------------------------------------------

void ArmoryManager::DrawCard(Card& card, const std::string& name, const std::string& icon, engine::Color color,
                             int ownedLevel, float selected, float equipped, const char* stat, bool canEquip) {
    // Each widget is checked on its own, so a card wired without some of them still fills the
    // others.
    if (card.panel) card.panel->SetActive(true);
    if (card.icon && !icon.empty()) card.icon->spriteName = icon;
    if (card.name) {
        card.name->SetText(name);
        // The colour is a by-value copy, so forcing it opaque leaves the catalogue's rarity colour
        // as it was.
        color.a = 1;
        card.name->color = color;
    }
    if (card.bonus) card.bonus->SetText(fmt::format("{}: +{:.1f}%", stat, selected));
    // The comparison needs all three delta widgets; if one is missing, none of them is touched.
    if (card.deltaImage && card.deltaRect && card.deltaValue) {
        const float d = selected - equipped;
        // Both values come from float arithmetic, so differences under 0.001 count as equal: no
        // arrow and a white +0.0%.
        if (std::fabs(d) < 0.001f) {
            card.deltaImage->gameObject()->SetActive(false);
            card.deltaValue->SetText("+0.0%");
            card.deltaValue->color = engine::Color::White();
        } else {
            card.deltaImage->gameObject()->SetActive(true);
            const bool up = d > 0;
            // One arrow image serves both directions: upright for a gain, turned half round for a
            // loss.
            card.deltaRect->transform().SetLocalRotationZ(up ? 0.0f : 180.0f);
            card.deltaImage->color = up ? kGain : kLoss;
            card.deltaValue->color = up ? kGain : kLoss;
            // Only a gain needs its sign written out, as a negative number brings its own: 60
            // against 40 reads +20.0%, 40 against 52.5 reads -12.5%.
            card.deltaValue->SetText(up ? fmt::format("+{:.1f}%", d) : fmt::format("{:.1f}%", d));
        }
    }
    // An item that isn't owned shows Lvl 1, matching the level its bonus is worked out for.
    if (card.level) card.level->SetText(fmt::format("Lvl {}", std::max(1, ownedLevel)));
    if (card.equipButton) card.equipButton->interactable = canEquip;
}

// Selecting a bow drops the selected armour and hides its card, so one card at most is up. A null
// bow clears the selection and hides both cards.
void ArmoryManager::UpdateArmoryPanel(std::shared_ptr<const Bow> bow, int) {
    selectedBow = std::move(bow);
    selectedArmor = nullptr;
    if (armorCard.panel) armorCard.panel->SetActive(false);
    if (!selectedBow) {
        if (bowCard.panel) bowCard.panel->SetActive(false);
        return;
    }
    const int n = OwnedLevel(bowManager.get(), selectedBow.get(), nullptr);
    const float s = SelectedValue(n, selectedBow->damageBonusPercentage);
    // Stays 0 when nothing is equipped or the equipped bow has no record; the whole selected bonus
    // then shows as a gain.
    float e = 0;
    if (playerStats && playerStats->equippedBow) {
        bool owned = false;
        const int m = OwnedLevel(bowManager.get(), playerStats->equippedBow.get(), &owned);
        if (owned) e = (1.0f + 0.1f * static_cast<float>(m - 1)) * static_cast<float>(playerStats->equippedBow->damageBonusPercentage);
    }
    DrawCard(bowCard, selectedBow->bowName, selectedBow->icon, selectedBow->rarityColor, n, s, e, "DMG",
             CanEquipSelectedBow());
}

// Mirror of the bow version: it drops the selected bow, and a null armour leaves both cards
// hidden.
void ArmoryManager::UpdateArmoryPanel(std::shared_ptr<const Armor> armor, int) {
    selectedArmor = std::move(armor);
    selectedBow = nullptr;
    if (bowCard.panel) bowCard.panel->SetActive(false);
    if (!selectedArmor) {
        if (armorCard.panel) armorCard.panel->SetActive(false);
        return;
    }
    const int n = OwnedLevel(armorManager.get(), selectedArmor.get(), nullptr);
    const float s = SelectedValue(n, selectedArmor->hpBonus);
    float e = 0;
    if (playerStats && playerStats->equippedArmor) {
        bool owned = false;
        const int m = OwnedLevel(armorManager.get(), playerStats->equippedArmor.get(), &owned);
        if (owned) e = (1.0f + 0.1f * static_cast<float>(m - 1)) * static_cast<float>(playerStats->equippedArmor->hpBonus);
    }
    DrawCard(armorCard, selectedArmor->armorName, selectedArmor->icon, selectedArmor->rarityColor, n, s, e, "HP",
             CanEquipSelectedArmor());
}

// True only for an owned bow of at least level 1 that isn't already equipped. Bows are compared by
// object identity, so two entries with equal values still count as different.
bool ArmoryManager::CanEquipSelectedBow() const {
    if (!playerStats || !bowManager || !selectedBow) return false;
    const BowInstance* r = bowManager->FindRecord(selectedBow.get());
    return r && r->level > 0 && playerStats->equippedBow != selectedBow;
}

// Follows the same rule as for bows, against the armour records and the equipped armour.
bool ArmoryManager::CanEquipSelectedArmor() const {
    if (!playerStats || !armorManager || !selectedArmor) return false;
    const ArmorInstance* r = armorManager->FindRecord(selectedArmor.get());
    return r && r->level > 0 && playerStats->equippedArmor != selectedArmor;
}

// Checks again rather than relying on the button's state, so it can be called from anywhere.
// Returns false and changes nothing when the bow can't be equipped.
bool ArmoryManager::TryEquipSelectedBow() {
    if (!CanEquipSelectedBow()) return false;
    // Equipping comes first because the card redrawn below compares against the equipped bow: its
    // delta drops to zero and its equip button goes off.
    playerStats->EquipBow(selectedBow);
    bowManager->PopulateBowList();
    RefreshArmoryUI();
    playerStats->UpdateEquippedBowUI();
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayUpgradeEquipSound();
    return true;
}

// Runs the same steps as for a bow, in the same order, on the armour collection.
bool ArmoryManager::TryEquipSelectedArmor() {
    if (!CanEquipSelectedArmor()) return false;
    playerStats->EquipArmor(selectedArmor);
    armorManager->PopulateArmorList();
    RefreshArmoryUI();
    playerStats->UpdateEquippedArmorUI();
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayUpgradeEquipSound();
    return true;
}

// Redraws the card of the current selection after levels or equipment changed. With nothing
// selected it does nothing, so hidden cards stay hidden.
void ArmoryManager::RefreshArmoryUI() {
    if (selectedBow && bowManager)
        UpdateArmoryPanel(selectedBow, 0);
    else if (selectedArmor && armorManager)
        UpdateArmoryPanel(selectedArmor, 0);
}

// --- totals, tooltip, pings --------------------------------------------------------------

void ArmoryManager::RefreshTotals() {
    // Each half needs both its label and its manager; without them the shared stat below it isn't
    // written either.
    if (totalBowBonusText && bowManager) {
        const int t = bowManager->GetTotalBowLevels();
        totalBowBonusText->SetText(fmt::format("Total Final Damage from All Levels:  {:.1f}%", 0.01f * static_cast<float>(t) * 100.0f));
        // Each bow level adds one percentage point: 25 levels in all read as 25.0% and set the
        // multiplier to 1.25.
        ArcherStats::SetGlobalBowFinalDamageMult(1.0f + 0.01f * static_cast<float>(t));
    }
    if (totalArmorText && armorManager) {
        // Each armour level counts for 10 points, so 7 levels give 70. ShowArmorTooltip uses the
        // same factor, and the two must change together.
        const int a = 10 * armorManager->GetTotalArmorLevels();
        totalArmorText->SetText(fmt::format("Total Armor Bonus from All Levels: {}", a));
        CastleStats::SetArmorFromLevels(a);
    }
}

void ArmoryManager::ShowArmorTooltip() {
    TooltipSystem* tooltip = TooltipSystem::Instance;
    if (!tooltip || !armorManager) return;
    // The reduction comes back as a fraction: 0.25 is shown as 25.0%.
    const float reduction = CastleStats::CalculateDamageReduction(10 * armorManager->GetTotalArmorLevels());
    // The box is anchored to the totals button, or to this object's own node when no button is
    // wired.
    tooltip->Show(fmt::format("Damage Reduction: {:.1f}%", 100.0f * reduction),
                  totalArmorButton ? &totalArmorButton->transform() : &transform());
}

// Stores the flags before refreshing the shared ping, which is worked out from the bow and armour
// flags together. The bow ping lights for either reason, the upgrade effect only for an upgradable
// bow.
void ArmoryManager::SetArmoryPing(bool betterBow, bool upgradableBow) {
    hasBetterBow = betterBow;
    hasUpgradableBow = upgradableBow;
    if (bowPingFx) bowPingFx->SetActive(betterBow || upgradableBow);
    if (bowUpgradeFx) bowUpgradeFx->SetActive(upgradableBow);
    UpdateGlobalPing();
}

// Does the same for the cape tab and leaves the bow flags alone, so clearing the armour pings
// can't put out a ping the bows still need.
void ArmoryManager::SetArmorPing(bool betterArmor, bool upgradableArmor) {
    hasBetterArmor = betterArmor;
    hasUpgradableArmor = upgradableArmor;
    if (armorPingFx) armorPingFx->SetActive(betterArmor || upgradableArmor);
    if (armorUpgradeFx) armorUpgradeFx->SetActive(upgradableArmor);
    UpdateGlobalPing();
}

// The armory's own ping stays lit while one of the four flags is set. The upgrade-all buttons
// depend only on their own collection's upgradable flag.
void ArmoryManager::UpdateGlobalPing() {
    if (armoryPingFx) armoryPingFx->SetActive(hasBetterBow || hasUpgradableBow || hasBetterArmor || hasUpgradableArmor);
    if (bowUpgradeAllButton) bowUpgradeAllButton->interactable = hasUpgradableBow;
    if (armorUpgradeAllButton) armorUpgradeAllButton->interactable = hasUpgradableArmor;
}

// --- tabs -------------------------------------------------------------------------------

void ArmoryManager::FadeGroup(engine::PanelGroup* group, float to) {
    // Ends a fade still running on this group, so that quick tab changes don't leave two tweens
    // pulling its alpha in opposite directions.
    engine::Tween::Kill(group);
    // A group fading out stops taking input at once, while one fading in takes it only when the
    // fade is done. During a switch neither list reacts to taps.
    if (to <= 0) {
        group->interactable = false;
        group->blocksRaycasts = false;
    }
    // The group may be destroyed before the fade ends, so the callback holds a Ref and checks it
    // instead of keeping the raw pointer.
    engine::Ref<engine::PanelGroup> ref(group);
    engine::Tweens::Fade(*group, to, tabFadeDuration).OnComplete([ref, to] {
        if (engine::PanelGroup* g = ref.get()) {
            g->interactable = to > 0;
            g->blocksRaycasts = to > 0;
        }
    });
}

// The label search also covers inactive children, so a hidden caption already has the right colour
// when it appears.
void ArmoryManager::UpdateToggleButtonColors(engine::Button* button, bool isActive) {
    if (!button) return;
    if (auto* image = button->gameObject()->GetComponent<engine::Image>())
        image->color = isActive ? activeBackgroundColor : inactiveBackgroundColor;
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Label>(true))
        label->color = isActive ? activeTextColor : inactiveTextColor;
    for (const auto& image : additionalImagesForToggleButtons)
        if (image) image->color = isActive ? activeAdditionalImageColor : inactiveAdditionalImageColor;
}

// Sets the tab state before asking for a scroll, because the scroll routine gives up when the
// current tab isn't the one it was started for.
void ArmoryManager::ShowBowsUI() {
    currentTab = ArmoryTab::Bow;
    tabsVisible = true;
    if (bowUIGroup && armorUIGroup) {
        FadeGroup(bowUIGroup.get(), 1);
        FadeGroup(armorUIGroup.get(), 0);
        UpdateToggleButtonColors(showBowsButton.get(), true);
        UpdateToggleButtonColors(showArmorsButton.get(), false);
        if (bowButtonImage) bowButtonImage->color = activeBackgroundColor;
        if (capeButtonImage) capeButtonImage->color = inactiveBackgroundColor;
    }
    // The first showing in an opening centres the selected or equipped bow; later switches back
    // return to where the player left the list.
    RequestTabScroll(ArmoryTab::Bow,
                     bowNeedsInitialSessionFocus ? TabScrollMode::FocusSelection : TabScrollMode::RestoreLastPosition);
}

// Mirror of ShowBowsUI, with the cape tab's own focus flag and stored position.
void ArmoryManager::ShowArmorsUI() {
    currentTab = ArmoryTab::Armor;
    tabsVisible = true;
    if (bowUIGroup && armorUIGroup) {
        FadeGroup(armorUIGroup.get(), 1);
        FadeGroup(bowUIGroup.get(), 0);
        UpdateToggleButtonColors(showBowsButton.get(), false);
        UpdateToggleButtonColors(showArmorsButton.get(), true);
        if (bowButtonImage) bowButtonImage->color = inactiveBackgroundColor;
        if (capeButtonImage) capeButtonImage->color = activeBackgroundColor;
    }
    RequestTabScroll(ArmoryTab::Armor,
                     armorNeedsInitialSessionFocus ? TabScrollMode::FocusSelection : TabScrollMode::RestoreLastPosition);
}

// Fades out both tabs but keeps currentTab. While tabsVisible is false, list rebuilds and
// RequestScrollForActiveTab start no scrolling.
void ArmoryManager::ShowAdditionalPanelUI() {
    tabsVisible = false;
    if (bowUIGroup && armorUIGroup) {
        FadeGroup(bowUIGroup.get(), 0);
        FadeGroup(armorUIGroup.get(), 0);
    }
    UpdateToggleButtonColors(showBowsButton.get(), false);
    UpdateToggleButtonColors(showArmorsButton.get(), false);
    if (bowButtonImage) bowButtonImage->color = activeBackgroundColor;
    if (capeButtonImage) capeButtonImage->color = activeBackgroundColor;
}

// --- scroll memory and focus -------------------------------------------------------------

int ArmoryManager::ResolveArmoryIndex() {
    ButtonHighlightManager* bar = buttonHighlightManager.get();
    if (!bar) return -1;
    const auto& groups = bar->mainPanelCanvasGroups;
    auto exists = [&](int i) { return i >= 0 && i < static_cast<int>(groups.size()) && groups[static_cast<size_t>(i)]; };
    // A known index is reused as long as its panel still exists, so the search below doesn't run
    // on each call from Update.
    if (exists(armoryMainPanelIndex)) return armoryMainPanelIndex;
    for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
        if (!groups[static_cast<size_t>(i)]) continue;
        engine::Transform* root = &groups[static_cast<size_t>(i)]->transform();
        for (engine::PanelGroup* content : {bowUIGroup.get(), armorUIGroup.get()}) {
            if (!content) continue;
            // Climbs from each tab's content towards the root; the main panel met on the way is
            // the one that contains the armory.
            for (engine::Transform* t = &content->transform(); t; t = t->parent())
                if (t == root) return armoryMainPanelIndex = i;
        }
    }
    // Index 2 is the fallback when neither tab group lies under a listed panel, provided that
    // entry exists.
    if (groups.size() >= 3 && groups[2]) return armoryMainPanelIndex = 2;
    return -1;
}

bool ArmoryManager::IsArmoryOpen() {
    const int index = ResolveArmoryIndex();
    return index >= 0 && buttonHighlightManager && buttonHighlightManager->IsMainPanelOpen(index);
}

// Called at start and after each list rebuild, since the list's content decides which scroll view
// applies.
void ArmoryManager::ResolveScrollViews() {
    bowScrollRect = bowManager && bowManager->listContent ? ScrollAbove(&bowManager->listContent->transform()) : nullptr;
    armorScrollRect = armorManager && armorManager->listContent ? ScrollAbove(&armorManager->listContent->transform()) : nullptr;
    // Subscribes only when the view has changed, so repeated rebuilds don't renew the listener for
    // the same view.
    if (bowScrollRect.get() != bowScrollListened_) {
        bowScrollListened_ = bowScrollRect.get();
        bowScrollSub_ = bowScrollListened_ ? bowScrollListened_->onValueChanged.Subscribe([this](engine::Vector2 v) {
            // Remembers where the player scrolls to, but ignores moves made by ApplyScroll, which
            // stores its own value.
            if (!suppressBowScrollTracking_) bowScrollPosition = v.y;
        })
                                           : engine::Subscription{};
    }
    if (armorScrollRect.get() != armorScrollListened_) {
        armorScrollListened_ = armorScrollRect.get();
        armorScrollSub_ = armorScrollListened_ ? armorScrollListened_->onValueChanged.Subscribe([this](engine::Vector2 v) {
            if (!suppressArmorScrollTracking_) armorScrollPosition = v.y;
        })
                                               : engine::Subscription{};
    }
}

bool ArmoryManager::NeedsInitialSessionFocus(ArmoryTab tab) const {
    return tab == ArmoryTab::Bow ? bowNeedsInitialSessionFocus : armorNeedsInitialSessionFocus;
}

// Clamps to 0..1 before storing, so 1.2 is kept as 1, the top of the list.
void ArmoryManager::SetStoredScrollPosition(ArmoryTab tab, float normalizedPosition) {
    (tab == ArmoryTab::Bow ? bowScrollPosition : armorScrollPosition) = std::clamp(normalizedPosition, 0.0f, 1.0f);
}

// Does nothing while the additional panel covers the tabs; otherwise it picks focus or restore by
// the active tab's flag.
void ArmoryManager::RequestScrollForActiveTab() {
    if (!tabsVisible) return;
    RequestTabScroll(currentTab, NeedsInitialSessionFocus(currentTab) ? TabScrollMode::FocusSelection
                                                                       : TabScrollMode::RestoreLastPosition);
}

// A request while the armory is closed is dropped without touching the focus flags, and Update
// makes a new one on opening. Each tab has its own handle, so a newer request replaces only the
// pending one of the same tab.
void ArmoryManager::RequestTabScroll(ArmoryTab tab, TabScrollMode mode) {
    if (!IsArmoryOpen()) return;
    engine::RoutineHandle& pending = tab == ArmoryTab::Bow ? bowScrollRoutine_ : armorScrollRoutine_;
    StopRoutine(pending);
    pending = StartRoutine(TabScrollRoutine(tab, mode));
}

engine::Routine ArmoryManager::TabScrollRoutine(ArmoryTab tab, TabScrollMode mode) {
    // Waits until the end of the next frame, so that tiles just created and panels just opened
    // have taken their place before they are measured.
    co_await engine::NextFrame{};
    co_await engine::WaitForEndOfFrame{};
    engine::ScrollView* view = tab == ArmoryTab::Bow ? bowScrollRect.get() : armorScrollRect.get();
    // The player may have closed the armory or changed tabs during the wait, so everything is
    // checked again. Leaving here keeps the focus flag set for a later request.
    if (!IsArmoryOpen() || !tabsVisible || currentTab != tab || !view || !view->content()) co_return;
    // Content height and tile positions are read right below, so the layout has to be current at
    // this point.
    engine::UiLayout::ForceRebuildLayoutImmediate(view->content());
    engine::RectTransform* viewport = view->viewport() ? view->viewport() : engine::RectTransform::Of(view->gameObject());
    if (mode == TabScrollMode::FocusSelection) {
        // The list goes to its top when there is no preferred tile.
        float position = 1;
        if (engine::RectTransform* tile = PreferredTile(tab); tile && viewport) {
            const float pixels = CanvasHeight(viewport);
            // Converts distances between world corners into the viewport's own units: a viewport
            // 800 high whose corners lie 400 apart gives a scale of 2.
            const float scale = pixels > 0 ? viewport->rect().height / pixels : 1;
            const float distance = (CanvasCentreY(viewport) - CanvasCentreY(tile)) * scale;
            // How far the content can travel; zero or less means the whole list fits, and the
            // position then stays as it is.
            const float scrollable = view->content()->rect().height - viewport->rect().height;
            const float d = scrollable <= 0.001f ? 0 : distance;
            // Position 1 is the top and 0 the bottom, so a tile below the centre lowers it. With
            // content 1000 and viewport 400 high, a tile 150 below the centre moves 1 to 1 - 150 /
            // 600 = 0.75. Tiles near either end are clamped and can't be fully centred.
            position = std::clamp(view->normalizedPosition().y - (scrollable <= 0.001f ? 0 : d / scrollable), 0.0f, 1.0f);
        }
        // The flag goes off only after the scroll was applied, so a routine that ended early
        // doesn't use up the focus of this opening.
        ApplyScroll(tab, position);
        (tab == ArmoryTab::Bow ? bowNeedsInitialSessionFocus : armorNeedsInitialSessionFocus) = false;
    } else {
        ApplyScroll(tab, tab == ArmoryTab::Bow ? bowScrollPosition : armorScrollPosition);
    }
}

void ArmoryManager::ApplyScroll(ArmoryTab tab, float position) {
    engine::ScrollView* view = tab == ArmoryTab::Bow ? bowScrollRect.get() : armorScrollRect.get();
    if (!view) return;
    bool& suppress = tab == ArmoryTab::Bow ? suppressBowScrollTracking_ : suppressArmorScrollTracking_;
    // Setting the position can fire the view's change event; the flag keeps that listener from
    // writing the stored value, which is set explicitly below.
    suppress = true;
    // Stops leftover momentum from a swipe, which would carry the list away from the new position.
    view->StopMovement();
    position = std::clamp(position, 0.0f, 1.0f);
    view->SetVerticalNormalizedPosition(position);
    SetStoredScrollPosition(tab, position);
    suppress = false;
}

// Prefers the selected item over the equipped one, and gives null when there is neither or the
// list has no tile for it.
engine::RectTransform* ArmoryManager::PreferredTile(ArmoryTab tab) const {
    if (tab == ArmoryTab::Bow) {
        std::shared_ptr<const Bow> want = selectedBow ? selectedBow : playerStats ? playerStats->equippedBow : nullptr;
        if (!want || !bowManager) return nullptr;
        for (const auto& b : bowManager->Buttons())
            if (b && b->item == want) return engine::RectTransform::Of(b->gameObject());
        return nullptr;
    }
    std::shared_ptr<const Armor> want = selectedArmor ? selectedArmor : playerStats ? playerStats->equippedArmor : nullptr;
    if (!want || !armorManager) return nullptr;
    for (const auto& b : armorManager->Buttons())
        if (b && b->item == want) return engine::RectTransform::Of(b->gameObject());
    return nullptr;
}

// A rebuild can replace the tiles and the view, so the view is looked up first and the scroll is
// requested afterwards. A hidden bow list isn't scrolled; its next showing does that.
void ArmoryManager::HandleBowListRebuilt() {
    ResolveScrollViews();
    if (IsArmoryOpen() && tabsVisible && currentTab == ArmoryTab::Bow)
        RequestTabScroll(ArmoryTab::Bow,
                         bowNeedsInitialSessionFocus ? TabScrollMode::FocusSelection : TabScrollMode::RestoreLastPosition);
}

// Does the same for the cape list, and scrolls only while the cape tab is the visible one.
void ArmoryManager::HandleArmorListRebuilt() {
    ResolveScrollViews();
    if (IsArmoryOpen() && tabsVisible && currentTab == ArmoryTab::Armor)
        RequestTabScroll(ArmoryTab::Armor, armorNeedsInitialSessionFocus ? TabScrollMode::FocusSelection
                                                                          : TabScrollMode::RestoreLastPosition);
}

// --- lifecycle --------------------------------------------------------------------------

void ArmoryManager::ListenToCollections() {
    // Either collection's change refreshes both totals. The callbacks capture this object, so
    // OnDestroy must drop them.
    if (bowManager) bowLevelsSub_ = bowManager->LevelsChanged.Subscribe([this] { RefreshTotals(); });
    if (armorManager) armorLevelsSub_ = armorManager->LevelsChanged.Subscribe([this] { RefreshTotals(); });
}

void ArmoryManager::Awake() { ClaimInstance(); }

void ArmoryManager::Start() {
    // A second instance that failed to claim the singleton wires no buttons and leaves the totals
    // alone.
    if (Instance != this) return;
    if (bowCard.panel) bowCard.panel->SetActive(false);
    if (armorCard.panel) armorCard.panel->SetActive(false);
    if (!buttonHighlightManager) buttonHighlightManager = ButtonHighlightManager::Instance;
    ResolveArmoryIndex();
    ResolveScrollViews();
    // Takes over the positions the lists start with, so a restore before the first swipe doesn't
    // move them.
    if (bowScrollRect) bowScrollPosition = bowScrollRect->normalizedPosition().y;
    if (armorScrollRect) armorScrollPosition = armorScrollRect->normalizedPosition().y;
    // An armory already open now isn't taken for a fresh opening by Update; the focus flags start
    // out true, so ShowBowsUI below still asks for the focus.
    wasArmoryMainPanelOpen = IsArmoryOpen();
    auto toggle = [] {
        if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayToggleSound();
    };
    if (bowCard.equipButton) buttonSubs_.push_back(bowCard.equipButton->onClick.Subscribe([this] { OnEquipBowButtonClicked(); }));
    if (armorCard.equipButton)
        buttonSubs_.push_back(armorCard.equipButton->onClick.Subscribe([this] { OnEquipArmorButtonClicked(); }));
    if (showBowsButton) buttonSubs_.push_back(showBowsButton->onClick.Subscribe([this, toggle] {
        // The sound belongs to the tap and not to ShowBowsUI, so the direct call at the end of
        // Start is silent.
        toggle();
        ShowBowsUI();
    }));
    if (showArmorsButton) buttonSubs_.push_back(showArmorsButton->onClick.Subscribe([this, toggle] {
        toggle();
        ShowArmorsUI();
    }));
    if (totalArmorButton) buttonSubs_.push_back(totalArmorButton->onClick.Subscribe([this] { ShowArmorTooltip(); }));
    ShowBowsUI();
    UpdateGlobalPing();
    RefreshTotals();
}

void ArmoryManager::Update() {
    const bool open = IsArmoryOpen();
    // Acts only in the frame where the panel goes from closed to open. Both tabs get their focus
    // back, but only the visible one scrolls now; the other does so when it is first shown.
    if (open && !wasArmoryMainPanelOpen) {
        bowNeedsInitialSessionFocus = armorNeedsInitialSessionFocus = true;
        if (tabsVisible) RequestTabScroll(currentTab, TabScrollMode::FocusSelection);
    }
    wasArmoryMainPanelOpen = open;
}

void ArmoryManager::OnDestroy() {
    // The listeners capture this object, so they have to go before it does; the singleton is
    // released last.
    bowLevelsSub_.Reset();
    armorLevelsSub_.Reset();
    bowScrollSub_.Reset();
    armorScrollSub_.Reset();
    buttonSubs_.clear();
    ReleaseInstance();
}
