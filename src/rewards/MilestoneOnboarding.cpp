// The guide pointer's walk-throughs in the first loop: using what a draw milestone gave
// (open the screen, upgrade-all once, select the new item, equip it) and the soul-card
// intro after the three-card milestone (equip a card, level it up once).
#include "rewards/MilestoneOnboarding.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "armory/ArmorManager.h"
#include "armory/ArmoryManager.h"
#include "armory/BowManager.h"
#include "armory/ItemButton.h"
#include "armory/PlayerStats.h"
#include "economy/EconomySaveKeys.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "rewards/MilestoneManager.h"
#include "rewards/MilestoneTuning.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellButton.h"
#include "spells/SpellManager.h"

using MyGame::PPAdapter;

namespace {

bool ActiveRect(const engine::RectTransform* rt) { return rt && rt->gameObject()->activeInHierarchy(); }

engine::RectTransform* RectOf(const engine::Component* c) {
    return c ? engine::RectTransform::Of(c->gameObject()) : nullptr;
}

// Says nothing about whether the button can be pressed; steps that care test interactable
// themselves.
bool ActiveButton(const engine::Button* b) { return b && b->gameObject()->activeInHierarchy(); }

// ASCII case folding, as std::tolower does in the C locale the game runs in; inline,
// since every item's name is compared every frame until the first equip.
constexpr char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    // Equal lengths are needed before b can be indexed with a's positions. Folding is left to
    // characters that differ.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

// Alpha must be above 0.8 and input on, so a list in the middle of a fade doesn't count as
// visible.
bool GroupVisible(const engine::PanelGroup* g) {
    return g && g->gameObject()->activeInHierarchy() && g->alpha > 0.8f && g->interactable && g->blocksRaycasts;
}

// Which of the armory's two lists is on screen (they cross-fade, so both can be half there).
bool IsListShown(const engine::PanelGroup* asked, const engine::PanelGroup* other) {
    // When exactly one list is visible, that one decides. Otherwise the higher alpha wins: at 0.6
    // against 0.4 neither passes the 0.8 test, yet the first counts as shown. A tie goes to the
    // list asked about.
    const bool a = GroupVisible(asked), o = GroupVisible(other);
    if (a != o) return a;
    if (asked && other) return asked->alpha >= other->alpha;
    return a;
}

// Tells whether something other than the standard item is worn. The catalogue's standard item is
// compared by identity, so another object with the same name still counts as the player's own.
// Names decide only when there is no catalogue or it has no such item. Nothing worn gives false.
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
    // The key is the manager's id, the list's address and length, and the worn item's address. It
    // doesn't look into the entries, so replacing or renaming one in place does not refresh the
    // answer.
    const int id = manager ? manager->GetInstanceID() : 0;
    const void* items = manager ? static_cast<const void*>(manager->allItems.data()) : nullptr;
    const size_t count = manager ? manager->allItems.size() : 0;
    if (kept.known && kept.catalogue == id && kept.items == items && kept.count == count &&
        kept.equipped == equipped.get())
        return kept.own;
    // Filled by position, so the values must follow the order of Answer's fields.
    kept = {id, items, count, equipped.get(), true, IsOwnEquipped(manager, equipped, standardText, name)};
    return kept.own;
}
// Only a worn spell of that name can be the first equip: the six slots are read before the
// catalogue is searched by name, which most frames then skip.
bool WearsSpellNamed(const SpellManager& spells, std::string_view name) {
    // This comparison is exact, unlike SameName, so upper and lower case matter.
    for (const SpellInstanceRef& s : spells.EquippedSlots())
        if (s && s->spell && s->spell->spellName == name) return true;
    return false;
}

// These two are passed as function pointers, which lets one template read names from both bows and
// armours.
const std::string& BowName(const Bow& b) { return b.bowName; }
const std::string& ArmorName(const Armor& a) { return a.armorName; }

std::string TrackKey(std::string_view suffix) { return fmt::format("{}{}", EconomySaveKeys::MilestonePrefix, suffix); }

// MarkKindDone indexes this list with a Kind, so the first three entries must stay in the order of
// kBow, kArmor and kSpell.
constexpr const char* kStepSuffixes[] = {"FirstEquipBowDone", "FirstEquipArmorDone", "FirstEquipSpellDone",
                                         "FirstEquipPetDone", "SoulEquipUpgradeGuideDone"};

}  // namespace

// --- loading and the steps done --------------------------------------------------------------------

void MilestoneOnboarding::Load(Host& host) {
    // Without permission to store, Load writes nothing and just reads the flags, with 0 or -1 for
    // missing keys.
    const bool gate = host.OnboardingMayStore();
    // Saves from before these guides existed skip them.
    if (host.OnboardingAnyClaim() && gate) {
        // Only missing keys are filled in. A step already stored as 0 stays open, so a player in
        // the middle of the guides doesn't lose them after a first claim.
        bool wrote = false;
        for (const char* suffix : kStepSuffixes)
            if (!PPAdapter::HasKey(TrackKey(suffix))) {
                PPAdapter::SetInt(TrackKey(suffix), 1);
                wrote = true;
            }
        if (!PPAdapter::HasKey(TrackKey("SoulGuideLastEquippedSlot"))) {
            PPAdapter::SetInt(TrackKey("SoulGuideLastEquippedSlot"), -1);
            wrote = true;
        }
        if (wrote) PPAdapter::Save();
    } else if (gate) {
        // A save that starts with the guides gets their keys now, so a claim before a restart
        // does not read as a save from before them.
        bool wrote = false;
        for (const char* suffix : kStepSuffixes)
            if (!PPAdapter::HasKey(TrackKey(suffix))) {
                PPAdapter::SetInt(TrackKey(suffix), 0);
                wrote = true;
            }
        if (wrote) PPAdapter::Save();
    }
    equipDone_[kBow] = PPAdapter::GetInt(TrackKey("FirstEquipBowDone"), 0) == 1;
    equipDone_[kArmor] = PPAdapter::GetInt(TrackKey("FirstEquipArmorDone"), 0) == 1;
    equipDone_[kSpell] = PPAdapter::GetInt(TrackKey("FirstEquipSpellDone"), 0) == 1;
    petDone_ = PPAdapter::GetInt(TrackKey("FirstEquipPetDone"), 0) == 1;
    // Runs once per save and reopens the armour guide when the armour goal is still ahead in loop
    // 1. It has to follow the block above: a save with some claim but no armour key is first given
    // 1 there, and is set back to 0 here if armour was never claimed. The mark is stored even if
    // nothing was reopened.
    if (gate && PPAdapter::GetInt(TrackKey("FirstEquipArmorMigrationApplied"), 0) != 1) {
        bool armorUnclaimed = false, armorEverClaimed = false;
        host.OnboardingArmorGoals(armorUnclaimed, armorEverClaimed);
        if (equipDone_[kArmor] && host.OnboardingLoopNumber() == 1 && armorUnclaimed && !armorEverClaimed) {
            equipDone_[kArmor] = false;
            PPAdapter::SetInt(TrackKey("FirstEquipArmorDone"), 0);
        }
        PPAdapter::SetInt(TrackKey("FirstEquipArmorMigrationApplied"), 1);
        PPAdapter::Save();
    }
    soulUpgradeGuideDone_ = PPAdapter::GetInt(TrackKey("SoulEquipUpgradeGuideDone"), 0) == 1;
    // -1 means that no slot is remembered.
    soulGuideSlot_ = PPAdapter::GetInt(TrackKey("SoulGuideLastEquippedSlot"), -1);
}

// Sets the flag in memory and in the save together, or neither: when storing is not allowed the
// step stays open in both. A step that is already done costs no write.
void MilestoneOnboarding::MarkStepDone(Host& host, bool& flag, std::string_view suffix) {
    if (flag || !host.OnboardingMayStore()) return;
    flag = true;
    PPAdapter::SetInt(TrackKey(suffix), 1);
    PPAdapter::Save();
}

// Types without an equip step count as done, so a caller waiting for the step is not held up by
// them.
bool MilestoneOnboarding::FirstEquipDone(MilestoneType type) const {
    switch (type) {
    case MilestoneType::SpawnBow: return equipDone_[kBow];
    case MilestoneType::SpawnArmor: return equipDone_[kArmor];
    case MilestoneType::SpawnSpell: return equipDone_[kSpell];
    case MilestoneType::SpawnPet: return petDone_;
    default: return true;
    }
}

// Changes memory only; the saved keys keep their values until something else writes them.
void MilestoneOnboarding::SetFirstEquipDoneForTests(MilestoneType type, bool done) {
    switch (type) {
    case MilestoneType::SpawnBow: equipDone_[kBow] = done; break;
    case MilestoneType::SpawnArmor: equipDone_[kArmor] = done; break;
    case MilestoneType::SpawnSpell: equipDone_[kSpell] = done; break;
    case MilestoneType::SpawnPet: petDone_ = done; break;
    default: break;
    }
}

// Types without this step, pets among them, give false, the opposite default to FirstEquipDone.
// The answer is not saved and starts over with ForgetKind.
bool MilestoneOnboarding::UpgradeAllStepDone(MilestoneType type) const {
    switch (type) {
    case MilestoneType::SpawnBow: return upgradeAllDone_[kBow];
    case MilestoneType::SpawnArmor: return upgradeAllDone_[kArmor];
    case MilestoneType::SpawnSpell: return upgradeAllDone_[kSpell];
    default: return false;
    }
}

void MilestoneOnboarding::MarkSoulUpgradeGuideDone(Host& host) {
    MarkStepDone(host, soulUpgradeGuideDone_, "SoulEquipUpgradeGuideDone");
}

// The flag that ends this intro is set through MarkSoulUpgradeGuideDone, not by the placement code
// below, which merely points.
bool MilestoneOnboarding::SoulIntroActive(const Host& host) const {
    const bool threeCardsClaimed = host.OnboardingThreeCardsClaimed();
    return !soulUpgradeGuideDone_ && host.OnboardingLoopNumber() == 1 && threeCardsClaimed;
}

// --- the walk-throughs' own state ------------------------------------------------------------------

void MilestoneOnboarding::TrackUpgradeAllButton(Kind kind, engine::Button* button) {
    // Called again on each placement pass, so a button that is already being listened to must
    // return here. After StopListening the button is the same but its subscription is inactive,
    // and it is subscribed anew.
    if (upgradeAllButtons_[kind].get() == button && (button == nullptr || upgradeAllSubs_[kind].Active())) return;
    upgradeAllSubs_[kind].Reset();
    upgradeAllButtons_[kind] = button;
    // A null button ends here with the old subscription gone; ForgetKind uses that to stop
    // listening.
    if (!button) return;
    upgradeAllSubs_[kind] = button->onClick.Subscribe([this, kind] { upgradeAllDone_[kind] = true; });
}

// Puts one kind back to its start, so its walk-through would begin with the upgrade-all step
// again. Spells have no pending item, as theirs is found by a fixed name.
void MilestoneOnboarding::ForgetKind(Kind kind) {
    if (kind == kBow) pendingBow_.reset();
    if (kind == kArmor) pendingArmor_.reset();
    TrackUpgradeAllButton(kind, nullptr);
    upgradeAllDone_[kind] = false;
}

void MilestoneOnboarding::ForgetWalkThroughs() {
    for (Kind kind : {kBow, kArmor, kSpell}) ForgetKind(kind);
}

// Buttons and finished steps are kept, so a walk-through can go on from where it was once
// TrackUpgradeAllButton runs again.
void MilestoneOnboarding::StopListening() {
    for (engine::Subscription& sub : upgradeAllSubs_) sub.Reset();
}

// The walk-through's own state is dropped even when MarkStepDone could not store the step.
void MilestoneOnboarding::MarkKindDone(Host& host, Kind kind) {
    MarkStepDone(host, equipDone_[kind], kStepSuffixes[kind]);
    ForgetKind(kind);
}

// --- the per-frame check -------------------------------------------------------------------------------

bool MilestoneOnboarding::MarkDoneSteps(Host& host) {
    // Permission to store is part of the test because MarkStepDone would refuse without it. The
    // flag would then stay false, and this would report a change on every call while the item is
    // worn.
    if (!host.OnboardingMayStore() || !host.OnboardingTuning().showFirstEquipGuide || host.OnboardingLoopNumber() != 1)
        return false;
    bool changed = false;
    if (PlayerStats* stats = PlayerStats::Instance) {
        // Two ways to be done: something other than the standard bow is worn, or exactly the bow
        // the pointer was leading to is. The second also holds when that bow is itself the
        // standard one.
        if (!equipDone_[kBow] &&
            (IsOwnEquippedKept(ownBow_, BowManager::Instance, stats->equippedBow, StandardBowName, &BowName) ||
             (pendingBow_ && pendingBow_ == stats->equippedBow))) {
            MarkKindDone(host, kBow);
            changed = true;
        }
        if (!equipDone_[kArmor] &&
            (IsOwnEquippedKept(ownArmor_, ArmorManager::Instance, stats->equippedArmor, StandardArmorName, &ArmorName) ||
             (pendingArmor_ && pendingArmor_ == stats->equippedArmor))) {
            MarkKindDone(host, kArmor);
            changed = true;
        }
    }
    // The cheap look at the worn names comes first. The catalogue's spell must then really sit in
    // a slot, so a matching name alone does not finish the step.
    if (!equipDone_[kSpell])
        if (SpellManager* spells = SpellManager::Instance; spells && WearsSpellNamed(*spells, FirstEquipSpellName))
            if (auto spell = spells->GetSpellByName(FirstEquipSpellName); spell && spells->GetEquippedSlotIndex(spell.get()) >= 0) {
                MarkKindDone(host, kSpell);
                changed = true;
            }
    const MilestoneHooks& hooks = MilestoneManager::GetHooks();
    // Pets are reached through a hook. If it is not set, the step simply stays open.
    if (!petDone_ && hooks.isPetEquipped && hooks.isPetEquipped()) {
        MarkStepDone(host, petDone_, "FirstEquipPetDone");
        changed = true;
    }
    return changed;
}

// --- the first-equip walk-through ----------------------------------------------------------------------

bool MilestoneOnboarding::TryGetFirstEquipPlacement(Host& host, Placement& p) {
    // The gates shared by all four kinds are here; each branch then adds its own conditions. False
    // means that this walk-through has no spot to offer now.
    const MilestoneDefinition* d = host.OnboardingGoal();
    if (!host.OnboardingTuning().showFirstEquipGuide || host.OnboardingLoopNumber() != 1 || !d || !d->enableGuidePointer)
        return false;
    if (host.OnboardingGoalState().isClaimed) return false;
    switch (d->type) {
    case MilestoneType::SpawnBow: return TryGetArmoryItemPlacement(host, true, p);
    case MilestoneType::SpawnArmor: return TryGetArmoryItemPlacement(host, false, p);
    case MilestoneType::SpawnSpell: return TryGetSpellPlacement(host, p);
    case MilestoneType::SpawnPet: return TryGetPetPlacement(host, p);
    default: return false;
    }
}

// Works out the current step afresh on each call from what is on screen: open the armoury, switch
// to the right list, upgrade all, select the new item, equip it. The first step still to be done
// gives the placement. Because little is remembered, a player who closes the screen or picks
// another item is led back to the fitting step.
bool MilestoneOnboarding::TryGetArmoryItemPlacement(Host& host, bool bow, Placement& p) {
    const MilestoneTuning& t = host.OnboardingTuning();
    const Kind kind = bow ? kBow : kArmor;
    if (equipDone_[kind]) return false;
    const MilestoneState& s = host.OnboardingGoalState();
    if (!s.isCompleted || s.isClaimed) return false;
    PlayerStats* stats = PlayerStats::Instance;
    // Used twice: before the search with the item of an earlier pass, and after it with the one
    // just found.
    auto equippedIsPending = [&] {
        return stats && (bow ? pendingBow_ && pendingBow_ == stats->equippedBow
                             : pendingArmor_ && pendingArmor_ == stats->equippedArmor);
    };
    const bool ownEquipped =
        stats && (bow ? IsOwnEquippedKept(ownBow_, BowManager::Instance, stats->equippedBow, StandardBowName, &BowName)
                      : IsOwnEquippedKept(ownArmor_, ArmorManager::Instance, stats->equippedArmor, StandardArmorName,
                                          &ArmorName));
    // The step may have been finished since the last pass. Returning false leaves the pointer free
    // for other uses, such as the claim.
    if (ownEquipped || equippedIsPending()) {
        MarkKindDone(host, kind);
        return false;
    }
    if (!host.OnboardingScreenOpen(t.armoryPanelToggleIndex))
        return host.OnboardingTogglePlacement(t.armoryPanelToggleIndex, t.armoryPanelTogglePointerOffset,
                                              t.armoryPanelTogglePointerDirection, p);
    ArmoryManager* armory = ArmoryManager::Instance;
    if (!armory) return false;

    engine::PanelGroup* asked = bow ? armory->bowUIGroup.get() : armory->armorUIGroup.get();
    engine::PanelGroup* other = bow ? armory->armorUIGroup.get() : armory->bowUIGroup.get();
    engine::Button* showList = bow ? armory->showBowsButton.get() : armory->showArmorsButton.get();
    // If the button that switches lists is hidden, the walk-through carries on instead of stopping
    // here.
    if (!IsListShown(asked, other) && ActiveButton(showList)) {
        p = {RectOf(showList), t.armoryFirstEquipSelectionPointerOffset, t.armoryFirstEquipSelectionPointerDirection};
        return ActiveRect(p.anchor);
    }

    engine::Button* upgradeAll = bow ? armory->bowUpgradeAllButton.get() : armory->armorUpgradeAllButton.get();
    // Listening starts before the pointer is placed, so the press it asks for is noticed. That
    // press sets upgradeAllDone_, and the next pass moves on.
    TrackUpgradeAllButton(kind, upgradeAll);
    bool& upgradeDone = upgradeAllDone_[kind];
    if (!upgradeDone) {
        // A grey button has nothing to level: that step is skipped. Its own flag, not the
        // list's fade, says grey.
        if (ActiveButton(upgradeAll) && upgradeAll->interactable) {
            p = {RectOf(upgradeAll), t.armoryFirstEquipUpgradeAllPointerOffset, t.armoryFirstEquipUpgradeAllPointerDirection};
            return ActiveRect(p.anchor);
        }
        // Stays skipped until ForgetKind, so the pointer does not jump back if the button lights
        // up in the middle of selecting.
        upgradeDone = true;
    }

    // The new item is the one whose ping shows (it beats what is equipped).
    engine::RectTransform* itemRect = nullptr;
    bool selected = false;
    // Generic because the bow and armour lists hold different button types. It takes the first
    // visible button with a ping; if that one has no item, the search ends without a result
    // instead of trying the next.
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
    const bool found = bow ? (BowManager::Instance && find(BowManager::Instance->Buttons(), pendingBow_))
                           : (ArmorManager::Instance && find(ArmorManager::Instance->Buttons(), pendingArmor_));
    // Without a marked item there is nothing to lead to, so the kind starts over. A later ping
    // begins again at the upgrade-all step.
    if (!found) {
        ForgetKind(kind);
        return false;
    }
    // The search has just set the pending item, which may be the one already worn, so the test is
    // repeated with it.
    if (equippedIsPending()) {
        MarkKindDone(host, kind);
        return false;
    }
    engine::Button* equip = bow ? armory->bowCard.equipButton.get() : armory->armorCard.equipButton.get();
    // The equip button counts only while the marked item is the selected one; otherwise it would
    // equip something else. Until then the pointer stays on the item.
    if (selected && ActiveButton(equip)) {
        p = {RectOf(equip), t.armoryFirstEquipEquipButtonPointerOffset, t.armoryFirstEquipEquipButtonPointerDirection};
        return ActiveRect(p.anchor);
    }
    p = {itemRect, t.armoryFirstEquipSelectionPointerOffset, t.armoryFirstEquipSelectionPointerDirection};
    return ActiveRect(p.anchor);
}

// Follows the same steps as the armoury, but for one spell known by name, so neither a ping nor a
// pending item is needed. If the catalogue lacks that spell, there is no placement.
bool MilestoneOnboarding::TryGetSpellPlacement(Host& host, Placement& p) {
    const MilestoneTuning& t = host.OnboardingTuning();
    if (equipDone_[kSpell]) return false;
    const MilestoneState& s = host.OnboardingGoalState();
    SpellManager* spells = SpellManager::Instance;
    if (!s.isCompleted || s.isClaimed || !spells) return false;
    const SpellRef spell = spells->GetSpellByName(FirstEquipSpellName);
    if (!spell) return false;
    // Any slot will do: an index of 0 or more means the spell is worn and the walk-through is
    // over.
    if (spells->GetEquippedSlotIndex(spell.get()) >= 0) {
        MarkKindDone(host, kSpell);
        return false;
    }
    if (!host.OnboardingScreenOpen(t.firstEquipSpellPanelToggleIndex))
        return host.OnboardingTogglePlacement(t.firstEquipSpellPanelToggleIndex, t.firstEquipSpellPanelToggleOffset,
                                              t.firstEquipSpellPanelToggleDirection, p);
    engine::Button* upgrade = spells->UpgradeButton();
    TrackUpgradeAllButton(kSpell, upgrade);
    // A hidden or grey button marks the step done and the same call goes on to the selection, so
    // the pointer does not vanish for a pass.
    if (!upgradeAllDone_[kSpell]) {
        if (!ActiveButton(upgrade) || !upgrade->interactable) {
            upgradeAllDone_[kSpell] = true;
        } else if (engine::RectTransform* rt = RectOf(upgrade); ActiveRect(rt)) {
            p = {rt, t.spellUpgradeAllPointerOffset, t.spellUpgradeAllPointerDirection};
            return true;
        }
    }
    // Matches by spell identity among the visible buttons. If the spell has none, no placement is
    // given, as selecting it would be impossible.
    SpellButton* entry = nullptr;
    for (const auto& ref : spells->InventoryButtons())
        if (SpellButton* b = ref.get(); b && b->spell.get() == spell.get() && b->gameObject()->activeInHierarchy()) {
            entry = b;
            break;
        }
    if (!entry) return false;
    SpellArmoryManager* loadout = spells->SpellArmory();
    engine::Button* equip = loadout ? loadout->equipButton.get() : nullptr;
    // Another selected spell would be equipped instead, so the pointer goes to the equip button
    // only when the right one is selected.
    if (spells->GetSelectedSpell().get() == spell.get() && ActiveButton(equip)) {
        p = {RectOf(equip), t.spellEquipPointerOffset, t.spellEquipPointerDirection};
        return ActiveRect(p.anchor);
    }
    p = {RectOf(entry), t.spellSelectionPointerOffset, t.spellSelectionPointerDirection};
    return ActiveRect(p.anchor);
}

// Pets have no upgrade-all step, and completion of the milestone is not required here, unlike for
// bows, armour and spells. The player is led to the summon screen, then to an owned pet, then to
// its equip button.
bool MilestoneOnboarding::TryGetPetPlacement(Host& host, Placement& p) {
    const MilestoneTuning& t = host.OnboardingTuning();
    if (petDone_) return false;
    const MilestoneHooks& hooks = MilestoneManager::GetHooks();
    if (hooks.isPetEquipped && hooks.isPetEquipped()) {
        MarkStepDone(host, petDone_, "FirstEquipPetDone");
        return false;
    }
    if (!host.OnboardingScreenOpen(t.summonPanelToggleIndex))
        return host.OnboardingTogglePlacement(t.summonPanelToggleIndex, t.summonPanelTogglePointerOffset,
                                              t.summonPanelTogglePointerDirection, p);
    // The screen comes from a hook and may be missing or not showing, in which case there is
    // nothing to point at yet.
    MilestonePetScreenView* screen = hooks.petScreen ? hooks.petScreen() : nullptr;
    if (!screen || !screen->IsScreenActive()) return false;
    // An open detail view takes precedence: with it visible the next step is equipping, not
    // picking a card.
    if (engine::Button* equip = screen->EquipButton(); screen->IsDetailVisible() && ActiveButton(equip)) {
        p = {RectOf(equip), t.firstEquipActionPointerOffset, t.firstEquipActionPointerDirection};
        return ActiveRect(p.anchor);
    }
    // The card can be null; ActiveRect turns that into false.
    p = {screen->FirstOwnedPetCard(), t.firstEquipSelectionPointerOffset, t.firstEquipSelectionPointerDirection};
    return ActiveRect(p.anchor);
}

// --- the soul-card intro -------------------------------------------------------------------------------

void MilestoneOnboarding::RememberSoulGuideSlot(Host& host, int slot) {
    // Every negative slot is stored as -1, so "none" has a single form.
    const int value = std::max(slot, -1);
    const std::string key = TrackKey("SoulGuideLastEquippedSlot");
    // The key must exist as well, so a first call with an unchanged -1 still writes it.
    if (value == soulGuideSlot_ && PPAdapter::HasKey(key)) return;
    // Memory changes even when storing is not allowed, unlike in MarkStepDone; the pointer then
    // stays consistent for this session.
    soulGuideSlot_ = value;
    if (!host.OnboardingMayStore()) return;
    PPAdapter::SetInt(key, value);
    PPAdapter::Save();
}

bool MilestoneOnboarding::TryGetRememberedEquippedSlot(Host& host, const MilestoneSoulCardScreenView& screen,
                                                       engine::RectTransform*& slotRect) {
    // slotRect is meant for use only when this returns true; on false it may be null or an
    // inactive rect.
    slotRect = nullptr;
    const int remembered = soulGuideSlot_;
    // The remembered slot wins while it is occupied and visible, which keeps the pointer on one
    // card. If slot 2 was remembered but is now empty and slot 0 is the first occupied, 0 is
    // stored and used from then on.
    if (remembered >= 0 && screen.IsEquippedSlotOccupied(remembered) && ActiveRect(screen.EquippedSlotRect(remembered))) {
        slotRect = screen.EquippedSlotRect(remembered);
        return true;
    }
    const int first = screen.FirstOccupiedEquippedSlot();
    if (first < 0) return false;
    RememberSoulGuideSlot(host, first);
    slotRect = screen.EquippedSlotRect(first);
    return ActiveRect(slotRect);
}

// Works only while the soul-card screen is present and open. It never points at the toggle that
// leads there, so with the screen closed the pointer is left to other rules.
bool MilestoneOnboarding::TryGetSoulCardPlacement(Host& host, Placement& p) {
    if (!SoulIntroActive(host)) return false;
    const MilestoneTuning& t = host.OnboardingTuning();
    const MilestoneHooks& hooks = MilestoneManager::GetHooks();
    MilestoneSoulCardScreenView* screen = hooks.soulCardScreen ? hooks.soulCardScreen() : nullptr;
    if (!screen || !screen->IsScreenPresent() || !host.OnboardingScreenOpen(t.soulArmoryPanelToggleIndex)) return false;
    // This splits the intro in two: with a card equipped the goal is to level it up, without one
    // the goal is to equip a card first.
    const bool anyEquipped = screen->FirstOccupiedEquippedSlot() >= 0;
    if (anyEquipped) {
        if (screen->SelectedCardEquippedSlot() >= 0 && screen->IsCardViewVisible()) {
            // The level-up button belongs to upgrade mode, so outside it the pointer goes to the
            // button that leads there. If the chosen button is hidden, the pointer falls back to
            // the equipped card's slot.
            engine::Button* target = screen->IsInUpgradeMode() ? screen->LvlUpButton() : screen->UpgradeButton();
            if (ActiveButton(target) && ActiveRect(RectOf(target))) {
                p = {RectOf(target),
                     screen->IsInUpgradeMode() ? t.soulIntroLvlUpButtonPointerOffset : t.soulIntroUpgradeButtonPointerOffset,
                     screen->IsInUpgradeMode() ? t.soulIntroLvlUpButtonPointerDirection : t.soulIntroUpgradeButtonPointerDirection};
                return true;
            }
        }
        engine::RectTransform* slot = nullptr;
        if (!TryGetRememberedEquippedSlot(host, *screen, slot)) return false;
        p = {slot, t.soulIntroEquippedCardPointerOffset, t.soulIntroEquippedCardPointerDirection};
        return true;
    }
    if (screen->HasSelectedCard() && screen->IsCardViewVisible()) {
        // With a card selected but its equip button hidden, the code falls through to the
        // inventory card.
        if (engine::Button* equip = screen->EquipButton(); ActiveButton(equip)) {
            p = {RectOf(equip), t.soulIntroEquipPointerOffset, t.soulIntroEquipPointerDirection};
            return ActiveRect(p.anchor);
        }
    }
    // Only a card inside the viewport is asked for, so the pointer doesn't land on one scrolled
    // out of sight. With the offset switched off it sits at zero; with no such card there is no
    // placement.
    p = {screen->FirstInventoryCardInViewport(),
         t.enableSoulIntroInventoryPointerOffset ? t.soulIntroInventoryPointerOffset : engine::Vector2{},
         t.soulIntroInventoryPointerDirection};
    return ActiveRect(p.anchor);
}
