/*
 * Declares the armory's widgets, its selection and the scroll state of both tabs. The widget and
 * manager references are public and get wired from outside, while the card drawing, fading and
 * scroll steps are private. Most state comes in pairs, one for bows and one for armour, and the
 * tab enum picks the side in the scroll methods. Start expects the references to be set already,
 * because it subscribes only to the buttons it finds.
 */
#pragma once
// The armory screen of the bottom bar: a bow tab and a cape tab, each with its
// collection's list, a detail card of the selected item (bonus, level, gain or loss
// against the equipped one) and an equip button; the collection totals, the armour
// tooltip with its damage reduction, the pings for better and upgradable items, and
// each list's remembered scroll position (the selected or equipped item is centred once
// per opening).
#include <memory>
#include <string>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "armory/Armor.h"
#include "armory/Bow.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class PanelGroup;
class RectTransform;
class ScrollView;
}  // namespace engine

class ArmorManager;
class BowManager;
class ButtonHighlightManager;
class PlayerStats;

class ArmoryManager : public SingletonBehaviour<ArmoryManager> {
public:
    enum class ArmoryTab { Bow = 0, Armor = 1 };
    // Restoring goes back to the stored position; focusing centres the preferred item and then
    // clears that tab's focus flag.
    enum class TabScrollMode { RestoreLastPosition = 0, FocusSelection = 1 };

    // One tab's detail card.
    struct Card {
        engine::Ref<engine::GameObject> panel;
        engine::Ref<engine::Image> icon;
        engine::Ref<engine::Label> name, bonus, level;
        engine::Ref<engine::Button> equipButton;
        engine::Ref<engine::Image> deltaImage;
        // Turned by 0 degrees for a gain and 180 for a loss.
        engine::Ref<engine::RectTransform> deltaRect;
        engine::Ref<engine::Label> deltaValue;
    };

    Card bowCard, armorCard;
    engine::Ref<engine::PanelGroup> bowUIGroup, armorUIGroup;
    engine::Ref<engine::Button> showBowsButton, showArmorsButton;
    engine::Color activeBackgroundColor{0.8784314f, 0.8784314f, 0.8784314f, 1};
    engine::Color inactiveBackgroundColor{0.2f, 0.2f, 0.2f, 1};
    engine::Color activeTextColor{0, 0, 0, 1};
    engine::Color inactiveTextColor{0.5f, 0.5f, 0.5f, 1};
    std::vector<engine::Ref<engine::Image>> additionalImagesForToggleButtons;
    engine::Color activeAdditionalImageColor{0.8784314f, 0.8784314f, 0.8784314f, 1};
    engine::Color inactiveAdditionalImageColor{0.5f, 0.5f, 0.5f, 1};
    engine::Ref<engine::Image> bowButtonImage, capeButtonImage;
    engine::Ref<PlayerStats> playerStats;
    engine::Ref<BowManager> bowManager;
    engine::Ref<ArmorManager> armorManager;
    engine::Ref<engine::Button> bowUpgradeAllButton, armorUpgradeAllButton;
    engine::Ref<engine::GameObject> armoryPingFx, bowPingFx, armorPingFx, bowUpgradeFx, armorUpgradeFx;
    // The last flags each ping setter received, kept so that a call for one collection can work
    // out the shared ping without asking the other.
    bool hasBetterBow = false, hasUpgradableBow = false, hasBetterArmor = false, hasUpgradableArmor = false;
    // UpdateArmoryPanel keeps at most one of the two selections set; RefreshArmoryUI and the equip
    // checks build on that.
    std::shared_ptr<const Bow> selectedBow;
    std::shared_ptr<const Armor> selectedArmor;
    engine::Ref<ButtonHighlightManager> buttonHighlightManager;
    // -1 until ResolveArmoryIndex finds the panel; it then serves as a cache.
    int armoryMainPanelIndex = -1;
    // Last frame's state, which Update compares to notice an opening.
    bool wasArmoryMainPanelOpen = false;
    engine::Ref<engine::ScrollView> bowScrollRect, armorScrollRect;
    // Normalized: 1 is the top of the list, 0 the bottom.
    float bowScrollPosition = 1, armorScrollPosition = 1;
    // Set for both tabs on each opening and cleared one by one once the tab has been focused.
    bool bowNeedsInitialSessionFocus = true, armorNeedsInitialSessionFocus = true;
    ArmoryTab currentTab = ArmoryTab::Bow;
    // False while the additional panel is shown; currentTab then still names the last tab.
    bool tabsVisible = true;
    engine::Ref<engine::Button> totalArmorButton;
    engine::Ref<engine::Label> totalBowBonusText, totalArmorText;
    float tabFadeDuration = 0.3f;

    void UpdateArmoryPanel(std::shared_ptr<const Bow> bow, int bowProgress);
    void UpdateArmoryPanel(std::shared_ptr<const Armor> armor, int armorProgress);
    bool TryEquipSelectedBow();
    bool TryEquipSelectedArmor();
    bool CanEquipSelectedBow() const;
    bool CanEquipSelectedArmor() const;
    void RefreshArmoryUI();
    // Takes both bow flags at once and overwrites the earlier ones, so a caller has to pass the
    // full current state each time.
    void SetArmoryPing(bool betterBow, bool upgradableBow);
    void SetArmorPing(bool betterArmor, bool upgradableArmor);
    // To be called after the tiles of the list have been rebuilt, because focusing looks through
    // the collection's current buttons.
    void HandleBowListRebuilt();
    void HandleArmorListRebuilt();
    void ShowBowsUI();
    void ShowArmorsUI();
    void ShowAdditionalPanelUI();
    void OnEquipBowButtonClicked() { TryEquipSelectedBow(); }
    void OnEquipArmorButtonClicked() { TryEquipSelectedArmor(); }
    void ShowArmorTooltip();
    void RefreshTotals();
    // False for both tabs while the additional panel is up, whatever currentTab says.
    bool IsBowTabActive() const { return tabsVisible && currentTab == ArmoryTab::Bow; }
    bool IsArmorTabActive() const { return tabsVisible && currentTab == ArmoryTab::Armor; }
    void RequestScrollForActiveTab();
    bool NeedsInitialSessionFocus(ArmoryTab tab) const;
    void SetStoredScrollPosition(ArmoryTab tab, float normalizedPosition);
    // Not const, since the lookup may store the panel index it finds.
    bool IsArmoryOpen();
    // Listens to both collections (they exist by the time the scene part wires this).
    void ListenToCollections();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    ArmoryManager() = default;
    // Copies only the base: widget references, selection, subscriptions and routines start from
    // their defaults, so a copy has to be wired anew.
    ArmoryManager(const ArmoryManager& other) : SingletonBehaviour(other) {}

private:
    void DrawCard(Card& card, const std::string& name, const std::string& icon, engine::Color color, int ownedLevel,
                  float selected, float equipped, const char* stat, bool canEquip);
    void ResolveScrollViews();
    void RequestTabScroll(ArmoryTab tab, TabScrollMode mode);
    engine::Routine TabScrollRoutine(ArmoryTab tab, TabScrollMode mode);
    void ApplyScroll(ArmoryTab tab, float position);
    // The returned tile belongs to the list and may be gone after the next rebuild, so use it at
    // once and don't store it.
    engine::RectTransform* PreferredTile(ArmoryTab tab) const;
    void UpdateToggleButtonColors(engine::Button* button, bool isActive);
    void FadeGroup(engine::PanelGroup* group, float to);
    void UpdateGlobalPing();
    int ResolveArmoryIndex();

    // Their callbacks hold a plain pointer to this object, so none may outlive it.
    engine::Subscription bowLevelsSub_, armorLevelsSub_, bowScrollSub_, armorScrollSub_;
    std::vector<engine::Subscription> buttonSubs_;
    // One pending scroll for each tab, so a request for one doesn't cancel the other's.
    engine::RoutineHandle bowScrollRoutine_, armorScrollRoutine_;
    // The views the scroll listeners are attached to, compared with the resolved ones to see
    // whether to subscribe again.
    engine::ScrollView* bowScrollListened_ = nullptr;
    engine::ScrollView* armorScrollListened_ = nullptr;
    // True only while ApplyScroll moves that list, so its own change events aren't recorded as the
    // player's scrolling.
    bool suppressBowScrollTracking_ = false, suppressArmorScrollTracking_ = false;
};
