/*
 * Runs the upgrade and slot-unlock panel of one bound pet copy. The panel finds the pet manager,
 * at once or by waiting, subscribes to its events and redraws currencies, cost, rows and bond bars
 * from its data. Upgrades from a click or a held button both pass through TryPerformRoll, and row
 * clicks pass through HandleUnlockClicked, a dialog and TryUnlockSlot. The held button and the
 * panel share suppressNextClickRoll, which stops one press from upgrading twice.
 */
#include "pets/PetStatRollPanel.h"

#include <algorithm>
#include <climits>

#include "app/data/TextTrim.h"
#include "app/format/NumberFormatter.h"
#include "app/ui/ConfirmationPanel.h"
#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/BigDouble.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetBondBreakpointProgressView.h"
#include "pets/PetManagerBody.h"

namespace {

// Skips a missing label and a text that hasn't changed, so repeated refreshes set nothing new.
void SetLabel(engine::Label* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // An empty search text would match at every position and the loop would not end.
    if (from.empty()) return;
    // The search resumes after the inserted text. The unlock message replaces "?" with a text that
    // itself ends in "?", which would otherwise be found again forever.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

std::string SpriteTag(const char* name) { return std::string("<sprite name=\"") + name + "\"/>"; }

// Negative amounts are shown as 0.
std::string Big(int value) { return NumberFormatter::FormatCurrency(engine::BigDouble(static_cast<double>(std::max(0, value)))); }

}  // namespace

// --- a row -------------------------------------------------------------------------------------

void PetStatRowView::OnCloned(const engine::CloneMap& map) {
    statLabel = map.Map(statLabel);
    ratingLabel = map.Map(ratingLabel);
    lockButton = map.Map(lockButton);
    unlockPanelButton = map.Map(unlockPanelButton);
    lockedStateButton = map.Map(lockedStateButton);
    lockedStateIcon = map.Map(lockedStateIcon);
    lockButtonIcon = map.Map(lockButtonIcon);
    // The copy captures the colours of its own labels on its next ApplySlotState.
    originalStatColorCaptured = originalRatingColorCaptured = false;
}

// Can be called repeatedly: it fills in just the missing controls, so a button is added to the
// lock icon at most once.
void PetStatRowView::ResolveInteractionTargets() {
    // The builder hands the unlock control; a row without one unlocks through its lock.
    if (!unlockPanelButton) unlockPanelButton = lockButton.get();
    if (!lockedStateButton && lockedStateIcon) {
        engine::Button* b = lockedStateIcon->gameObject()->GetComponent<engine::Button>();
        if (!b) {
            b = lockedStateIcon->gameObject()->AddComponent<engine::Button>();
            b->SetTargetGraphic(lockedStateIcon.get());
        }
        lockedStateButton = b;
    }
}

// Must run before clicks are subscribed, because the unlock controls may not be known until they
// are resolved here.
void PetStatRowView::PrepareInteractionTargets() {
    ResolveInteractionTargets();
    // Holding an unlock control must not upgrade.
    for (engine::Button* b : {unlockPanelButton.get(), lockedStateButton.get()})
        if (b)
            if (auto* hold = b->gameObject()->GetComponent<PetStatRollButton>()) hold->SetEnabled(false);
}

void PetStatRowView::ApplySlotState(const std::string& statText, const std::string& ratingText, bool isUnlocked,
                                    bool hasValue, bool isLocked) {
    ResolveInteractionTargets();
    if (engine::Label* s = statLabel.get()) {
        // The colour is taken once, before the first tint; taken later, the locked colour could
        // pass for the original.
        if (!originalStatColorCaptured) {
            originalStatColor = s->color;
            originalStatColorCaptured = true;
        }
        SetLabel(s, hasValue ? statText : std::string());
        // A locked slot that has a value still shows its text, but in the locked colour.
        s->color = isUnlocked ? originalStatColor : lockedStatColor;
    }
    if (engine::Label* r = ratingLabel.get()) {
        if (!originalRatingColorCaptured) {
            originalRatingColor = r->color;
            originalRatingColorCaptured = true;
        }
        // The second label needs both a value and a text; otherwise it is emptied and gets its
        // original colour back.
        if (hasValue && !ratingText.empty()) {
            SetLabel(r, ratingText);
            r->color = lockedMetaColor;
        } else {
            SetLabel(r, "");
            r->color = originalRatingColor;
        }
    }
    SetUnlockControlsVisible(!isUnlocked);
    UpdateLockIcon(isLocked);
}

void PetStatRowView::SetUnlockControlsVisible(bool visible) {
    if (engine::Button* b = unlockPanelButton.get(); b && b->gameObject()->activeSelf() != visible)
        b->gameObject()->SetActive(visible);
    if (engine::Image* i = lockedStateIcon.get(); i && i->gameObject()->activeSelf() != visible)
        i->gameObject()->SetActive(visible);
    // A lock button separate from the unlock control is hidden whatever the argument. When it
    // doubles as the unlock control, it follows visible above.
    if (engine::Button* l = lockButton.get(); l && l != unlockPanelButton.get() && l->gameObject()->activeSelf())
        l->gameObject()->SetActive(false);
}

void PetStatRowView::SetUnlockControlsInteractable(bool interactable) {
    if (engine::Button* b = unlockPanelButton.get()) b->interactable = interactable;
    if (engine::Button* b = lockedStateButton.get()) b->interactable = interactable;
    // The separate lock button never takes clicks; the comparison keeps this from undoing the
    // setting above when both are one button.
    if (engine::Button* l = lockButton.get(); l && l != unlockPanelButton.get()) l->interactable = false;
}

void PetStatRowView::UpdateLockIcon(bool isLocked) {
    engine::Image* i = lockButtonIcon.get();
    if (!i) return;
    const std::string& sprite = isLocked ? lockedSprite : unlockedSprite;
    // With no sprite name set, the icon keeps its present picture.
    if (!sprite.empty()) i->spriteName = sprite;
}

// --- the panel ---------------------------------------------------------------------------------

void PetStatRollPanel::OnCloned(const engine::CloneMap& map) {
    rollButton = map.Map(rollButton);
    rollCostLabel = map.Map(rollCostLabel);
    bondingStonesLabel = map.Map(bondingStonesLabel);
    awakeningStonesLabel = map.Map(awakeningStonesLabel);
    rowContainer = map.Map(rowContainer);
    bondBreakpointProgressView = map.Map(bondBreakpointProgressView);
    detailPanelBondBreakpointProgressView = map.Map(detailPanelBondBreakpointProgressView);
    // The bindings name the source panel's rows; EnsureRows builds new ones for the copy.
    rowBindings.clear();
    managerSubscribed = false;
}

PetManagerBody* PetStatRollPanel::Manager() {
    // Looked up again as long as the reference is empty, so callers must expect null until a
    // manager runs.
    if (!petManager) petManager = PetManagerBody::Running();
    return petManager.get();
}

void PetStatRollPanel::ResolveBondBar() {
    if (!bondBreakpointProgressView)
        bondBreakpointProgressView = gameObject()->GetComponentInChildren<PetBondBreakpointProgressView>(true);
}

// The upgrade click is subscribed here and held until OnDestroy, while the manager's events follow
// enabling and disabling.
void PetStatRollPanel::Awake() {
    ResolveBondBar();
    EnsureRows();
    if (engine::Button* b = rollButton.get()) {
        if (auto* label = b->gameObject()->GetComponentInChildren<engine::Label>(true)) SetLabel(label, "Upgrade");
        rollClick_ = b->onClick.Subscribe([this] { HandleRollClicked(); });
    }
}

void PetStatRollPanel::OnEnable() {
    ResolveBondBar();
    managerSubscribed = false;
    // Rows must exist before RefreshAll, which walks the bindings.
    EnsureRows();
    if (Manager()) {
        SubscribeManager();
        RefreshAll();
    } else if (!waitForManagerRoutine_.Running()) {
        waitForManagerRoutine_ = StartRoutine(WaitForManager());
    }
}

void PetStatRollPanel::OnDisable() {
    if (managerSubscribed) UnsubscribeManager();
    // Otherwise the wait could subscribe a disabled panel once a manager appears.
    StopRoutine(waitForManagerRoutine_);
}

void PetStatRollPanel::OnDestroy() {
    UnsubscribeManager();
    // The row handlers capture this panel, so they must be dropped before it goes.
    for (RowBinding& b : rowBindings) {
        b.UnlockPanelHandler.Reset();
        b.LockedIconHandler.Reset();
    }
    rowBindings.clear();
    rollClick_.Reset();
}

// Checks once per frame. The full refresh after subscribing picks up whatever changed before the
// events were connected.
engine::Routine PetStatRollPanel::WaitForManager() {
    while (!Manager()) co_await engine::NextFrame{};
    SubscribeManager();
    RefreshAll();
}

void PetStatRollPanel::SubscribeManager() {
    PetManagerBody* m = Manager();
    // The flag prevents a second set of handlers, which would repeat the work on each event.
    if (!m || managerSubscribed) return;
    managerSubs_ += m->BondingStonesChanged().Subscribe([this](int) {
        UpdateCurrencyDisplay();
        UpdateCostDisplay();
        RefreshRows();
    });
    // The upgrade price is in bonding stones, so the cost display is left alone here.
    managerSubs_ += m->AwakeningStonesChanged().Subscribe([this](int) {
        UpdateCurrencyDisplay();
        RefreshRows();
    });
    managerSubs_ += m->PetStatsChanged().Subscribe([this](PetInstanceRef i) {
        // Changes to other copies are ignored. The null test matters when nothing is bound, since
        // two null references would compare equal.
        if (i && i == currentInstance) RefreshAll();
    });
    managerSubscribed = true;
}

void PetStatRollPanel::UnsubscribeManager() {
    managerSubs_.Clear();
    managerSubscribed = false;
}

// Brings the number of bound rows up to n in steps: drop dead bindings, adopt rows already in the
// container, create the rest, then renumber. With three rows present and n = 4, one copy is made.
// Calling it again with enough rows just renumbers them.
void PetStatRollPanel::EnsureRows() {
    engine::RectTransform* containerRect = rowContainer.get();
    if (!containerRect) return;
    engine::Transform* container = &containerRect->transform();
    // Dead rows go first, or they would count towards n and no replacement would be made.
    std::erase_if(rowBindings, [](const RowBinding& b) { return !b.View; });
    const int n = std::clamp(rowCount, 1, PetStatRules::MaxPetStatSlots);
    for (PetStatRowView* row : container->gameObject()->GetComponentsInChildren<PetStatRowView>(true)) {
        if (static_cast<int>(rowBindings.size()) >= n) break;
        // On repeated calls the container also holds rows that are already bound; binding them
        // again would subscribe their clicks twice.
        const bool bound = std::any_of(rowBindings.begin(), rowBindings.end(),
                                       [row](const RowBinding& b) { return b.View.get() == row; });
        if (!bound) AddRowBinding(row);
    }
    while (static_cast<int>(rowBindings.size()) < n) {
        if (!rowPrefab) {
            engine::Log::Error("[PetStatRollPanel] Row prefab is not assigned. Cannot create additional rows.");
            // Without a template the count cannot grow, so staying in the loop would hang.
            break;
        }
        engine::GameObject* copy = engine::Instantiate(rowPrefab->gameObject(), container, false);
        copy->SetActive(true);
        AddRowBinding(copy->GetComponent<PetStatRowView>());
    }
    for (size_t i = 0; i < rowBindings.size(); ++i) {
        // The index is also the stat slot the row shows. If row 1 of 0, 1, 2 is gone, the old row
        // 2 becomes 1.
        rowBindings[i].Index = static_cast<int>(i);
        if (PetStatRowView* v = rowBindings[i].View.get()) v->gameObject()->SetName("PetStatRow_" + std::to_string(i));
    }
}

void PetStatRollPanel::AddRowBinding(PetStatRowView* row) {
    if (!row) return;
    // Resolves the buttons that are subscribed below.
    row->PrepareInteractionTargets();
    RowBinding binding;
    binding.Index = static_cast<int>(rowBindings.size());
    binding.View = row;
    rowBindings.push_back(std::move(binding));
    // The handlers read the binding's index when they fire: renumbering moves them along.
    const size_t at = rowBindings.size() - 1;
    // The handler finds its binding by this view and not by position in the list, which shifts
    // when dead rows are erased.
    engine::Ref<PetStatRowView> view = row;
    auto handler = [this, view] {
        for (const RowBinding& b : rowBindings)
            if (b.View == view) {
                HandleUnlockClicked(b.Index);
                return;
            }
    };
    if (engine::Button* b = row->UnlockPanelButton()) rowBindings[at].UnlockPanelHandler = b->onClick.Subscribe(handler);
    // If both controls are the same button, a second subscription would handle one click twice.
    if (engine::Button* b = row->LockedStateButton(); b && b != row->UnlockPanelButton())
        rowBindings[at].LockedIconHandler = b->onClick.Subscribe(handler);
}

PetStatRowView* PetStatRollPanel::RowAt(int index) const {
    for (const RowBinding& b : rowBindings)
        if (b.Index == index) return b.View.get();
    return nullptr;
}

void PetStatRollPanel::Bind(const PetInstanceRef& instance) {
    currentInstance = instance;
    RefreshAll();
}

// Binding nothing runs the same refresh, which disables the upgrade button, shows the rows as
// locked and clears the bond bars.
void PetStatRollPanel::Clear() { Bind(nullptr); }

void PetStatRollPanel::RefreshAll() {
    UpdateCurrencyDisplay();
    UpdateCostDisplay();
    RefreshRows();
    UpdateBondBreakpointProgress();
}

void PetStatRollPanel::UpdateCurrencyDisplay() {
    PetManagerBody* m = Manager();
    // With no manager the labels keep their last text.
    if (!m) return;
    SetLabel(bondingStonesLabel.get(), Big(m->BondingStones()));
    SetLabel(awakeningStonesLabel.get(), Big(m->AwakeningStones()));
}

void PetStatRollPanel::UpdateCostDisplay() {
    engine::Button* b = rollButton.get();
    if (!b) return;
    PetManagerBody* m = Manager();
    if (m && currentInstance) {
        int cost = 0;
        std::string reason;
        // Called for the cost it fills in; the result is ignored because the price is shown even
        // when the upgrade isn't possible.
        m->CanUpgradePet(currentInstance, cost, reason);
        SetLabel(rollCostLabel.get(), "Cost: " + Big(cost) + " " + SpriteTag(BondingStoneSpriteName));
        // Stays clickable when the upgrade is refused, so that a click can show the reason in a
        // tooltip.
        b->interactable = true;
    } else {
        b->interactable = false;
        SetLabel(rollCostLabel.get(), "");
    }
}

// The shared path for clicks and holding; the argument is not used. On failure it leaves the
// reason in lastUpgradeFailureReason, which HandleRollClicked turns into a tooltip, while the held
// button just looks at the result.
bool PetStatRollPanel::TryPerformRoll(bool) {
    PetManagerBody* m = Manager();
    if (!m || !currentInstance) {
        // A blank reason makes ShowTooltipAt show nothing.
        lastUpgradeFailureReason.clear();
        UpdateCostDisplay();
        return false;
    }
    int cost = 0;
    std::string reason;
    const bool allowed = m->CanUpgradePet(currentInstance, cost, reason);
    if (allowed && m->TryUpgradePet(currentInstance)) {
        lastUpgradeFailureReason.clear();
        RefreshAll();
        return true;
    }
    // The check passed but the upgrade failed, so the check runs again to get a reason for the
    // present state.
    if (allowed) m->CanUpgradePet(currentInstance, cost, reason);
    lastUpgradeFailureReason = reason;
    UpdateCostDisplay();
    return false;
}

void PetStatRollPanel::HandleRollClicked() {
    // The press that led to this click has already upgraded through the held button. The flag is
    // used up here, so the next click counts again.
    if (suppressNextClickRoll) {
        suppressNextClickRoll = false;
        return;
    }
    if (!TryPerformRoll(false)) ShowUpgradeFailureTooltip(lastUpgradeFailureReason);
}

void PetStatRollPanel::ShowTooltipAt(const std::string& message, engine::Transform* anchor) {
    TooltipSystem* tooltips = TooltipSystem::Instance;
    if (MyGame::text::IsBlank(message) || !tooltips) return;
    // Shown for at least 0.1 s, even if the set duration is zero or negative.
    tooltips->Show(message, anchor, std::max(0.1f, upgradeFailureTooltipDuration), upgradeFailureTooltipBackground,
                   upgradeFailureTooltipTextColor, 0.5f, {0, 0}, true, 0);
}

void PetStatRollPanel::ShowUpgradeFailureTooltip(const std::string& message) {
    // Falls back to the panel itself when there is no upgrade button to point at.
    ShowTooltipAt(message, rollButton ? &rollButton->transform() : &transform());
}

void PetStatRollPanel::RefreshRows() {
    for (const RowBinding& b : rowBindings) RefreshRow(b.Index);
}

std::string PetStatRollPanel::FormatStatName(StatType type) {
    switch (type) {
        case StatType::None: return "Stat";
        case StatType::AttackSpeed: return "Attack Speed";
        case StatType::CritDamage: return "Crit Damage";
        case StatType::FlatHP: return "Health";
        case StatType::MaxHPPercent: return "Max HP";
        case StatType::LifeRegenFlat: return "Life Regen";
        case StatType::SoulPowerChance: return "Soul Chance";
        case StatType::SpellDamageGlobal: return "Spell Damage";
        case StatType::AbilityHaste: return "Ability Haste";
        case StatType::CooldownReductionFlat: return "Spell Cooldown";
        // An empty name makes FormatStatLabel show the value alone.
        case StatType::SingleSpellExtraCharge: return "";
        case StatType::AttackDamagePercent: return "Attack Damage";
        case StatType::PassiveCooldown: return "Pet Passive CDR";
        case StatType::PetDamage: return "Pet Damage";
        default: break;
    }
    const std::string_view raw = StatTypeName(type);
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Puts a space before a capital that doesn't follow another capital: "CritChance" becomes
        // "Crit Chance", and a run such as "HP" stays together.
        if (i > 0 && c >= 'A' && c <= 'Z' && !(raw[i - 1] >= 'A' && raw[i - 1] <= 'Z')) out += ' ';
        out += c;
    }
    return out;
}

std::string PetStatRollPanel::FormatStatLabel(const PetStatSlot& slot) {
    const std::string name = FormatStatName(slot.statType);
    std::string value = slot.displayValue;
    // These two stats are shown as plain percents: "+12" becomes "12%", giving "Pet Passive CDR
    // 12%". A text that already has a percent sign doesn't get a second one.
    if (slot.statType == StatType::PassiveCooldown || slot.statType == StatType::PetDamage) {
        if (!value.empty() && value.front() == '+') value.erase(0, 1);
        value = std::string(MyGame::text::Trim(value));
        if (!MyGame::text::IsBlank(value) && value.find('%') == std::string::npos) value += "%";
    }
    if (MyGame::text::IsBlank(name)) return value;
    if (MyGame::text::IsBlank(value)) return name;
    return name + " " + value;
}

bool PetStatRollPanel::CanAttemptUnlockSlot(const PetManagerBody* manager, const PetInstance* instance, int slot) {
    if (!manager || !instance || !instance->pet || slot <= 0) return false;
    // INT_MAX is the cost that marks a slot as not open to awakening.
    if (PetProgressRules::GetAwakeningUnlockCostForSlot(slot) == INT_MAX) return false;
    // Slots open strictly in order: with 2 awakened, just slot 3 qualifies. Stones aren't checked
    // here, so the control stays clickable and HandleUnlockClicked can report a shortage.
    return slot == instance->awakenedUnlockedSlotCount + 1;
}

void PetStatRollPanel::RefreshRow(int index) {
    PetStatRowView* row = RowAt(index);
    if (!row) return;
    PetManagerBody* m = Manager();
    // Stays null without a manager, a bound copy or a slot at this index, and the row is then
    // drawn as locked. It points into the manager's list, so it is used within this call and not
    // kept.
    const PetStatSlot* slot = nullptr;
    if (m && currentInstance) {
        const std::vector<PetStatSlot>& slots = m->GetStatSlots(currentInstance);
        if (index >= 0 && index < static_cast<int>(slots.size())) slot = &slots[static_cast<size_t>(index)];
    }
    const bool unlocked = slot && slot->isUnlocked;
    const bool hasValue = slot && slot->hasValue;
    const std::string statText = slot ? FormatStatLabel(*slot) : std::string();
    std::string meta;
    if (!unlocked) {
        if (!m || !currentInstance) meta = "Locked";
        else
            meta = "Unlock: " + std::to_string(PetProgressRules::GetAwakeningUnlockCostForSlot(index)) +
                   SpriteTag(AwakeningStoneSpriteName);
    }
    row->ApplySlotState(statText, meta, unlocked, hasValue, !unlocked);
    row->SetUnlockControlsVisible(!unlocked);
    // Locked rows further down show their controls but don't react until their turn comes.
    row->SetUnlockControlsInteractable(!unlocked && CanAttemptUnlockSlot(m, currentInstance.get(), index));
    row->UpdateLockIcon(!unlocked);
}

void PetStatRollPanel::UpdateBondBreakpointProgress() {
    ResolveBondBar();
    for (PetBondBreakpointProgressView* bar :
         {bondBreakpointProgressView.get(), detailPanelBondBreakpointProgressView.get()}) {
        if (!bar) continue;
        // The level is read anew on each refresh; with nothing bound, the bar is cleared.
        if (currentInstance) bar->SetBondLevel(currentInstance->bondLevel);
        else bar->Clear();
    }
}

// --- awakening a slot --------------------------------------------------------------------------

std::string PetStatRollPanel::BuildUnlockConfirmationMessage(int cost) const {
    const std::string f = Big(cost);
    const std::string tag = SpriteTag(AwakeningConfirmationSpriteName);
    // Without a template a built-in question is used.
    if (unlockConfirmationMessageTemplate.empty()) return "Unlock this stat for " + f + " " + tag + "?";
    std::string text = unlockConfirmationMessageTemplate;
    // "{0}" stands for the formatted cost, and the words "Soul Power" give way to the icon.
    ReplaceAll(text, "{0}", f);
    ReplaceAll(text, "Soul Power", tag);
    // Runs when the text has no icon yet and puts one before each question mark. "Unlock for {0}?"
    // with a cost shown as 5 reads "Unlock for 5", then the icon and "?".
    if (text.find("<sprite") == std::string::npos) ReplaceAll(text, "?", " " + tag + "?");
    return text;
}

std::string PetStatRollPanel::BuildNotEnoughAwakeningSoulsTooltipMessage() const {
    std::string text = std::string(MyGame::text::Trim(notEnoughAwakeningSoulsTooltipText));
    // Text that is empty or blank gets the default; an icon is added below unless the text brings
    // its own.
    if (text.empty()) text = "Not enough Awakening Souls";
    if (text.find("<sprite") == std::string::npos) text += " " + SpriteTag(AwakeningStoneSpriteName);
    return text;
}

void PetStatRollPanel::HandleUnlockClicked(int slot) {
    PetManagerBody* m = Manager();
    if (!m || !currentInstance) return;
    int requiredStar = 0, cost = 0;
    // Also fills in the cost, which is used by the dialog text and by the shortage test below.
    if (m->CanUnlockAwakenedSlot(currentInstance, slot, requiredStar, cost)) {
        ConfirmationPanel* dialog = ResolveUnlockConfirmationPanel();
        if (!dialog) {
            // With no dialog to ask in, the slot is unlocked straight away.
            TryUnlockSlot(slot);
            return;
        }
        // The dialog may be answered after the panel is gone; the reference then yields null and
        // nothing happens.
        engine::Ref<PetStatRollPanel> self = this;
        dialog->Show(unlockConfirmationTitle, BuildUnlockConfirmationMessage(cost),
                     [self, slot] {
                         if (PetStatRollPanel* p = self.get()) p->TryUnlockSlot(slot);
                     },
                     nullptr, ConfirmationPanel::DialogButtonStyle::Default);
        return;
    }
    // The tooltip speaks of missing souls, so it appears just when the slot is next in line and
    // the stones are too few. Other refusals only redraw the cost and the row.
    if (CanAttemptUnlockSlot(m, currentInstance.get(), slot) && m->AwakeningStones() < std::max(0, cost))
        ShowUnlockFailureTooltip(slot);
    UpdateCostDisplay();
    RefreshRow(slot);
}

bool PetStatRollPanel::TryUnlockSlot(int slot) {
    PetManagerBody* m = Manager();
    const bool ok = m && m->TryUnlockAwakenedSlot(currentInstance, slot);
    UpdateCostDisplay();
    RefreshRow(slot);
    // All rows are redrawn because opening one slot makes the next one available.
    RefreshRows();
    return ok;
}

void PetStatRollPanel::ShowUnlockFailureTooltip(int slot) {
    // The tooltip points at the row's unlock control, else its lock icon, else the row, and at the
    // panel when there is no such row.
    engine::Transform* anchor = &transform();
    if (PetStatRowView* row = RowAt(slot)) {
        if (engine::Button* b = row->UnlockPanelButton()) anchor = &b->transform();
        else if (engine::Button* l = row->LockedStateButton()) anchor = &l->transform();
        else anchor = &row->transform();
    }
    ShowTooltipAt(BuildNotEnoughAwakeningSoulsTooltipMessage(), anchor);
}

// The game's one yes/no dialog stands for the dialog resource: the scene hands over the
// shell's dialog of that name (a second copy would break its one-dialog-at-a-time rule).
ConfirmationPanel* PetStatRollPanel::ResolveUnlockConfirmationPanel() {
    // A dialog found once is reused as long as it exists.
    if (ConfirmationPanel* live = unlockConfirmationPanel.get()) return live;
    if (ConfirmationPanel* given = unlockConfirmationPanelPrefab.get()) {
        unlockConfirmationPanel = given;
        return given;
    }
    const std::string path = UnlockConfirmationPanelPath();
    engine::Log::Error("[PetStatRollPanel] Could not load ConfirmationPanel prefab from Resources/" + path + ".");
    return nullptr;
}

std::string PetStatRollPanel::UnlockConfirmationPanelPath() const {
    return MyGame::text::IsBlank(unlockConfirmationPanelResourcePath) ? std::string("ConfirmationPanel")
                                                                      : unlockConfirmationPanelResourcePath;
}

// --- the hold-to-repeat button -----------------------------------------------------------------

void PetStatRollButton::OnCloned(const engine::CloneMap& map) {
    rollPanel = map.Map(rollPanel);
    button = map.Map(button);
}

void PetStatRollButton::Awake() {
    // References that were already assigned are kept.
    if (!button) button = GetComponent<engine::Button>();
    if (!rollPanel) rollPanel = GetComponentInParent<PetStatRollPanel>(true);
}

// A missing button counts as usable here, whereas repeating requires one.
bool PetStatRollButton::Interactable() const { return !button || button->IsInteractable(); }

bool PetStatRollButton::TryRoll() {
    PetStatRollPanel* panel = rollPanel.get();
    return panel && panel->TryPerformRoll(false);
}

void PetStatRollButton::OnPointerDown(engine::PointerEventData&) {
    if (button && !button->IsInteractable()) return;
    holdTime = 0;
    isPointerDown = true;
    isContinuousActive = false;
    // The first upgrade happens on the press itself, not after the delay; repeating is scheduled
    // only if it succeeds.
    if (TryRoll()) {
        // The click that ends this press would otherwise upgrade a second time.
        if (PetStatRollPanel* panel = rollPanel.get()) panel->suppressNextClickRoll = true;
        nextRollTime = engine::Time::time() + std::max(0.0001f, startInterval);
        // Drops a start still pending from an earlier press, so that one start is scheduled at a
        // time.
        CancelInvoke(StartContinuousInvoke);
        Invoke(StartContinuousInvoke, initialDelay, [this] { StartContinuous(); });
    } else {
        // The click that ends this press tries again and says why it failed.
        isPointerDown = false;
    }
}

void PetStatRollButton::StartContinuous() {
    // The state is checked again because the pointer or the button may have changed during the
    // delay.
    if (!isPointerDown || !button || !button->IsInteractable()) return;
    isContinuousActive = true;
    nextRollTime = engine::Time::time() + currentInterval;
}

void PetStatRollButton::Update() {
    if (!isPointerDown || !button || !button->IsInteractable()) return;
    // Counts from the press, so the initial delay is already part of the speed-up.
    holdTime += engine::Time::deltaTime();
    // A fade time of zero or less jumps straight to the end interval.
    const float k = fadeInTime <= 0 ? 1.0f : std::clamp(holdTime / std::max(0.0001f, fadeInTime), 0.0f, 1.0f);
    // Moves evenly from the start to the end interval. If these were 0.4 and 0.1 with a fade of 2
    // s, one second of holding would give 0.25.
    currentInterval = startInterval + (endInterval - startInterval) * k;
    const float now = engine::Time::time();
    if (!isContinuousActive || now < nextRollTime) return;
    if (TryRoll()) {
        if (PetStatRollPanel* panel = rollPanel.get()) panel->suppressNextClickRoll = true;
        // Counted from now, not from the planned time, so a slow frame isn't followed by a burst
        // of catch-up upgrades.
        nextRollTime = now + currentInterval;
    } else {
        // A refused upgrade ends the repeating; it takes a new press to start it again.
        isContinuousActive = false;
    }
}

void PetStatRollButton::OnPointerUp(engine::PointerEventData&) { Release(); }
void PetStatRollButton::OnPointerExit(engine::PointerEventData&) { Release(); }
void PetStatRollButton::OnDisable() { Release(); }

// Shared by releasing, leaving the button and disabling it, so none of these leaves a scheduled
// start or a running repeat behind. suppressNextClickRoll is left as it is for HandleRollClicked
// to use up.
void PetStatRollButton::Release() {
    CancelInvoke(StartContinuousInvoke);
    isPointerDown = false;
    isContinuousActive = false;
    holdTime = 0;
}
