/*
 * Shows one chosen pet and keeps the view current while its manager reports changes. Show stores
 * the copy, its pet and the equip callback and fills the widgets; Hide drops all three and
 * switches the object off. Both manager events end in RefreshCurrentSelectionDisplay, which
 * redraws the description, stars and stat rolls from the stored copy. The description is one rich
 * text: the pet's own words, then the passives that EnumeratePassivesForTier gathers and
 * AppendPassiveSection writes for three and for five stars.
 */
#include "pets/PetDetailPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/data/TextTrim.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetCatalog.h"
#include "pets/PetListItemView.h"
#include "pets/PetManagerBody.h"
#include "pets/PetStarRow.h"
#include "pets/PetStatRollPanel.h"

namespace {

// A missing label is skipped, and text already shown isn't set again, so frequent refreshes leave
// an unchanged label alone.
void SetLabel(engine::Label* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}

}  // namespace

// Points the widget references at the clone's own widgets instead of the source's. The manager and
// the star prefab aren't mapped and stay as they were.
void PetDetailPanel::OnCloned(const engine::CloneMap& map) {
    nameLabel = map.Map(nameLabel);
    rarityLabel = map.Map(rarityLabel);
    descriptionLabel = map.Map(descriptionLabel);
    icon = map.Map(icon);
    equipButton = map.Map(equipButton);
    equipInstruction = map.Map(equipInstruction);
    equipButtonLabel = map.Map(equipButtonLabel);
    equipButtonLegacyLabel = map.Map(equipButtonLegacyLabel);
    statRollPanel = map.Map(statRollPanel);
    starContainer = map.Map(starContainer);
    // Star images and their normal colour belong to the source's container, so they are dropped
    // and must be gathered again from the mapped one.
    starImages.clear();
    hasCachedNormalStarColor = false;
    // A copied true would make Subscribe return early and leave the clone without manager events.
    managerSubscribed = false;
}

void PetDetailPanel::Awake() {
    PetStarRow::CacheStarImages(starContainer.get(), starImages, cachedNormalStarColor, hasCachedNormalStarColor);
    ResolveManager();
    FindLabels();
    // The description carries colour and sprite tags, which need rich text to be drawn as such.
    if (engine::Label* d = descriptionLabel.get()) d->richText = true;
    // The click subscription lasts until OnDestroy, unlike the manager's, which OnDisable clears.
    if (engine::Button* b = equipButton.get()) equipClick_ = b->onClick.Subscribe([this] { HandleEquipClicked(); });
}

// Changes raised while the panel was disabled were not heard, so a pet still selected is redrawn.
// The manager is resolved first because Subscribe does nothing without one.
void PetDetailPanel::OnEnable() {
    ResolveManager();
    Subscribe();
    if (currentPet) RefreshCurrentSelectionDisplay();
}

void PetDetailPanel::OnDisable() { Unsubscribe(); }

void PetDetailPanel::OnDestroy() {
    Unsubscribe();
    equipClick_.Reset();
}

// An assigned manager wins; otherwise the running one is looked up and kept. While none is found
// the result is null and the next call tries again.
PetManagerBody* PetDetailPanel::ResolveManager() {
    if (!petManager) petManager = PetManagerBody::Running();
    return petManager.get();
}

// Show and OnEnable both call this, and the flag keeps each event from being handled twice.
// Without a manager the flag stays false, so a later call can still subscribe.
void PetDetailPanel::Subscribe() {
    if (managerSubscribed || !petManager) return;
    managerSubs_ += petManager->PetStatsChanged().Subscribe([this](PetInstanceRef i) { HandlePetStatsChanged(i); });
    managerSubs_ += petManager->PetsChanged().Subscribe([this] { HandlePetsChanged(); });
    managerSubscribed = true;
}

void PetDetailPanel::Unsubscribe() {
    managerSubs_.Clear();
    managerSubscribed = false;
}

// A label already assigned is kept. SetEquipButtonLabel calls this too, so its text finds the
// label even before Awake has run.
void PetDetailPanel::FindLabels() {
    engine::Button* b = equipButton.get();
    if (!b) return;
    if (!equipButtonLabel) equipButtonLabel = b->gameObject()->GetComponentInChildren<engine::Label>(true);
}

void PetDetailPanel::HandleEquipClicked() {
    if (onEquip) onEquip();
}

bool PetDetailPanel::IsVisible() const { return gameObject()->activeInHierarchy(); }

engine::Color PetDetailPanel::GetRarityColor(PetRarity rarity) { return PetListItemView::RarityColor(rarity); }

// A null copy, or a copy without a pet, hides the panel. The callback replaces the previous one
// and is kept until the next Show or Hide.
void PetDetailPanel::Show(const PetInstanceRef& instance, std::function<void()> equipCallback) {
    ResolveManager();
    Subscribe();
    currentInstance = instance;
    currentPet = instance ? instance->pet : nullptr;
    onEquip = std::move(equipCallback);
    if (!currentPet) {
        Hide();
        return;
    }
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
    SetLabel(nameLabel.get(), currentPet->petName);
    if (engine::Label* r = rarityLabel.get()) {
        SetLabel(r, std::string(PetCatalog::RarityName(currentPet->rarity)));
        r->color = GetRarityColor(currentPet->rarity);
    }
    UpdateDescription();
    if (engine::Image* i = icon.get()) {
        const bool has = !currentPet->icon.empty();
        i->SetEnabled(has);
        i->spriteName = has ? currentPet->icon : std::string();
    }
    UpdateStarVisuals(std::max(0, instance->starLevel));
    if (PetStatRollPanel* roll = statRollPanel.get()) roll->Bind(currentInstance);
    if (engine::Button* b = equipButton.get()) {
        // Each call turns the button back on and hides the instruction, so a screen that wants
        // another state must set it after Show.
        b->interactable = true;
        b->gameObject()->SetActive(true);
    }
    SetEquipInstructionVisible(false);
}

// The pet is cleared before the object goes inactive, so a later OnEnable without Show finds
// nothing to redraw. Name, rarity and icon keep their old content until the next Show.
void PetDetailPanel::Hide() {
    currentInstance.reset();
    currentPet.reset();
    onEquip = nullptr;
    UpdateStarVisuals(0);
    if (PetStatRollPanel* roll = statRollPanel.get()) roll->Clear();
    SetLabel(descriptionLabel.get(), "");
    if (gameObject()->activeSelf()) gameObject()->SetActive(false);
}

void PetDetailPanel::RefreshCurrentSelectionDisplay() {
    if (!currentPet) return;
    // The manager's owned copy replaces the stored one; when it returns none, the stored copy
    // stays on display.
    if (PetManagerBody* m = ResolveManager())
        if (PetInstanceRef owned = m->GetOwnedPetInstance(currentPet)) currentInstance = owned;
    UpdateDescription();
    if (currentInstance) UpdateStarVisuals(std::max(0, currentInstance->starLevel));
    if (PetStatRollPanel* roll = statRollPanel.get()) roll->Bind(currentInstance);
}

// Compares the pet, not the copy, because copies of one pet share their progress: a change
// reported on another copy still concerns this view.
void PetDetailPanel::HandlePetStatsChanged(const PetInstanceRef& instance) {
    if (!currentPet || !instance || instance->pet != currentPet) return;
    currentInstance = instance;
    RefreshCurrentSelectionDisplay();
}

void PetDetailPanel::HandlePetsChanged() {
    if (currentPet) RefreshCurrentSelectionDisplay();
}

void PetDetailPanel::SetEquipButtonLabel(const std::string& text) {
    FindLabels();
    SetLabel(equipButtonLabel.get(), text);
    SetLabel(equipButtonLegacyLabel.get(), text);
}

void PetDetailPanel::SetEquipInstructionVisible(bool isVisible) {
    if (engine::GameObject* g = equipInstruction.get(); g && g->activeSelf() != isVisible) g->SetActive(isVisible);
}

void PetDetailPanel::UpdateStarVisuals(int starCount) {
    const PetStarRowStyle style{maxStarVisuals, threeStarThreshold, threeStarColor, fiveStarThreshold, fiveStarColor};
    PetStarRow::Update(starContainer.get(), starPrefab.get(), style, starImages, cachedNormalStarColor,
                       hasCachedNormalStarColor, starCount);
}

// --- the description ---------------------------------------------------------------------------

std::vector<PetDetailPanel::PassiveDisplayInfo> PetDetailPanel::EnumeratePassivesForTier(PetPassiveTier tier) const {
    // Borrowed pointers: the passives are held by the copy's stack lists or by the pet, so entries
    // must not outlive this call.
    struct Entry {
        const PetPassiveBehaviourSO* passive;
        int stacks;
    };
    std::vector<Entry> entries;
    const bool three = tier == PetPassiveTier::ThreeStar;
    const auto& stacks = currentInstance ? (three ? currentInstance->threeStarPassives : currentInstance->fiveStarPassives)
                                         : nullptr;
    // The copy's own stacks come first. With a null or empty list the pet's configured passives
    // are listed instead, one stack each. A stored stack count of 0 is shown as 1.
    if (stacks && !stacks->empty()) {
        for (const PetPassiveStackEntry& e : *stacks)
            if (e.passive) entries.push_back({e.passive.get(), std::max(1, e.stacks)});
    } else if (currentPet) {
        for (const PetPassiveRef& p : three ? currentPet->threeStarPassives : currentPet->fiveStarPassives)
            if (p) entries.push_back({p.get(), 1});
    }
    std::vector<PassiveDisplayInfo> out;
    out.reserve(entries.size());
    // ResolveManager stores what it finds, which this const method can't do, so the lookup is
    // repeated here without keeping the result.
    PetManagerBody* manager = petManager ? petManager.get() : PetManagerBody::Running();
    for (const Entry& e : entries) {
        const std::string& name = e.passive->DisplayName();
        // Built only to describe: no slot; the texts scale with the manager's numbers when there is one.
        const PetPassiveContext context(manager ? manager->gameObject() : nullptr, currentPet, -1, currentInstance, manager,
                                        tier, 0, e.stacks);
        std::string description = e.passive->GetDescription(context);
        // A blank full description falls back to the short one; if that is blank too,
        // AppendPassiveSection writes the star header alone.
        if (MyGame::text::IsBlank(description)) description = e.passive->ShortDescription();
        out.emplace_back(MyGame::text::IsBlank(name) ? std::string() : name, description, std::max(1, e.stacks),
                         e.passive->useCustomColor ? std::optional<engine::Color>(e.passive->customColor) : std::nullopt);
    }
    return out;
}

// Six hex digits, alpha left out. Channels are rounded, then held to 0..255 so each fits two
// digits and the eight-byte buffer suffices. The default three-star colour 0.95, 0.8, 0.35 gives
// 242, 204, 89, so F2CC59.
std::string PetDetailPanel::ColorHex(engine::Color c) {
    auto byte = [](float v) { return std::clamp(static_cast<int>(std::lround(v * 255.0f)), 0, 255); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

void PetDetailPanel::AppendPassiveSection(std::string& text, const std::vector<PassiveDisplayInfo>& passives,
                                          int starNumber, engine::Color defaultColor) {
    if (passives.empty()) return;
    // Starts the section on its own line, but adds no blank line when the text is empty or already
    // ends in a line break.
    if (!text.empty() && text.back() != '\n') text += '\n';
    const std::string headerHex = ColorHex(defaultColor);
    const std::string whiteHex = ColorHex(engine::Color::White());
    for (size_t i = 0; i < passives.size(); ++i) {
        const PassiveDisplayInfo& p = passives[i];
        text += "<color=#";
        text += p.OverrideColor() ? ColorHex(*p.OverrideColor()) : headerHex;
        text += ">";
        text += std::to_string(starNumber);
        text += " <sprite name=\"starsymbol\" tint=1/>";
        // A single stack shows no count; two stacks add x2.
        if (p.StackCount() > 1) text += " x" + std::to_string(p.StackCount());
        text += "</color>";
        if (!MyGame::text::IsBlank(p.Description()))
            text += " <color=#" + whiteHex + ">: " + MyGame::text::Trimmed(p.Description()) + "</color>";
        // No break after the last passive: the next section adds its own when it has something to
        // write.
        if (i + 1 < passives.size()) text += '\n';
    }
}

// Without a pet the label is emptied. The three-star section must be appended before the five-star
// one, as the text is built in reading order.
void PetDetailPanel::UpdateDescription() {
    engine::Label* label = descriptionLabel.get();
    if (!label) return;
    if (!currentPet) {
        SetLabel(label, "");
        return;
    }
    std::string text;
    if (!MyGame::text::IsBlank(currentPet->description)) text = MyGame::text::Trimmed(currentPet->description);
    AppendPassiveSection(text, EnumeratePassivesForTier(PetPassiveTier::ThreeStar), 3, threeStarColor);
    AppendPassiveSection(text, EnumeratePassivesForTier(PetPassiveTier::FiveStar), 5, fiveStarColor);
    SetLabel(label, text);
}
