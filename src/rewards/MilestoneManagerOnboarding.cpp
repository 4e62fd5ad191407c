// The guide pointer's walk-throughs in the first loop: using what a draw milestone gave
// (open the screen, upgrade-all once, select the new item, equip it) and the soul-card
// intro after the three-card milestone (equip a card, level it up once).
#include <algorithm>

#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "armory/ArmorManager.h"
#include "armory/ArmoryManager.h"
#include "armory/BowManager.h"
#include "armory/ItemButton.h"
#include "armory/PlayerStats.h"
#include "economy/EconomySaveKeys.h"
#include "rewards/MilestoneManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellButton.h"
#include "spells/SpellManager.h"

namespace {

// The values are array indices. upgradeAllSubs_ and the local arrays of buttons, flags and key
// suffixes follow this order, so adding or moving a kind means changing them all.
enum Kind { kBow = 0, kArmor = 1, kSpell = 2 };

// Null counts as inactive, so the placement methods can hand over a missing widget's rect and
// simply return false.
bool ActiveRect(const engine::RectTransform* rt) { return rt && rt->gameObject()->activeInHierarchy(); }

engine::RectTransform* RectOf(const engine::Component* c) {
    return c ? engine::RectTransform::Of(c->gameObject()) : nullptr;
}

bool ActiveButton(const engine::Button* b) { return b && b->gameObject()->activeInHierarchy(); }

// ASCII case folding, as std::tolower does in the C locale the game runs in; inline,
// since every item's name is compared every frame until the first equip.
constexpr char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    // Settles names of different length at once and keeps b[i] in range below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

bool GroupVisible(const engine::PanelGroup* g) {
    // A group fading in counts as visible once its alpha is above 0.8, and it must also take
    // input.
    return g && g->gameObject()->activeInHierarchy() && g->alpha > 0.8f && g->interactable && g->blocksRaycasts;
}

// Which of the armory's two lists is on screen (they cross-fade, so both can be half there).
bool IsListShown(const engine::PanelGroup* asked, const engine::PanelGroup* other) {
    const bool a = GroupVisible(asked), o = GroupVisible(other);
    // One clear winner decides. If both or neither count as visible, the higher alpha does: 0.5
    // against 0.4 picks the first. A tie goes to the list asked about, so the player is not sent
    // to switch lists.
    if (a != o) return a;
    if (asked && other) return asked->alpha >= other->alpha;
    return a;
}

// True when the item worn is not the standard one; nothing worn gives false. The catalogue is
// asked first, and the worn item's own name decides when there is no manager or no entry with the
// standard name.
template <class Manager, class Item>
bool IsOwnEquipped(const Manager* manager, const std::shared_ptr<const Item>& equipped, const char* standardText,
                   const std::string& (*name)(const Item&)) {
    if (!equipped) return false;
    const std::string_view standardName = standardText;
    if (manager)
        for (const auto& item : manager->allItems)
            if (item && SameName(name(*item), standardName)) return item.get() != equipped.get();
    return !SameName(name(*equipped), standardName);
}
// The same answer while the catalogue and the item worn stay the ones it was found for.
template <class Manager, class Item, class Answer>
bool IsOwnEquippedKept(Answer& kept, const Manager* manager, const std::shared_ptr<const Item>& equipped,
                       const char* standardText, const std::string& (*name)(const Item&)) {
    // The manager's id, the list's address and length and the worn item's address form the key.
    // The standard name and the name getter are not part of it, so bows and armor each need a slot
    // of their own, ownBow_ and ownArmor_. An item renamed in place keeps the old answer.
    const int id = manager ? manager->GetInstanceID() : 0;
    const void* items = manager ? static_cast<const void*>(manager->allItems.data()) : nullptr;
    const size_t count = manager ? manager->allItems.size() : 0;
    if (kept.known && kept.catalogue == id && kept.items == items && kept.count == count &&
        kept.equipped == equipped.get())
        return kept.own;
    kept = {id, items, count, equipped.get(), true, IsOwnEquipped(manager, equipped, standardText, name)};
    return kept.own;
}
const std::string& BowName(const Bow& b) { return b.bowName; }
const std::string& ArmorName(const Armor& a) { return a.armorName; }

}  // namespace

// --- shared state -------------------------------------------------------------------------------------

void MilestoneManagerBody::TrackUpgradeAllButton(int kind, engine::Button* button) {
    engine::Ref<engine::Button>* tracked[] = {&trackedBowUpgradeAllButton, &trackedArmorUpgradeAllButton,
                                              &trackedSpellUpgradeAllButton};
    // The placement methods call this on each pass that gets as far as the upgrade step, so the
    // same button with a live subscription is left alone. If the subscription is no longer active,
    // the button is subscribed to again.
    if (tracked[kind]->get() == button && (button == nullptr || upgradeAllSubs_[kind].Active())) return;
    // The old subscription is released before the new button is stored, so that one button per
    // kind is listened to.
    upgradeAllSubs_[kind].Reset();
    *tracked[kind] = button;
    if (!button) return;
    // The click sets a flag in memory and saves nothing. The handler uses this, so the
    // subscription must not outlive the manager; keeping it in a member ties the two together.
    upgradeAllSubs_[kind] = button->onClick.Subscribe([this, kind] {
        bool* done[] = {&bowUpgradeAllStepDone, &armorUpgradeAllStepDone, &spellUpgradeAllStepDone};
        *done[kind] = true;
    });
}

// Drops the working state of one walk-through: the pending item, the button subscription and the
// upgrade step. The saved first-equip flags are left alone. Spells have no pending item because
// their target is looked up by a fixed name.
void MilestoneManagerBody::ForgetFirstEquipKind(int kind) {
    if (kind == kBow) pendingFirstEquipBowTarget.reset();
    if (kind == kArmor) pendingFirstEquipArmorTarget.reset();
    TrackUpgradeAllButton(kind, nullptr);
    bool* done[] = {&bowUpgradeAllStepDone, &armorUpgradeAllStepDone, &spellUpgradeAllStepDone};
    *done[kind] = false;
}

// Pets keep no working state of this sort, so three kinds are enough.
void MilestoneManagerBody::ResetFirstEquipGuideState() {
    for (int kind : {kBow, kArmor, kSpell}) ForgetFirstEquipKind(kind);
}

void MilestoneManagerBody::MarkFirstEquipKindDone(int kind) {
    bool* flags[] = {&firstEquipBowDone, &firstEquipArmorDone, &firstEquipSpellDone};
    static constexpr const char* suffixes[] = {"FirstEquipBowDone", "FirstEquipArmorDone", "FirstEquipSpellDone"};
    // MarkStepDone changes nothing while tracking is not allowed, yet the working state is cleared
    // all the same. The walk-through then starts over at its first open step.
    MarkStepDone(*flags[kind], suffixes[kind]);
    ForgetFirstEquipKind(kind);
}

// --- the per-frame check -------------------------------------------------------------------------------

bool MilestoneManagerBody::UpdateFirstEquipSteps() {
    // Looks at what is equipped instead of waiting for a click, so equipping by another route
    // finishes the step too. It does not ask which milestone is current. Checking tracking up
    // front matters because MarkStepDone would otherwise leave the flag unset while changed
    // reported true.
    if (!IsTrackingAllowed() || !showFirstEquipGuide || currentLoopNumber != 1) return false;
    bool changed = false;
    if (PlayerStats* stats = PlayerStats::Instance) {
        // Either test is enough. The second one catches a pending item that happens to be the
        // catalogue's standard one, which the first would turn down.
        if (!firstEquipBowDone &&
            (IsOwnEquippedKept(ownBow_, BowManager::Instance, stats->equippedBow, StandardBowName, &BowName) ||
             (pendingFirstEquipBowTarget && pendingFirstEquipBowTarget == stats->equippedBow))) {
            MarkFirstEquipKindDone(kBow);
            changed = true;
        }
        if (!firstEquipArmorDone &&
            (IsOwnEquippedKept(ownArmor_, ArmorManager::Instance, stats->equippedArmor, StandardArmorName, &ArmorName) ||
             (pendingFirstEquipArmorTarget && pendingFirstEquipArmorTarget == stats->equippedArmor))) {
            MarkFirstEquipKindDone(kArmor);
            changed = true;
        }
    }
    // The step is tied to one named spell: having it in any slot from 0 up finishes the step,
    // while equipping a different spell does not.
    if (!firstEquipSpellDone)
        if (SpellManager* spells = SpellManager::Instance)
            if (auto spell = spells->GetSpellByName(FirstEquipSpellName); spell && spells->GetEquippedSlotIndex(spell.get()) >= 0) {
                MarkFirstEquipKindDone(kSpell);
                changed = true;
            }
    // The pet state comes through a hook that may be unset, and in that case the step stays open.
    if (!firstEquipPetDone && GetHooks().isPetEquipped && GetHooks().isPetEquipped()) {
        MarkStepDone(firstEquipPetDone, "FirstEquipPetDone");
        changed = true;
    }
    return changed;
}

// --- the first-equip walk-through ----------------------------------------------------------------------

bool MilestoneManagerBody::TryGetFirstEquipPlacement(Placement& p) {
    // The helpers may fill p and still return false when the anchor is inactive, so p is to be
    // read on true alone.
    const MilestoneDefinition* d = Current();
    if (!showFirstEquipGuide || currentLoopNumber != 1 || !d || !d->enableGuidePointer) return false;
    if (states[static_cast<size_t>(currentMilestoneIndex)].isClaimed) return false;
    switch (d->type) {
    case MilestoneType::SpawnBow: return TryGetArmoryItemPlacement(true, p);
    case MilestoneType::SpawnArmor: return TryGetArmoryItemPlacement(false, p);
    case MilestoneType::SpawnSpell: return TryGetSpellPlacement(p);
    case MilestoneType::SpawnPet: return TryGetPetPlacement(p);
    default: return false;
    }
}

// Gives the first step still open: open the armory, switch to the right list, upgrade all, select
// the new item, equip it. Apart from the upgrade step, which has its own flag, the position is
// worked out from the live screen on each call, so closing the armory midway leads back to its
// toggle.
bool MilestoneManagerBody::TryGetArmoryItemPlacement(bool bow, Placement& p) {
    const int kind = bow ? kBow : kArmor;
    if (bow ? firstEquipBowDone : firstEquipArmorDone) return false;
    const MilestoneState& s = states[static_cast<size_t>(currentMilestoneIndex)];
    // The walk-through fits between completing the draw milestone and claiming it.
    if (!s.isCompleted || s.isClaimed) return false;
    PlayerStats* stats = PlayerStats::Instance;
    auto equippedIsPending = [&] {
        return stats && (bow ? pendingFirstEquipBowTarget && pendingFirstEquipBowTarget == stats->equippedBow
                             : pendingFirstEquipArmorTarget && pendingFirstEquipArmorTarget == stats->equippedArmor);
    };
    const bool ownEquipped =
        stats && (bow ? IsOwnEquippedKept(ownBow_, BowManager::Instance, stats->equippedBow, StandardBowName, &BowName)
                      : IsOwnEquippedKept(ownArmor_, ArmorManager::Instance, stats->equippedArmor, StandardArmorName,
                                          &ArmorName));
    // The same test as in UpdateFirstEquipSteps, with the same kept answers, so whichever method
    // sees the new item first closes the step.
    if (ownEquipped || equippedIsPending()) {
        MarkFirstEquipKindDone(kind);
        return false;
    }
    ButtonHighlightManager* bar = Bar();
    // A missing bar is treated like a closed panel.
    if (!bar || !bar->IsMainPanelOpen(armoryPanelToggleIndex))
        return TogglePlacement(armoryPanelToggleIndex, armoryPanelTogglePointerOffset, armoryPanelTogglePointerDirection, p);
    ArmoryManager* armory = ArmoryManager::Instance;
    if (!armory) return false;

    engine::PanelGroup* asked = bow ? armory->bowUIGroup.get() : armory->armorUIGroup.get();
    engine::PanelGroup* other = bow ? armory->armorUIGroup.get() : armory->bowUIGroup.get();
    engine::Button* showList = bow ? armory->showBowsButton.get() : armory->showArmorsButton.get();
    // When the button that switches lists is not active, this step is passed over and the steps
    // below are tried directly.
    if (!IsListShown(asked, other) && ActiveButton(showList)) {
        p = {RectOf(showList), armoryFirstEquipSelectionPointerOffset, armoryFirstEquipSelectionPointerDirection};
        return ActiveRect(p.anchor);
    }

    engine::Button* upgradeAll = bow ? armory->bowUpgradeAllButton.get() : armory->armorUpgradeAllButton.get();
    // Comes before the flag is read, so that a click is heard from the first pass on. Repeating it
    // on later passes also picks up a button that has been replaced.
    TrackUpgradeAllButton(kind, upgradeAll);
    // A reference to the member, so that the skip below is remembered.
    bool& upgradeDone = bow ? bowUpgradeAllStepDone : armorUpgradeAllStepDone;
    if (!upgradeDone) {
        // A grey button has nothing to level: that step is skipped. Its own flag, not the
        // list's fade, says grey.
        if (ActiveButton(upgradeAll) && upgradeAll->interactable) {
            p = {RectOf(upgradeAll), armoryFirstEquipUpgradeAllPointerOffset, armoryFirstEquipUpgradeAllPointerDirection};
            return ActiveRect(p.anchor);
        }
        // The skip holds for the rest of this walk-through: a button that becomes usable later is
        // not pointed at until ForgetFirstEquipKind clears the flag.
        upgradeDone = true;
    }

    // The new item is the one whose ping shows (it beats what is equipped).
    engine::RectTransform* itemRect = nullptr;
    bool selected = false;
    // Takes the first active button with a visible ping; if that button has no item, the search
    // ends with false. The pending item, the rect and the selected state are set together, so they
    // describe the same button. The lambda is generic because bow and armor buttons are different
    // types.
    auto find = [&](const auto& buttons, auto& pending) {
        for (const auto& ref : buttons) {
            const auto* b = ref.get();
            if (!b || !b->gameObject()->activeInHierarchy() || !b->IsPingVisible()) continue;
            if (!b->item) return false;
            pending = b->item;
            itemRect = RectOf(b);
            selected = b->isSelected;
            return true;
        }
        return false;
    };
    const bool found = bow ? (BowManager::Instance && find(BowManager::Instance->Buttons(), pendingFirstEquipBowTarget))
                           : (ArmorManager::Instance && find(ArmorManager::Instance->Buttons(), pendingFirstEquipArmorTarget));
    // Without a ping there is no new item to lead to. The first-equip flag stays unset, so a later
    // ping starts the walk-through again, upgrade step included.
    if (!found) {
        ForgetFirstEquipKind(kind);
        return false;
    }
    // Asked a second time because find has just replaced the pending item, and the new one may
    // already be worn.
    if (equippedIsPending()) {
        MarkFirstEquipKindDone(kind);
        return false;
    }
    engine::Button* equip = bow ? armory->bowCard.equipButton.get() : armory->armorCard.equipButton.get();
    // The equip button is shown once the new item itself is selected. While another item is
    // selected, the pointer goes to the new item instead.
    if (selected && ActiveButton(equip)) {
        p = {RectOf(equip), armoryFirstEquipEquipButtonPointerOffset, armoryFirstEquipEquipButtonPointerDirection};
        return ActiveRect(p.anchor);
    }
    p = {itemRect, armoryFirstEquipSelectionPointerOffset, armoryFirstEquipSelectionPointerDirection};
    return ActiveRect(p.anchor);
}

// Follows the order of the armory version, but the target is one named spell, so there is no list
// to switch and no ping to look for.
bool MilestoneManagerBody::TryGetSpellPlacement(Placement& p) {
    if (firstEquipSpellDone) return false;
    const MilestoneState& s = states[static_cast<size_t>(currentMilestoneIndex)];
    SpellManager* spells = SpellManager::Instance;
    if (!s.isCompleted || s.isClaimed || !spells) return false;
    const SpellRef spell = spells->GetSpellByName(FirstEquipSpellName);
    if (!spell) return false;
    if (spells->GetEquippedSlotIndex(spell.get()) >= 0) {
        MarkFirstEquipKindDone(kSpell);
        return false;
    }
    ButtonHighlightManager* bar = Bar();
    if (!bar || !bar->IsMainPanelOpen(firstEquipSpellPanelToggleIndex))
        return TogglePlacement(firstEquipSpellPanelToggleIndex, firstEquipSpellPanelToggleOffset,
                               firstEquipSpellPanelToggleDirection, p);
    engine::Button* upgrade = spells->UpgradeButton();
    TrackUpgradeAllButton(kSpell, upgrade);
    if (!spellUpgradeAllStepDone) {
        // A missing, inactive or grey button skips the step for good, and the same pass goes on to
        // the spell's entry.
        if (!ActiveButton(upgrade) || !upgrade->interactable) {
            spellUpgradeAllStepDone = true;
        } else if (engine::RectTransform* rt = RectOf(upgrade); ActiveRect(rt)) {
            p = {rt, spellUpgradeAllPointerOffset, spellUpgradeAllPointerDirection};
            return true;
        }
    }
    SpellButton* entry = nullptr;
    // Matches by address and passes over inactive entries. If no active entry is found there is no
    // placement for now, and the step stays open.
    for (const auto& ref : spells->InventoryButtons())
        if (SpellButton* b = ref.get(); b && b->spell.get() == spell.get() && b->gameObject()->activeInHierarchy()) {
            entry = b;
            break;
        }
    if (!entry) return false;
    SpellArmoryManager* loadout = spells->SpellArmory();
    engine::Button* equip = loadout ? loadout->equipButton.get() : nullptr;
    // With another spell selected, the equip button would concern that one, so the pointer leads
    // to the right entry first.
    if (spells->GetSelectedSpell().get() == spell.get() && ActiveButton(equip)) {
        p = {RectOf(equip), spellEquipPointerOffset, spellEquipPointerDirection};
        return ActiveRect(p.anchor);
    }
    p = {RectOf(entry), spellSelectionPointerOffset, spellSelectionPointerDirection};
    return ActiveRect(p.anchor);
}

// Does not ask for isCompleted, unlike the bow, armor and spell versions, so the pointer can
// appear while the pet milestone is still being worked on. Claimed milestones have been ruled out
// by TryGetFirstEquipPlacement.
bool MilestoneManagerBody::TryGetPetPlacement(Placement& p) {
    if (firstEquipPetDone) return false;
    if (GetHooks().isPetEquipped && GetHooks().isPetEquipped()) {
        MarkStepDone(firstEquipPetDone, "FirstEquipPetDone");
        return false;
    }
    ButtonHighlightManager* bar = Bar();
    if (!bar || !bar->IsMainPanelOpen(summonPanelToggleIndex))
        return TogglePlacement(summonPanelToggleIndex, summonPanelTogglePointerOffset, summonPanelTogglePointerDirection, p);
    // Without the hook, or with its screen inactive, no pointer is placed even though the panel is
    // open.
    MilestonePetScreenView* screen = GetHooks().petScreen ? GetHooks().petScreen() : nullptr;
    if (!screen || !screen->IsScreenActive()) return false;
    // An open detail view leads to its equip button; otherwise the pointer goes to the first owned
    // pet's card, which opens the choice.
    if (engine::Button* equip = screen->EquipButton(); screen->IsDetailVisible() && ActiveButton(equip)) {
        p = {RectOf(equip), firstEquipActionPointerOffset, firstEquipActionPointerDirection};
        return ActiveRect(p.anchor);
    }
    p = {screen->FirstOwnedPetCard(), firstEquipSelectionPointerOffset, firstEquipSelectionPointerDirection};
    return ActiveRect(p.anchor);
}

// --- the soul-card intro -------------------------------------------------------------------------------

void MilestoneManagerBody::RememberSoulGuideSlot(int slot) {
    // Negative slots are all kept as -1, the value for none remembered: -4 becomes -1.
    const int value = std::max(slot, -1);
    const std::string key = fmt::format("{}SoulGuideLastEquippedSlot", EconomySaveKeys::MilestonePrefix);
    // An unchanged slot is not written again, provided the key exists. The key test lets a first
    // value that equals the one in memory still reach the save.
    if (value == soulGuideLastEquippedSlotIndex && MyGame::PPAdapter::HasKey(key)) return;
    soulGuideLastEquippedSlotIndex = value;
    // The slot in memory is updated even without tracking; just the save is held back.
    // MarkStepDone, by contrast, holds back both.
    if (!IsTrackingAllowed()) return;
    MyGame::PPAdapter::SetInt(key, value);
    MyGame::PPAdapter::Save();
}

// Prefers the slot last equipped, as long as it is occupied and on screen. Otherwise the first
// occupied slot takes over and is remembered: with 2 remembered but emptied and cards in 0 and 3,
// the answer is slot 0 and 0 is stored.
bool MilestoneManagerBody::TryGetRememberedEquippedSlot(const MilestoneSoulCardScreenView& screen, engine::RectTransform*& slotRect) {
    slotRect = nullptr;
    const int remembered = soulGuideLastEquippedSlotIndex;
    if (remembered >= 0 && screen.IsEquippedSlotOccupied(remembered) && ActiveRect(screen.EquippedSlotRect(remembered))) {
        slotRect = screen.EquippedSlotRect(remembered);
        return true;
    }
    const int first = screen.FirstOccupiedEquippedSlot();
    if (first < 0) return false;
    RememberSoulGuideSlot(first);
    slotRect = screen.EquippedSlotRect(first);
    return ActiveRect(slotRect);
}

// Leads from equipping a card to opening its upgrade view and levelling it up;
// NotifySoulCardUpgradeApplied ends the intro. It does not guide the player to the screen itself:
// with the soul panel closed it returns false.
bool MilestoneManagerBody::TryGetSoulCardOnboardingPlacement(Placement& p) {
    if (!IsSoulEquipUpgradeIntroActive()) return false;
    MilestoneSoulCardScreenView* screen = GetHooks().soulCardScreen ? GetHooks().soulCardScreen() : nullptr;
    ButtonHighlightManager* bar = Bar();
    if (!screen || !screen->IsScreenPresent() || !bar || !bar->IsMainPanelOpen(soulArmoryPanelToggleIndex)) return false;
    // The occupied slots choose the half of the walk. If the player empties them again, the guide
    // returns to the equip half.
    const bool anyEquipped = screen->FirstOccupiedEquippedSlot() >= 0;
    if (anyEquipped) {
        // The selected card must be one that sits in a slot. If an inventory card is selected
        // instead, the pointer goes back to the equipped card below.
        if (screen->SelectedCardEquippedSlot() >= 0 && screen->IsCardViewVisible()) {
            engine::Button* target = screen->IsInUpgradeMode() ? screen->LvlUpButton() : screen->UpgradeButton();
            // An inactive target does not end the search; the equipped slot is tried next.
            if (ActiveButton(target) && ActiveRect(RectOf(target))) {
                p = {RectOf(target),
                     screen->IsInUpgradeMode() ? soulIntroLvlUpButtonPointerOffset : soulIntroUpgradeButtonPointerOffset,
                     screen->IsInUpgradeMode() ? soulIntroLvlUpButtonPointerDirection : soulIntroUpgradeButtonPointerDirection};
                return true;
            }
        }
        engine::RectTransform* slot = nullptr;
        if (!TryGetRememberedEquippedSlot(*screen, slot)) return false;
        p = {slot, soulIntroEquippedCardPointerOffset, soulIntroEquippedCardPointerDirection};
        return true;
    }
    // If the selected card offers no active equip button, the pointer falls back to an inventory
    // card.
    if (screen->HasSelectedCard() && screen->IsCardViewVisible()) {
        if (engine::Button* equip = screen->EquipButton(); ActiveButton(equip)) {
            p = {RectOf(equip), soulIntroEquipPointerOffset, soulIntroEquipPointerDirection};
            return ActiveRect(p.anchor);
        }
    }
    // Uses a card inside the viewport, so the pointer does not land on one scrolled out of sight.
    // With the offset setting off, the offset is zero while the direction still applies.
    p = {screen->FirstInventoryCardInViewport(),
         enableSoulIntroInventoryPointerOffset ? soulIntroInventoryPointerOffset : engine::Vector2{},
         soulIntroInventoryPointerDirection};
    return ActiveRect(p.anchor);
}
