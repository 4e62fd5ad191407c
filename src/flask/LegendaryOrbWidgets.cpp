/*
 * Drives the orb widgets, from a slot press to a worn orb. A press hands the slot's index to
 * ShowPanel, which rebuilds the rows from the prefix database; a row's button then equips or
 * unequips through LegendaryOrbManager and hides the panel. The manager's OnOrbsChanged leads back
 * to the slots, which redraw. Slots also poll their empty-slot ping in LateUpdate and raise one
 * shared event when the answer changes. Managers are fetched through Instance at the time of use,
 * since a widget can exist before them.
 */
#include "flask/LegendaryOrbWidgets.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "app/data/TextTrim.h"
#include "app/ui/TooltipSystem.h"
#include "engine/core/Log.h"
#include "engine/data/TextFormat.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "eternal/PrestigeManager.h"
#include "cards/LegendaryCodexManager.h"
#include "flask/LegendaryOrbManager.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "services/StoreReviewPromptController.h"

namespace {

int CodexLevel(LegendaryPrefix prefix) {
    return LegendaryCodexManager::Instance ? LegendaryCodexManager::Instance->GetProgress(prefix).level : 0;
}

// Display name trimmed, or the enumeration name when blank.
std::string SortName(const LegendaryPrefixData& d) {
    if (!MyGame::text::IsBlank(d.displayName)) return std::string(MyGame::text::Trim(d.displayName));
    return std::string(LegendaryPrefixName(d.prefixEnum));
}

void SetLayerDeep(engine::Transform& t, int layer) {
    t.gameObject()->SetLayer(layer);
    for (int i = 0; i < t.childCount(); ++i) SetLayerDeep(*t.GetChild(i), layer);
}

// Holds plain pointers and owns nothing: Awake adds a slot and OnDestroy takes it out, so an entry
// must not outlive its widget.
std::vector<LegendaryOrbSlotUI*>& Registry() {
    static std::vector<LegendaryOrbSlotUI*> all;
    return all;
}

}  // namespace

// --- one entry of the selection panel -------------------------------------------------

std::string OrbSelectionEntryUI::GetValueSuffix(const LegendaryPrefixData& data) {
    // The suffix is what follows the placeholder, whose length is the 7 below; text in front is
    // dropped, so "Gain {value}% damage" yields "% damage". Without a placeholder the number
    // stands alone.
    const std::string& t = data.statLineTemplate;
    const size_t at = t.find("{value}");
    if (at == std::string::npos) return {};
    return t.substr(at + 7);
}

// A word unit has more than one character after trimming and at least one letter: " seconds" does,
// "%" and "s" do not. FormatBonusValue and FormatRange leave such a unit out, so the value line
// names it once.
bool OrbSelectionEntryUI::ShouldUseCompactWordUnit(const std::string& suffix) {
    if (MyGame::text::IsBlank(suffix) || MyGame::text::Trim(suffix).size() <= 1) return false;
    return std::any_of(suffix.begin(), suffix.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// Integer prefixes with a real range are floored, so 7.9 reads "7". With equal bounds the floor is
// skipped, so a fixed value held as 4.9999 is not cut down to 4.
std::string OrbSelectionEntryUI::FormatBaseValue(const LegendaryPrefixData& data, float value) {
    if (!data.valueIsInteger) return engine::text::FormatFixed(value, 1);
    if (data.minValue == data.maxValue) return engine::text::FormatFixed(value, 0);
    return engine::text::FormatFixed(std::floor(value), 0);
}

std::string OrbSelectionEntryUI::FormatValue(const LegendaryPrefixData& data, float value) {
    return FormatBaseValue(data, value) + GetValueSuffix(data);
}

std::string OrbSelectionEntryUI::FormatBonusValue(const LegendaryPrefixData& data, float value) {
    const std::string suffix = GetValueSuffix(data);
    std::string text = engine::text::FormatFixed(value, data.valueIsInteger ? 0 : 1);
    if (!ShouldUseCompactWordUnit(suffix)) text += suffix;
    return text;
}

// From 5 to 10 this gives "[5%-10%]" with the suffix "%" but "[5-10]" with " seconds".
std::string OrbSelectionEntryUI::FormatRange(const LegendaryPrefixData& data, float min, float max) {
    const bool word = ShouldUseCompactWordUnit(GetValueSuffix(data));
    auto bound = [&](float v) { return word ? FormatBaseValue(data, v) : FormatValue(data, v); };
    return "[" + bound(min) + "-" + bound(max) + "]";
}

// The bonus counts codex levels above the first: level 3 gives +2, levels 0 and 1 give none, and a
// prefix with equal bounds has none at any level. It is text beside orbValue and is not added to
// it here.
std::string OrbSelectionEntryUI::ValueLine(const LegendaryPrefixData& data, float orbValue, int codexLevel) {
    std::string bonus;
    if (data.minValue != data.maxValue && codexLevel >= 2)
        bonus = "<color=green> (+" + FormatBonusValue(data, static_cast<float>(codexLevel - 1)) + ")</color>";
    return FormatValue(data, orbValue) + bonus + " " + FormatRange(data, data.minValue, data.maxValue);
}

// Fills the row and leaves its button in one of three states: unequip when the target slot wears
// this prefix, a disabled "Equipped" when it is worn elsewhere, otherwise select. Without an orb
// manager the value shows as 0 and the target slot counts as empty.
void OrbSelectionEntryUI::Setup(const LegendaryPrefixData& data, LegendaryOrbSelectionPanel* panel, int slot) {
    parentPanel = panel;
    prefix = data.prefixEnum;
    targetSlotIndex = slot;
    if (iconImage) {
        iconImage->spriteName = data.icon;
        iconImage->SetEnabled(!data.icon.empty());
    }
    const int level = CodexLevel(prefix);
    if (nameAndLevelText)
        nameAndLevelText->SetText(data.displayName + " <size=70%><color=#AAAAAA>Lvl " + std::to_string(level) +
                                  "</color></size>");
    LegendaryOrbManager* orbs = LegendaryOrbManager::Instance;
    if (valueText) valueText->SetText(ValueLine(data, orbs ? orbs->CalculateOrbValue(prefix) : 0, level));

    if (!selectButton) return;
    // The "Equipped" branch subscribes nothing, so an old handler has to go before the branches.
    click_.Reset();
    const LegendaryPrefix inTarget = orbs ? orbs->GetEquippedOrbInSlot(slot) : LegendaryPrefix::None;
    std::string label;
    engine::Color color;
    // Tested before IsOrbEquippedAnywhere, which is given no slot and so cannot single out the
    // target; the other order could grey out the very orb the player wants to take off.
    if (inTarget == prefix) {
        label = "Unequip";
        color = unequipButtonColor;
        selectButton->interactable = true;
        click_ = selectButton->onClick.Subscribe([this] { OnUnequipClicked(); });
    } else if (orbs && orbs->IsOrbEquippedAnywhere(prefix)) {
        label = "Equipped";
        color = equippedButtonColor;
        selectButton->interactable = false;
    } else {
        label = "Select";
        color = defaultButtonColor;
        selectButton->interactable = true;
        click_ = selectButton->onClick.Subscribe([this] { OnSelectClicked(); });
    }
    if (selectButtonText) selectButtonText->SetText(label);
    if (auto* image = selectButton->gameObject()->GetComponent<engine::Image>()) image->color = color;
}

void OrbSelectionEntryUI::OnSelectClicked() {
    // The panel closes and the sound plays whether or not the orb went in; the review prompt hears
    // of a success alone, so the result is kept until the end.
    bool equipped = false;
    if (LegendaryOrbManager* orbs = LegendaryOrbManager::Instance) equipped = orbs->TryEquipOrb(prefix, targetSlotIndex);
    if (parentPanel) parentPanel->HidePanel();
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayequipClickSound();
    if (equipped) StoreReviewPromptController::NotifyOrbEquippedByPlayer();
}

void OrbSelectionEntryUI::OnUnequipClicked() {
    if (LegendaryOrbManager* orbs = LegendaryOrbManager::Instance) orbs->UnequipOrb(targetSlotIndex);
    if (parentPanel) parentPanel->HidePanel();
}

// Points a copied row at its own parts; otherwise Setup would write into the template's. Prefix,
// panel and slot index are left out because Setup assigns them.
void OrbSelectionEntryUI::OnCloned(const engine::CloneMap& map) {
    iconImage = map.Map(iconImage);
    nameAndLevelText = map.Map(nameAndLevelText);
    valueText = map.Map(valueText);
    selectButton = map.Map(selectButton);
    selectButtonText = map.Map(selectButtonText);
}

// --- the selection panel ---------------------------------------------------------------

void LegendaryOrbSelectionPanel::ShowPanel(int slot) {
    // Stored before PopulatePanel, which passes it to the new rows as the slot they act on.
    currentTargetSlotIndex = slot;
    PopulatePanel();
    if (panelRoot) panelRoot->SetActive(true);
}

void LegendaryOrbSelectionPanel::HidePanel() {
    if (panelRoot) panelRoot->SetActive(false);
}

void LegendaryOrbSelectionPanel::PopulatePanel() {
    engine::Transform* content = contentContainer ? &contentContainer->transform() : nullptr;
    if (!content) return;
    // Runs backwards because detaching shortens the list: going up, the next child would slide
    // into the index just handled and be skipped.
    for (int i = content->childCount() - 1; i >= 0; --i) {
        engine::GameObject* child = content->GetChild(i)->gameObject();
        // The empty-state object shares this container and is reused, so the sweep spares it.
        if (child == emptyStateRoot.get()) continue;
        child->transform().SetParent(nullptr, false);  // out of the list at once, gone at the frame's end
        engine::Destroy(child);
    }
    LegendaryOrbManager* orbs = LegendaryOrbManager::Instance;
    LegendaryPrefixDatabase* db = LegendaryPrefixDatabase::Instance();
    std::vector<const LegendaryPrefixData*> shown;
    if (orbs && db)
        for (const auto& entry : db->allPrefixes)
            if (entry && orbs->IsPrefixUnlockedForOrb(entry->prefixEnum)) shown.push_back(&*entry);
    // Compared in lower case, so capitals do not affect the order; names that come out equal keep
    // their database order.
    std::stable_sort(shown.begin(), shown.end(), [](const LegendaryPrefixData* a, const LegendaryPrefixData* b) {
        return MyGame::text::Lowered(SortName(*a)) < MyGame::text::Lowered(SortName(*b));
    });
    // A missing manager, database or entry template ends here too, with the same message.
    if (shown.empty() || !orbEntryTemplate) {
        ShowEmptyState(noUnlockedAffixesText);
        return;
    }
    HideEmptyState();
    for (const LegendaryPrefixData* d : shown) {
        engine::GameObject* copy = engine::Instantiate(orbEntryTemplate.get(), content, false);
        copy->SetActive(true);
        if (auto* entry = copy->GetComponent<OrbSelectionEntryUI>()) entry->Setup(*d, this, currentTargetSlotIndex);
    }
}

// Builds the message object on first need and keeps it. With no container it builds nothing, and
// ShowEmptyState then skips the null references.
void LegendaryOrbSelectionPanel::EnsureEmptyState() {
    if (emptyStateRoot && emptyStateText) return;
    if (!contentContainer) return;
    auto* root = engine::UiFactory::CreateNode("OrbSelectionEmptyState", &contentContainer->transform());
    root->anchorMin = {0, 1};
    root->anchorMax = {1, 1};
    root->pivot = {0.5f, 1};
    root->sizeDelta = {0, 96};
    auto* layout = root->gameObject()->AddComponent<engine::LayoutElement>();
    layout->minHeight = 72;
    layout->preferredHeight = 96;
    auto* text = engine::UiFactory::CreateLabel("Text", &root->transform(), "", 22);
    text->rectTransform()->StretchToParent();
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->wordWrap = true;
    text->color = engine::Color{0.72f, 0.72f, 0.72f, 1};
    text->raycastTarget = false;
    emptyStateRoot = root->gameObject();
    emptyStateText = text;
}

void LegendaryOrbSelectionPanel::ShowEmptyState(const std::string& message) {
    EnsureEmptyState();
    if (emptyStateText) emptyStateText->SetText(message);
    if (emptyStateRoot) emptyStateRoot->SetActive(true);
}

void LegendaryOrbSelectionPanel::HideEmptyState() {
    if (emptyStateRoot) emptyStateRoot->SetActive(false);
}

// --- one orb slot -----------------------------------------------------------------------

engine::Event<>& LegendaryOrbSlotUI::AnySlotPingStateChanged() {
    // The event carries no argument, so a listener has to ask the slots themselves, for instance
    // through All().
    static engine::Event<> event;
    return event;
}

const std::vector<LegendaryOrbSlotUI*>& LegendaryOrbSlotUI::All() { return Registry(); }

// A null panel keeps the one already assigned. The redraw is needed because the worn orb is looked
// up by the new index.
void LegendaryOrbSlotUI::Configure(int index, LegendaryOrbSelectionPanel* panel) {
    slotIndex = index;
    if (panel) selectionPanel = panel;
    BindListeners();
    UpdateVisuals();
}

void LegendaryOrbSlotUI::Awake() {
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
}

void LegendaryOrbSlotUI::Start() {
    // Repeats the bind of OnEnable, so an orb manager created in between still gets this slot's
    // subscription.
    BindListeners();
    UpdateVisuals();
}

void LegendaryOrbSlotUI::OnEnable() {
    BindListeners();
    RefreshPing();
}

void LegendaryOrbSlotUI::OnDisable() { UnbindListeners(); }

// Leaving the registry here and not in OnDisable keeps hidden slots listed, while a destroyed one
// leaves no dangling pointer.
void LegendaryOrbSlotUI::OnDestroy() {
    UnbindListeners();
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Polled because this class subscribes to neither codex progress nor slot unlocks. A frame in
// which nothing moved costs a comparison, not a prefix scan.
void LegendaryOrbSlotUI::LateUpdate() { RefreshPing(); }

void LegendaryOrbSlotUI::BindListeners() {
    UnbindListeners();  // never bound twice
    if (slotButton) click_ = slotButton->onClick.Subscribe([this] { OnSlotClicked(); });
    if (LegendaryOrbManager* orbs = LegendaryOrbManager::Instance)
        orbs_ = orbs->OnOrbsChanged.Subscribe([this] { UpdateVisuals(); });
}

void LegendaryOrbSlotUI::UnbindListeners() {
    click_.Reset();
    orbs_.Reset();
}

void LegendaryOrbSlotUI::UpdateVisuals() {
    LegendaryOrbManager* orbs = LegendaryOrbManager::Instance;
    if (orbs && iconImage) {
        const LegendaryPrefix worn = orbs->GetEquippedOrbInSlot(slotIndex);
        const LegendaryPrefixData* data = nullptr;
        if (worn != LegendaryPrefix::None)
            if (LegendaryPrefixDatabase* db = LegendaryPrefixDatabase::Instance()) data = db->GetData(worn);
        // A worn prefix without data shows the empty picture too.
        iconImage->spriteName = data && !data->icon.empty() ? data->icon : emptySlotSprite;
        // A locked slot reads as out of reach.
        iconImage->color = IsSlotLocked() ? engine::Color{0.45f, 0.45f, 0.5f, 0.55f} : engine::Color::White();
    }
    RefreshPing();
}

void LegendaryOrbSlotUI::OnSlotClicked() {
    if (!selectionPanel) {
        engine::Log::Warning("LegendaryOrbSlotUI on " + gameObject()->name() + " has no selection panel assigned.");
        return;
    }
    selectionPanel->ShowPanel(slotIndex);
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayInventorySelectionSound();
}

void LegendaryOrbSlotUI::OnPointerClick(engine::PointerEventData&) {
    if (!IsSlotLocked() || !TooltipSystem::Instance) return;
    const std::string text = BuildLockedTooltipText();
    if (MyGame::text::IsBlank(text)) return;
    engine::Transform* anchor = slotButton ? &slotButton->transform() : &transform();
    TooltipSystem::Instance->Show(text, anchor, lockedTooltipDuration, lockedTooltipBackground, lockedTooltipTextColor,
                                  0.5f, {0, 0}, true, 0);
}

// Matches the slot's button against each feature's main and additional buttons; the first match
// wins. The pointer leads into the manager's own list, so use it at once: adding a feature can
// move the storage.
const UnlockableFeature* LegendaryOrbSlotUI::FeatureOfButton() const {
    PrestigeManager* prestige = PrestigeManager::Instance;
    if (!prestige || !slotButton) return nullptr;
    for (const UnlockableFeature& f : prestige->unlockableFeatures) {
        if (f.featureButton == slotButton.get()) return &f;
        for (const auto& b : f.additionalButtons)
            if (b == slotButton.get()) return &f;
    }
    return nullptr;
}

// A pressable button means an open slot. Otherwise the feature decides: if it requires world 5, a
// best of 4 is locked and a best of 5 is not, even while the button is still disabled. A disabled
// button without a feature counts as locked.
bool LegendaryOrbSlotUI::IsSlotLocked() const {
    if (!slotButton) return false;
    // The button's own flag: a hidden screen's group does not lock its slots.
    if (slotButton->interactable) return false;
    if (const UnlockableFeature* f = FeatureOfButton())
        return PrestigeManager::Instance->MaxPrestigeReachedWorld() < f->requiredMaxWorld;
    return true;
}

std::string LegendaryOrbSlotUI::BuildLockedTooltipText() const {
    if (const UnlockableFeature* f = FeatureOfButton())
        return PrestigeManager::BuildEternalWaveRequirementLabel(f->requiredMaxWorld, true);
    return "Locked";
}

// Works the answer out afresh. EmptySlotPingNow repeats these conditions around a kept scan, so a
// change to one belongs in both.
bool LegendaryOrbSlotUI::ShouldShowEmptySlotPing() const {
    LegendaryOrbManager* orbs = LegendaryOrbManager::Instance;
    if (!orbs || !slotButton || IsSlotLocked()) return false;
    if (orbs->GetEquippedOrbInSlot(slotIndex) != LegendaryPrefix::None) return false;
    return orbs->HasSelectablePrefixForSlot(slotIndex);
}

bool LegendaryOrbSlotUI::EmptySlotPingNow() {
    LegendaryOrbManager* orbs = LegendaryOrbManager::Instance;
    // These early exits leave the kept answer alone, so a slot that is emptied again can reuse it
    // if the inputs match.
    if (!orbs || !slotButton || IsSlotLocked()) return false;
    if (orbs->GetEquippedOrbInSlot(slotIndex) != LegendaryPrefix::None) return false;
    LegendaryCodexManager* codex = LegendaryCodexManager::Instance;
    LegendaryPrefixDatabase* db = LegendaryPrefixDatabase::Instance();
    PingInputs now;
    now.orbs = orbs;
    now.codex = codex;
    now.database = db;
    now.codexVersion = codex ? codex->ProgressVersion() : 0;
    now.codexRecords = codex ? codex->progressData.size() : 0;
    now.prefixCount = db ? db->allPrefixes.size() : 0;
    now.slot = slotIndex;
    now.slotCount = orbs->numberOfOrbSlots;
    // The worn list is compared where it lies; copied only when the answer is worked out again.
    const auto& worn = orbs->EquippedOrbs();
    if (hasPingInputs_ && now.SameButWorn(pingInputs_) &&
        std::equal(worn.begin(), worn.end(), pingInputs_.worn.begin(), pingInputs_.worn.end()))
        return pingFromInputs_;
    // The swap hands over the old list's storage for assign to refill, which saves an allocation
    // when it is large enough.
    now.worn.swap(pingInputs_.worn);
    now.worn.assign(worn.begin(), worn.end());
    pingInputs_ = std::move(now);
    hasPingInputs_ = true;
    // If 10 records stood before the scan and it added 2, 12 is stored below, so the next frame
    // sees unchanged inputs instead of scanning once more.
    pingFromInputs_ = orbs->HasSelectablePrefixForSlot(slotIndex);
    // The scan may add level-0 records; they count as the state it answered for.
    pingInputs_.codexRecords = codex ? codex->progressData.size() : 0;
    return pingFromInputs_;
}

// Tries the remembered ping, a direct child, a deeper one, and copies the template last. Without a
// template it returns null and searches again on the next call.
engine::GameObject* LegendaryOrbSlotUI::FindOrCreatePing() {
    if (pingSignal) return pingSignal.get();
    if (engine::Transform* found = transform().Find("PingSignal")) return (pingSignal = found->gameObject()).get();
    if (engine::Transform* deep = transform().FindDeep("PingSignal")) return (pingSignal = deep->gameObject()).get();
    engine::GameObject* model = pingSignalTemplate.get();
    if (!model) return nullptr;
    engine::GameObject* copy = engine::Instantiate(model, &transform(), false);
    copy->SetName("PingSignal");
    SetLayerDeep(copy->transform(), gameObject()->layer());
    copy->SetActive(false);
    pingSignal = copy;
    return copy;
}

// The object is checked against its own active flag, the event against the remembered answer. So
// the event is raised on the first call and then on changes, even for a slot that has no ping
// object.
void LegendaryOrbSlotUI::RefreshPing() {
    const bool show = EmptySlotPingNow();
    if (engine::GameObject* ping = FindOrCreatePing(); ping && ping->activeSelf() != show) ping->SetActive(show);
    if (hasLastPingState && lastPingState == show) return;
    // Stored before the raise, so a listener that leads back here finds nothing changed and the
    // calls do not circle.
    hasLastPingState = true;
    lastPingState = show;
    AnySlotPingStateChanged().Raise();
}

void LegendaryOrbSlotUI::OnCloned(const engine::CloneMap& map) {
    iconImage = map.Map(iconImage);
    slotButton = map.Map(slotButton);
    pingSignal = map.Map(pingSignal);
}

// --- the binder -----------------------------------------------------------------------

int LegendaryOrbSlotBinder::GetSlotCount() const {
    if (LegendaryOrbManager::Instance) return LegendaryOrbManager::Instance->numberOfOrbSlots;
    // Without a manager the longer list decides, but at least 1: lists of 3 and 2 give 3, two
    // empty ones give 1.
    return std::max<int>({1, static_cast<int>(primarySlots.size()), static_cast<int>(mirroredSlots.size())});
}

void LegendaryOrbSlotBinder::ApplyBinding() {
    // The place in the list becomes the slot index. Empty places are skipped, and slots beyond the
    // count keep the index they had. Mirrored slots fall back on the primary panel when they have
    // none of their own.
    const int count = GetSlotCount();
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i);
        if (at < primarySlots.size() && primarySlots[at]) primarySlots[at]->Configure(i, primarySelectionPanel.get());
        if (at < mirroredSlots.size() && mirroredSlots[at])
            mirroredSlots[at]->Configure(
                i, mirroredSelectionPanel ? mirroredSelectionPanel.get() : primarySelectionPanel.get());
    }
}
