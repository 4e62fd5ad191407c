/*
 * Mirrors the current loadout index and the boss mark between the spell manager and the soul
 * armory. Change events from either side arrive through the subscriptions made in OnEnable, and
 * the handlers copy the changed side's index onto the other. That copy can raise the other side's
 * event in turn, so suppress_ is held meanwhile and the echo is dropped. SyncOnce lines both sides
 * up on enable and after a toggle press, with masterWhenEnabled choosing which side wins. The link
 * toggles are kept on and hidden.
 */
#include "cards/LoadoutLinker.h"

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/TooltipSystem.h"
#include "cards/CardSaveKeys.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "spells/SpellManager.h"

namespace {

// Sets a flag for the length of a scope.
struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    // Puts back false, not the earlier value, so two Guards on one flag must not nest. The sync
    // methods test suppress_ before they take one.
    ~Guard() { flag = false; }
};

}  // namespace

// Both lists are remapped in place, which keeps toggle i paired with icon i.
void LoadoutLinker::OnCloned(const engine::CloneMap& map) {
    for (auto& t : linkToggles) t = map.Map(t);
    for (auto& i : linkToggleIcons) i = map.Map(i);
}

void LoadoutLinker::HoldPreferenceAtOne() {
    // Preferences are written out only when the value was not yet 1, as this runs again on each
    // SetLinkEnabled.
    if (CardSaveKeys::LoadoutLinkEnabled.Get() == 1) return;
    CardSaveKeys::LoadoutLinkEnabled.Set(1);
    MyGame::PPAdapter::Save();
}

void LoadoutLinker::Awake() {
    linkEnabled = AlwaysLinked;
    HoldPreferenceAtOne();
    // Held in toggleSubs_, which OnDisable leaves alone, so toggles subscribe once while events_
    // is rebuilt on each enable.
    for (const auto& toggle : linkToggles)
        if (engine::Toggle* t = toggle.get())
            toggleSubs_ += t->onValueChanged.Subscribe([this, t](bool on) { OnAnyLinkToggleChanged(t, on); });
    ApplyVisualsToAllToggles();
    HideLinkToggles();
}

void LoadoutLinker::OnEnable() {
    events_ += SpellManager::OnLoadoutChanged().Subscribe([this] { SyncFromSpells(); });
    events_ += SpellManager::OnBossLoadoutChanged().Subscribe([this] { SyncBossFromSpells(); });
    events_ += SoulArmoryManagerBody::OnCardLoadoutChanged().Subscribe([this] { SyncFromCards(); });
    events_ += SoulArmoryManagerBody::OnBossCardLoadoutChanged().Subscribe([this] { SyncBossFromCards(); });
    // Catches up on switches made while disabled, when no event was heard.
    SyncOnce();
}

void LoadoutLinker::OnDisable() { events_.Clear(); }

bool LoadoutLinker::ShouldSkipLinkSync() {
    return SaveSlotManager::CurrentSlot() == SaveSlot::Eternal || SaveSlotManager::IsSlotTransitioning() ||
           SaveSlotManager::AreWritesSuppressed();
}

void LoadoutLinker::SyncOnce() {
    SpellManager* spells = SpellManager::Instance;
    SoulArmoryManagerBody* cards = SoulArmoryManagerBody::Running();
    if (ShouldSkipLinkSync() || suppress_ || !spells || !cards) return;
    Guard g(suppress_);
    if (masterWhenEnabled == LinkMaster::Cards) {
        // The master's index is cut to what the other side has, then given to both. With cards on
        // 4 and 3 spell loadouts, last is 2: spells go to 2 and the cards come back to 2. The max
        // keeps the clamp's bounds in order when the count is 0.
        const int last = std::max(0, spells->LoadoutCount() - 1);
        const int index = std::clamp(cards->CurrentCardLoadoutIndex(), 0, last);
        if (spells->CurrentLoadoutIndex() != index) spells->SwitchLoadout(index);
        if (cards->CurrentCardLoadoutIndex() != index) cards->SwitchCardLoadout(index);
        SyncBossIndexFromCards();
    } else {
        const int last = std::max(0, cards->Loadouts().Count() - 1);
        const int index = std::clamp(spells->CurrentLoadoutIndex(), 0, last);
        if (cards->CurrentCardLoadoutIndex() != index) cards->SwitchCardLoadout(index);
        if (spells->CurrentLoadoutIndex() != index) spells->SwitchLoadout(index);
        SyncBossIndexFromSpells();
    }
}

void LoadoutLinker::SyncFromSpells() {
    SpellManager* spells = SpellManager::Instance;
    SoulArmoryManagerBody* cards = SoulArmoryManagerBody::Running();
    if (ShouldSkipLinkSync() || suppress_ || !linkEnabled || !cards || !spells) return;
    Guard g(suppress_);
    // Comparing first avoids a needless switch. The boss mark is copied under the same guard, so
    // one event settles both.
    if (cards->CurrentCardLoadoutIndex() != spells->CurrentLoadoutIndex()) cards->SwitchCardLoadout(spells->CurrentLoadoutIndex());
    SyncBossIndexFromSpells();
}

void LoadoutLinker::SyncFromCards() {
    SpellManager* spells = SpellManager::Instance;
    SoulArmoryManagerBody* cards = SoulArmoryManagerBody::Running();
    if (ShouldSkipLinkSync() || suppress_ || !linkEnabled || !spells || !cards) return;
    Guard g(suppress_);
    if (spells->CurrentLoadoutIndex() != cards->CurrentCardLoadoutIndex()) spells->SwitchLoadout(cards->CurrentCardLoadoutIndex());
    SyncBossIndexFromCards();
}

void LoadoutLinker::SyncBossFromSpells() {
    if (ShouldSkipLinkSync() || suppress_ || !linkEnabled || !SpellManager::Instance || !SoulArmoryManagerBody::Running())
        return;
    // The guard is taken here because the index helper does not look at suppress_; SyncOnce and
    // SyncFromSpells call it with the flag already set.
    Guard g(suppress_);
    SyncBossIndexFromSpells();
}

void LoadoutLinker::SyncBossFromCards() {
    if (ShouldSkipLinkSync() || suppress_ || !linkEnabled || !SpellManager::Instance || !SoulArmoryManagerBody::Running())
        return;
    Guard g(suppress_);
    SyncBossIndexFromCards();
}

void LoadoutLinker::SyncBossIndexFromSpells() {
    SpellManager* spells = SpellManager::Instance;
    SoulArmoryManagerBody* cards = SoulArmoryManagerBody::Running();
    if (ShouldSkipLinkSync() || !spells || !cards) return;
    int index = spells->BossLoadoutIndex();
    if (index < 0) {
        // A cleared mark is copied only when there are at least two spell loadouts; below that the
        // cards keep their mark.
        if (SpellManager::AvailableLoadoutCount < 2) return;
        index = -1;
    } else if (index >= cards->AvailableCardLoadoutCount()) {
        // A mark the cards have no loadout for is not copied. Clamping it would mark a different
        // loadout: spell mark 4 with 3 card loadouts changes nothing.
        return;
    }
    if (index != cards->BossCardLoadoutIndex()) cards->SetBossCardLoadoutIndex(index);
}

void LoadoutLinker::SyncBossIndexFromCards() {
    SpellManager* spells = SpellManager::Instance;
    SoulArmoryManagerBody* cards = SoulArmoryManagerBody::Running();
    if (ShouldSkipLinkSync() || !spells || !cards) return;
    // Same rules with the sides swapped: the card count decides whether a clear is copied, the
    // spell count whether a mark fits.
    int index = cards->BossCardLoadoutIndex();
    if (index < 0) {
        if (cards->AvailableCardLoadoutCount() < 2) return;
        index = -1;
    } else if (index >= SpellManager::AvailableLoadoutCount) {
        return;
    }
    if (index != spells->BossLoadoutIndex()) spells->SetBossLoadoutIndex(index);
}

void LoadoutLinker::OnAnyLinkToggleChanged(engine::Toggle* source, bool) {
    // A press either way gives the same result: the new state is ignored, the toggles are set on
    // again and the tooltip says "Linked".
    if (changingUI_) return;
    SetLinkEnabled(true, true);
    ShowLinkStateTooltip(source, true);
}

// Linking stays on whatever is asked: the preference is held at 1.
void LoadoutLinker::SetLinkEnabled(bool, bool syncNow) {
    linkEnabled = AlwaysLinked;
    HoldPreferenceAtOne();
    ApplyVisualsToAllToggles();
    HideLinkToggles();
    if (syncNow) SyncOnce();
}

void LoadoutLinker::ShowLinkStateTooltip(engine::Toggle* source, bool isOn) {
    if (TooltipSystem* tips = TooltipSystem::Instance; tips && source)
        tips->Show(isOn ? "Linked" : "Unlinked", &source->transform());
}

void LoadoutLinker::ApplyVisualsToAllToggles() {
    Guard g(changingUI_);
    for (size_t i = 0; i < linkToggles.size(); ++i) {
        engine::Toggle* t = linkToggles[i].get();
        if (!t) continue;
        // Set without notifying, so restoring the state does not come back as a press.
        t->SetIsOnWithoutNotify(true);
        // The icon list may be shorter than the toggle list or hold nulls; then the Image on the
        // toggle's own object is used.
        engine::Image* icon = i < linkToggleIcons.size() ? linkToggleIcons[i].get() : nullptr;
        if (!icon) icon = t->gameObject()->GetComponent<engine::Image>();
        if (!icon) continue;
        icon->spriteName = !activeSprite.empty() ? activeSprite : inactiveSprite;
        icon->color = activeColor;
    }
}

void LoadoutLinker::HideLinkToggles() {
    for (const auto& t : linkToggles)
        if (t) t->gameObject()->SetActive(false);
}
