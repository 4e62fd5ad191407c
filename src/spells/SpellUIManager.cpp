/*
 * Drives one spell slot view, which either casts its spell in combat or takes part in equipping in
 * the armory, as slotInteractionMode decides. The slot keeps no spell state: each drawn frame
 * reads the manager's equipped entry for spellSlotIndex and writes the icon, charges, colours and
 * cooldown fill from it, and manager events ask for further redraws. A slot is open only when
 * progression allows it and the manager reports no external lock, and that test comes before the
 * drawing of either mode. Taps go back to the manager, whose changed state shows at the next
 * redraw. The fill's own colour has to be cached before any cooldown tint is applied.
 */
#include "spells/SpellUIManager.h"

#include <algorithm>

#include "app/save/SaveSlotManager.h"
#include "app/ui/TooltipSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellButton.h"
#include "spells/SpellManagerBody.h"
#include "state/RunView.h"

// Points the references at the clone's own parts; left alone, a cloned slot would go on drawing
// into the slot it was copied from. A new reference to a part of the slot needs a line here too.
void SpellUIManager::OnCloned(const engine::CloneMap& map) {
    spellButton = map.Map(spellButton);
    cooldownFillImage = map.Map(cooldownFillImage);
    selectionFeedbackImage = map.Map(selectionFeedbackImage);
    armorySlotPingSignal = map.Map(armorySlotPingSignal);
    iconImage = map.Map(iconImage);
    chargesLabel = map.Map(chargesLabel);
    frame = map.Map(frame);
}

void SpellUIManager::Awake() { CacheCooldownFillColor(); }

void SpellUIManager::OnEnable() {
    worldSub_ = RunView::OnWorldNumberChanged().Subscribe([this](int w) { OnWorldChanged(w); });
    // This does nothing if no manager is running yet, which is why Start tries again.
    SubscribeToSpellManagerEvents();
}

void SpellUIManager::Start() {
    if (slotInteractionMode == SlotInteractionMode::ArmoryEquip) EnsureArmorySlotPingSignal();
    if (engine::Button* b = spellButton.get()) clickSub_ = b->onClick.Subscribe([this] { OnSpellButtonClicked(); });
    // Covers a fill image that was assigned only after Awake ran. It must come before
    // UpdateCooldownFill below, which may tint the image.
    if (!hasCachedCooldownFillColor_) CacheCooldownFillColor();
    SubscribeToSpellManagerEvents();
    UpdateSpellButton();
    UpdateCooldownFill();
}

void SpellUIManager::Update() {
    if (engine::Engine::headlessStep()) {
        // Nothing to draw; only the lock check's effect stays, as it brings the spell
        // manager's slot locks up to date at this point of the frame.
        // Most frames the locks are current already: that answer needs no progression check.
        if (spellButton && spellManager && spellSlotIndex >= 0 && spellSlotIndex < SpellManagerBody::ExpectedSlots &&
            !spellManager->ExternalSlotLocksCurrent())
            KeepSlotLocksCurrent();
        return;
    }
    UpdateSpellButton();
    UpdateCooldownFill();
}

// The click subscription is kept, because Start makes it and OnEnable does not; it is dropped in
// OnDestroy.
void SpellUIManager::OnDisable() {
    SetArmorySlotPingVisible(false);
    worldSub_.Reset();
    UnsubscribeFromSpellManagerEvents();
}

void SpellUIManager::OnDestroy() {
    SetArmorySlotPingVisible(false);
    UnsubscribeFromSpellManagerEvents();
    clickSub_.Reset();
}

void SpellUIManager::SubscribeToSpellManagerEvents() {
    // The stored manager marks the subscriptions as made, so OnEnable and Start can both call this
    // without doubling the handlers. With no running manager nothing is stored and a later call
    // can still succeed.
    if (subscribedSpellManager_) return;
    SpellManagerBody* m = SpellManagerBody::Running();
    if (!m) return;
    subscribedSpellManager_ = m;
    resetSub_ = m->CooldownsReset().Subscribe([this] { RefreshUI(); });
    modeSub_ = m->EquipSelectionChanged().Subscribe([this] { RefreshUI(); });
    loadoutSub_ = SpellManagerBody::OnLoadoutChanged().Subscribe([this] { RefreshUI(); });
}

void SpellUIManager::UnsubscribeFromSpellManagerEvents() {
    resetSub_.Reset();
    modeSub_.Reset();
    loadoutSub_.Reset();
    subscribedSpellManager_ = nullptr;
}

// The mode is stored first because the calls below read it. Preparing the ping marker leaves a new
// one hidden; the redraw at the end decides whether it shows.
void SpellUIManager::SetInteractionMode(SlotInteractionMode mode) {
    slotInteractionMode = mode;
    if (mode == SlotInteractionMode::ArmoryEquip) EnsureArmorySlotPingSignal();
    else SetArmorySlotPingVisible(false);
    UpdateSpellButton();
}

bool SpellUIManager::IsSlotLockedByProgression() const {
    // In the Eternal save slot worlds do not count: indexes 0 to 3 are open and higher ones are
    // locked. Elsewhere the world must reach the requirement, so with 21 required, world 20 is
    // locked and 21 is open. Without a run the slot is locked.
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) return spellSlotIndex > 3;
    const RunView* run = RunView::Current();
    return !run || run->WorldNumber() < requiredWorldNumber;
}

bool SpellUIManager::IsSlotUnlocked() const {
    if (IsSlotLockedByProgression()) return false;
    const SpellManagerBody* m = spellManager.get();
    // A slot without a manager is judged by progression alone.
    return !m || !m->IsSlotExternallyLocked(spellSlotIndex);
}

void SpellUIManager::KeepSlotLocksCurrent() const {
    // IsSlotUnlocked stops at the same point for such a slot and does not ask the manager, so a
    // headless step has the same effect on the locks as a drawn one.
    if (IsSlotLockedByProgression()) return;
    // IsSlotExternallyLocked does this first, for any slot in range.
    if (SpellManagerBody* m = spellManager.get(); m && spellSlotIndex >= 0 && spellSlotIndex < SpellManagerBody::ExpectedSlots)
        m->EnsureExternalSlotLocksCurrent(false);
}

// --- redraw --------------------------------------------------------------------------------

void SpellUIManager::SetPressable(bool pressable) {
    if (engine::Button* b = spellButton.get(); b && b->interactable != pressable) b->interactable = pressable;
}

// The image should be enabled exactly when a sprite is named, so the two flags compared below
// being equal means that its state has to flip.
void SpellUIManager::SetIcon(engine::Image* image, const std::string& sprite, engine::Color tint) {
    if (!image) return;
    if (image->spriteName != sprite) image->spriteName = sprite;
    image->color = tint;
    // An image without a sprite would draw a plain box over the slot.
    if (image->enabled() == sprite.empty()) image->SetEnabled(!sprite.empty());
}

void SpellUIManager::SetLabel(engine::Label* label, int charges, int maxCharges) {
    if (!label) return;
    // Spells with a single charge show no count. Folding 0/1 and 1/1 into 0/0 also keeps the text
    // from being rewritten whenever that one charge is spent or regained.
    if (maxCharges <= 1) charges = maxCharges = 0;
    // The last shown numbers stand in for the label's text, so the text must be changed only
    // through here. Charges 2 of 3 read "(2/3)".
    if (charges == shownCharges_ && maxCharges == shownMaxCharges_) return;
    shownCharges_ = charges;
    shownMaxCharges_ = maxCharges;
    label->SetText(maxCharges > 1 ? "(" + std::to_string(charges) + "/" + std::to_string(maxCharges) + ")" : std::string());
}

// The order of the branches matters: a locked slot is finished before either mode is looked at,
// and the armory branch returns before the combat drawing, so charges and cast locks affect only
// combat slots.
void SpellUIManager::UpdateSpellButton() {
    SpellManagerBody* m = spellManager.get();
    if (!spellButton || !m || spellSlotIndex < 0 || spellSlotIndex >= SpellManagerBody::ExpectedSlots) {
        SetArmorySlotPingVisible(false);
        return;
    }
    const SpellInstance* entry = m->EquippedSlots()[static_cast<size_t>(spellSlotIndex)].get();
    engine::Image* image = iconImage.get();
    engine::Label* label = chargesLabel.get();
    const bool hasSpell = entry && entry->spell;
    // This is the colour for an open slot; the locked branch below overwrites it.
    if (engine::Image* f = frame.get())
        f->color = hasSpell ? SpellArmoryManager::RarityColor(entry->spell->rarity) : engine::Color{0.3f, 0.32f, 0.4f, 1};

    if (!IsSlotUnlocked()) {
        SetArmorySlotPingVisible(false);
        // A slot a pet holds shows that pet, in the pets' colour, not the progression lock.
        const std::string petIcon = IsSlotLockedByProgression() ? std::string() : m->ExternalSlotLockIcon(spellSlotIndex);
        // The pet's picture is asked for only when progression has opened the slot, so a slot
        // locked both ways shows the padlock. A holder without a picture also gets the padlock and
        // the grey frame.
        if (!petIcon.empty()) SetIcon(image, petIcon, equippedSlotColor);
        else if (image && !lockedSlotSprite.empty()) SetIcon(image, lockedSlotSprite, lockedSlotColor);
        SetLabel(label, 0, 0);
        SetPressable(false);
        HideCooldownFill();
        SetSelectionFeedbackVisual(false, {});
        if (engine::Image* f = frame.get()) f->color = petIcon.empty() ? engine::Color{0.22f, 0.23f, 0.28f, 1} : petHeldSlotColor;
        return;
    }
    if (slotInteractionMode == SlotInteractionMode::ArmoryEquip) {
        // While the manager waits for a slot to be picked, every open armory slot is a target: it
        // is highlighted and pressable whether it is filled or empty. Only the tint changes, so
        // the icon stays as last drawn.
        if (m->IsSelectingSlot()) {
            SetArmorySlotPingVisible(false);
            if (image) image->color = armoryReplaceSelectionColor;
            SetSelectionFeedbackVisual(true, armoryReplaceSelectionColor);
            SetPressable(true);
        } else {
            UpdateArmorySlotButton(image, label, entry);
        }
        return;
    }
    SetArmorySlotPingVisible(false);
    if (hasSpell) {
        SetIcon(image, entry->spell->icon, equippedSlotColor);
        if (entry->isPendingCast) {
            if (image) image->color = pendingCastColor;
            SetPressable(false);
            return;
        }
        SetSelectionFeedbackVisual(false, {});
        SetLabel(label, entry->currentCharges, entry->maxCharges);
        // The cast lock between casts matters only to spells with two or more charges. At 2 of 3
        // charges with 0.4 left on the lock the button is off; at 1 of 1 it is on whatever the
        // timer says. HandleCombatSlotClick applies the same rule.
        SetPressable(entry->currentCharges >= 1 && (entry->maxCharges < 2 || entry->castLockTimer <= 0));
    } else {
        SetPressable(false);
        SetIcon(image, {}, emptySlotColor);
        SetLabel(label, 0, 0);
        SetSelectionFeedbackVisual(false, {});
    }
}

// Relies on UpdateSpellButton having checked that the manager exists, the index is in range and
// the slot is open; the manager is used here without another test.
void SpellUIManager::UpdateArmorySlotButton(engine::Image* image, engine::Label* label, const SpellInstance* entry) {
    SpellManagerBody* m = spellManager.get();
    const bool waitsForSpell = m->IsSelectingSpellForSlot() && m->GetSelectingSpellForSlotIndex() == spellSlotIndex;
    const bool hasSpell = entry && entry->spell;
    const bool isSelected = hasSpell && m->IsSpellSelected(entry->spell.get());
    // Waiting for a spell takes precedence over focus. A slot also counts as focused when its
    // spell is the selected one, even if the focused index names another slot.
    const bool focused = !waitsForSpell && (m->GetFocusedArmorySlotIndex() == spellSlotIndex || isSelected);
    if (hasSpell) SetIcon(image, entry->spell->icon, focused ? armoryEquippedSelectionColor : equippedSlotColor);
    else SetIcon(image, {}, waitsForSpell ? armoryEquippedSelectionColor : emptySlotColor);
    SetLabel(label, 0, 0);
    SetPressable(true);
    SetSelectionFeedbackVisual(waitsForSpell || focused, armoryEquippedSelectionColor);
    RefreshArmorySlotPing(hasSpell);
}

void SpellUIManager::CacheCooldownFillColor() {
    if (engine::Image* fill = cooldownFillImage.get()) {
        cachedCooldownFillColor_ = fill->color;
        hasCachedCooldownFillColor_ = true;
    }
}

// Undoes the cast lock and pending tints. Until a base colour has been cached it leaves the image
// alone.
void SpellUIManager::RestoreCooldownFillBaseColor() {
    if (engine::Image* fill = cooldownFillImage.get(); fill && hasCachedCooldownFillColor_)
        fill->color = cachedCooldownFillColor_;
}

// The base colour is put back as well, so a fill hidden during a cast lock does not reappear in
// that tint.
void SpellUIManager::HideCooldownFill() {
    engine::Image* fill = cooldownFillImage.get();
    if (!fill) return;
    fill->fillAmount = 0;
    if (fill->enabled()) fill->SetEnabled(false);
    RestoreCooldownFillBaseColor();
}

void SpellUIManager::UpdateCooldownFill() {
    engine::Image* fill = cooldownFillImage.get();
    if (!fill) return;
    SpellManagerBody* m = spellManager.get();
    const SpellInstance* entry =
        m && spellSlotIndex >= 0 && spellSlotIndex < SpellManagerBody::ExpectedSlots
            ? m->EquippedSlots()[static_cast<size_t>(spellSlotIndex)].get()
            : nullptr;
    // A non-null entry implies a non-null manager, which the lines below depend on.
    if (slotInteractionMode != SlotInteractionMode::CombatCast || !entry || !entry->spell || !IsSlotUnlocked()) {
        HideCooldownFill();
        return;
    }
    // The floor keeps the divisions below from dividing by zero when the final cooldown is zero.
    const float f = std::max(m->GetFinalCooldown(*entry), 0.0001f);
    float fraction;
    // The fill lies over the icon: the lock and pending colours keep the base fill's see-through alpha.
    const float alpha = hasCachedCooldownFillColor_ ? cachedCooldownFillColor_.a : 1.0f;
    // The cast lock comes first, then a pending cast, then the plain cooldown. With 0.3 left of a
    // 0.6 lock the fill stands at one half in the inner colour, even if a charge is recharging at
    // the same time.
    if (entry->maxCharges > 1 && entry->castLockTimer > 0) {
        fill->color = innerCooldownColor.WithAlpha(innerCooldownColor.a * alpha);
        fraction = entry->castLockTimer / std::max(entry->castLockDuration, 0.0001f);
    } else if (entry->isPendingCast) {
        fill->color = pendingCastColor.WithAlpha(pendingCastColor.a * alpha);
        // A cast that waits with its cooldown already over fills the whole icon, so the pending
        // state remains visible.
        fraction = entry->currentCooldown <= 0 ? 1.0f : entry->currentCooldown / f;
    } else {
        RestoreCooldownFillBaseColor();
        if (entry->currentCooldown <= 0) {
            HideCooldownFill();
            return;
        }
        // With 2.5 left of a final cooldown of 10, a quarter of the fill remains.
        fraction = entry->currentCooldown / f;
    }
    // The time left can exceed the final cooldown if that got shorter meanwhile: 10 left against 8
    // gives 1.25, which is drawn as a full fill.
    fill->fillAmount = std::clamp(fraction, 0.0f, 1.0f);
    if (!fill->enabled()) fill->SetEnabled(true);
}

// The colour is ignored when hiding, which is why callers pass an empty one.
void SpellUIManager::SetSelectionFeedbackVisual(bool visible, engine::Color color) {
    engine::Image* img = selectionFeedbackImage.get();
    if (!img) return;
    engine::GameObject* go = img->gameObject();
    if (go->activeSelf() != visible) go->SetActive(visible);
    if (visible) img->color = color;
}

// --- taps ----------------------------------------------------------------------------------

void SpellUIManager::OnSpellButtonClicked() {
    if (!spellManager) return;
    if (slotInteractionMode == SlotInteractionMode::ArmoryEquip) HandleArmorySlotClick();
    else HandleCombatSlotClick();
}

void SpellUIManager::HandleCombatSlotClick() {
    SpellManagerBody* m = spellManager.get();
    if (!m || spellSlotIndex < 0 || spellSlotIndex >= SpellManagerBody::ExpectedSlots) return;
    const SpellInstance* e = m->EquippedSlots()[static_cast<size_t>(spellSlotIndex)].get();
    // The conditions are tested again at the tap, because the button's pressable state dates from
    // the last redraw and the entry may have changed since.
    if (!e || !e->spell || e->isPendingCast || e->currentCharges <= 0) return;
    if (e->maxCharges >= 2 && e->castLockTimer > 0) return;
    m->RequestSlotCast(spellSlotIndex);
}

void SpellUIManager::HandleArmorySlotClick() {
    SpellManagerBody* m = spellManager.get();
    if (!m) return;
    const int i = spellSlotIndex;
    // A pending slot choice comes before everything else: the tap means "put the spell here", for
    // a filled slot as much as for an empty one.
    if (m->IsSelectingSlot()) {
        m->EquipSpellToSlot(i);
        return;
    }
    if (i < 0 || i >= SpellManagerBody::ExpectedSlots) return;
    // Held as a reference of its own rather than a raw pointer, because the spell is still read
    // after several calls into the manager.
    const SpellInstanceRef entry = m->EquippedSlots()[static_cast<size_t>(i)];
    SpellArmoryManager* panel = m->SpellArmory();
    if (entry && entry->spell) {
        // A second tap on the focused slot closes the detail panel, but only while that panel is
        // really on screen and no spell is awaited. If any condition fails, the tap selects the
        // slot and shows its spell again.
        if (!m->IsSelectingSpellForSlot() && m->GetFocusedArmorySlotIndex() == i && m->IsSpellSelected(entry->spell.get()) &&
            panel && panel->armoryPanel && panel->armoryPanel->activeInHierarchy()) {
            panel->CloseSpellViewPanel();
            return;
        }
        // Ends a wait begun on an empty slot, so that the next spell chosen does not go to that
        // slot.
        m->CancelSpellSelectionForSlot();
        m->SetFocusedArmorySlotIndex(i);
        m->SetSelectedSpell(entry->spell);
        if (panel) panel->ShowSpell(entry->spell);
        return;
    }
    // An empty slot starts the opposite flow, slot first and spell second. The old selection and
    // its panel are cleared before the wait begins.
    m->SetFocusedArmorySlotIndex(i);
    m->ClearSelectedSpell();
    if (panel) panel->CloseSpellViewPanel();
    m->BeginSpellSelectionForSlot(i);
}

std::string SpellUIManager::LockedSlotTooltipText() const {
    if (IsSlotUnlocked()) return {};
    // The pet's claim is tested before the world rule, so a slot that is locked both ways names
    // the pet.
    if (const SpellManagerBody* m = spellManager.get(); m && m->IsSlotExternallyLocked(spellSlotIndex))
        return "Reserved by pet passive";
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) return "Eternal: max 4 slots";
    // Ten world numbers make up one displayed world: a requirement of 21 gives (21 - 1) / 10 + 1 =
    // 3, and 2 gives 1, as the division drops the remainder.
    return "Unlocks at\nWorld " + std::to_string((requiredWorldNumber - 1) / 10 + 1);
}

void SpellUIManager::OnPointerClick(engine::PointerEventData&) {
    // Only a locked slot answers here, since its button is not pressable; taps on an open slot
    // arrive through the button's own click event.
    if (IsSlotUnlocked()) return;
    TooltipSystem* tip = TooltipSystem::Instance;
    if (!tip) return;
    tip->Show(LockedSlotTooltipText(), &transform(), tip->defaultDuration, true);
}

// --- ping ----------------------------------------------------------------------------------

void SpellUIManager::RefreshArmorySlotPing(bool hasSpell) {
    const SpellManagerBody* m = spellManager.get();
    // The ping invites the player to fill an empty slot, so it stays off while either kind of
    // choice is under way.
    SetArmorySlotPingVisible(slotInteractionMode == SlotInteractionMode::ArmoryEquip && m && !m->IsSelectingSlot() &&
                             !m->IsSelectingSpellForSlot() && !hasSpell && m->ShouldPingArmorySpellSlot(spellSlotIndex));
}

void SpellUIManager::SetArmorySlotPingVisible(bool visible) {
    // Outside the armory mode a request to show becomes a request to hide, so callers need not
    // check the mode. The marker is looked up or created only when it is to be shown; hiding
    // creates nothing.
    if (slotInteractionMode != SlotInteractionMode::ArmoryEquip) visible = false;
    if (visible) EnsureArmorySlotPingSignal();
    engine::GameObject* ping = armorySlotPingSignal.get();
    if (ping && ping->activeSelf() != visible) ping->SetActive(visible);
}

void SpellUIManager::EnsureArmorySlotPingSignal() {
    // An existing marker keeps its active state on this path; only one just found or created is
    // switched off, further down.
    if (engine::GameObject* marker = armorySlotPingSignal.get()) {
        ConfigureArmorySlotPingImages(marker);
        return;
    }
    if (!armorySlotPingChildSearchDone_) {
        // The name search walks the whole subtree, so it runs once, found or not. The copy from
        // the armory's template is tried on each later call until it succeeds, as the panel may
        // arrive later.
        armorySlotPingChildSearchDone_ = true;
        // The names are in order of preference; each is searched through the whole subtree before
        // the next is tried.
        for (const char* name : {"ArmorySlotPingSignal", "PingSignal", "PingSignalSpell"})
            if (engine::GameObject* found = FindChildByName(&transform(), name)) {
                armorySlotPingSignal = found;
                break;
            }
    }
    if (!armorySlotPingSignal && createArmorySlotPingFromArmoryTemplate) {
        engine::GameObject* source = ResolveArmorySlotPingTemplate();
        // A template that is this slot, or lies inside it, is refused, as the copy would nest the
        // slot's own contents in itself.
        if (source && source != gameObject() && !source->transform().IsChildOf(&transform())) {
            engine::GameObject* copy = engine::Instantiate(source, &transform(), false);
            copy->SetName("ArmorySlotPingSignal");
            armorySlotPingSignal = copy;
            ConfigureArmorySlotPingRect(copy);
        }
    }
    if (engine::GameObject* marker = armorySlotPingSignal.get()) {
        ConfigureArmorySlotPingImages(marker);
        // The marker starts hidden; when the call came from SetArmorySlotPingVisible, that method
        // switches it on right after.
        marker->SetActive(false);
    }
}

engine::GameObject* SpellUIManager::ResolveArmorySlotPingTemplate() const {
    // Falls back to the running manager, so the template can be found before this slot has been
    // given one.
    const SpellManagerBody* m = spellManager ? spellManager.get() : SpellManagerBody::Running();
    const SpellArmoryManager* panel = m ? m->SpellArmory() : nullptr;
    return panel ? panel->spellArmoryPingFx.get() : nullptr;
}

void SpellUIManager::ConfigureArmorySlotPingRect(engine::GameObject* marker) const {
    auto* rect = marker ? engine::RectTransform::Of(marker) : nullptr;
    if (!rect) return;
    marker->transform().SetAsLastSibling();  // drawn over the slot
    // Anchored to the middle of the slot's right edge with a centred pivot, so a position of (0,
    // 0) puts half of the marker outside the slot.
    rect->anchorMin = rect->anchorMax = {1, 0.5f};
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = {armorySlotPingPosition.x, armorySlotPingPosition.y};
    rect->sizeDelta = armorySlotPingSize;
    marker->transform().SetLocalEulerAngles({0, 0, 0});
    // The anchored position covers only x and y. Reading the local position back and changing z
    // alone keeps the placement just made.
    engine::Vector3 local = marker->transform().localPosition();
    local.z = armorySlotPingPosition.z;
    marker->transform().SetLocalPosition(local);
    marker->transform().SetLocalScale(armorySlotPingScale);
}

void SpellUIManager::ConfigureArmorySlotPingImages(engine::GameObject* marker) {
    // The slot rows scroll under masks; the marker sits half outside the slot.
    SetChildImageMaskable(marker, "PingRing", false);
    SetChildImageMaskable(marker, "PingDot", false);
}

void SpellUIManager::SetChildImageMaskable(engine::GameObject* root, std::string_view childName, bool maskable) {
    if (!root) return;
    if (engine::GameObject* child = FindChildByName(&root->transform(), childName))
        if (auto* image = child->GetComponent<engine::Image>()) image->maskable = maskable;
}

engine::GameObject* SpellUIManager::FindChildByName(engine::Transform* root, std::string_view childName) {
    // An empty name finds nothing instead of matching the first unnamed child. The root itself is
    // not tested either.
    if (!root || childName.empty()) return nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        engine::Transform* c = root->GetChild(i);
        if (c->gameObject()->name() == childName) return c->gameObject();
        if (engine::GameObject* deeper = FindChildByName(c, childName)) return deeper;
    }
    return nullptr;
}
