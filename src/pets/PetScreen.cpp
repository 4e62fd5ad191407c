#include "pets/PetScreen.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "pets/PetCatalog.h"
#include "pets/PetManager.h"
#include "pets/PetStatRatingUtility.h"

namespace {

using engine::Color;
using engine::Transform;

constexpr Color kCard{0.13f, 0.12f, 0.2f, 1};
constexpr Color kText{0.95f, 0.93f, 0.86f, 1};
constexpr Color kDim{0.62f, 0.6f, 0.68f, 1};
constexpr Color kGold{0.98f, 0.76f, 0.25f, 1};
constexpr Color kButton{0.36f, 0.22f, 0.62f, 1};
constexpr Color kEquip{0.18f, 0.55f, 0.35f, 1};

// A widget placed from its parent's top-left corner: x right, y down, in canvas units.
engine::RectTransform* Box(const std::string& name, Transform* parent, float x, float y, float w, float h) {
    engine::RectTransform* rt = engine::UiFactory::CreateNode(name, parent);
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->anchoredPosition = {x, -y};
    rt->sizeDelta = {w, h};
    return rt;
}

engine::Image* Fill(engine::RectTransform* rt, Color color, bool raycast, const std::string& sprite = {}) {
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = raycast;
    image->spriteName = sprite;
    return image;
}

engine::Label* Text(const std::string& name, Transform* parent, const std::string& text, float size, float x, float y,
                    float w, float h, engine::TextAnchor align = engine::TextAnchor::MiddleCenter, Color color = kText) {
    engine::RectTransform* rt = Box(name, parent, x, y, w, h);
    auto* label = rt->gameObject()->AddComponent<engine::Label>();
    label->SetText(text);
    label->fontSize = size;
    label->alignment = align;
    label->color = color;
    label->raycastTarget = false;
    label->overflow = engine::TextOverflow::Ellipsis;
    return label;
}

engine::Button* MakeButton(const std::string& name, Transform* parent, const std::string& text, float size, float x,
                           float y, float w, float h, Color color = kButton, engine::Label** labelOut = nullptr) {
    engine::RectTransform* rt = Box(name, parent, x, y, w, h);
    engine::Image* image = Fill(rt, color, true, "rounded_box");
    auto* button = rt->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(image);
    engine::Label* label = Text("Label", &rt->transform(), text, size, 4, 0, w - 8, h);
    label->bold = true;
    if (labelOut) *labelOut = label;
    return button;
}

void SetText(engine::Label* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}

std::string Stars(int count) { return std::to_string(count) + (count == 1 ? " star" : " stars"); }

}  // namespace

PetScreen* PetScreen::Build(engine::RectTransform* frame, engine::Transform* overlay, PetManager* manager,
                            const std::vector<std::pair<int, int>>& drawButtons) {
    engine::RectTransform* root = engine::UiFactory::CreateNode("PetScreen", &frame->transform());
    root->StretchToParent();
    auto* screen = root->gameObject()->AddComponent<PetScreen>();
    screen->manager = manager;
    Transform* r = &root->transform();

    Text("Title", r, "PETS", 40, 24, 10, 200, 50, engine::TextAnchor::MiddleLeft, kGold)->bold = true;
    screen->stonesLabel = Text("Stones", r, "", 26, 200, 14, 560, 44, engine::TextAnchor::MiddleLeft);

    for (int i = 0; i < PetManager::MaxPetStatSlots; ++i) {
        const float x = 24 + static_cast<float>(i) * 162;
        SlotView view;
        engine::Button* b = MakeButton("PetSlot" + std::to_string(i), r, "", 20, x, 72, 150, 150, kCard);
        view.button = b;
        engine::RectTransform* icon = Box("Icon", &b->transform(), 15, 12, 120, 120);
        view.icon = Fill(icon, Color::White(), false);
        view.requirement = Text("Requirement", &b->transform(), "", 19, 6, 20, 138, 110);
        view.requirement->wordWrap = true;
        view.requirement->overflow = engine::TextOverflow::Overflow;
        view.requirement->color = kDim;
        view.name = Text("Name", r, "", 22, x - 4, 226, 158, 34);
        screen->subs_.Add(b->onClick.Subscribe([screen, i] { screen->OnSlotClicked(i); }));
        screen->slotViews.push_back(view);
    }

    float bx = 690;
    for (const auto& [pets, cost] : drawButtons) {
        SummonButton s;
        s.pets = pets;
        s.cost = cost;
        engine::Button* b = MakeButton("Summon" + std::to_string(pets), r, "", 24, bx, 72, 176, 100, kButton);
        Text("Count", &b->transform(), "SUMMON x" + std::to_string(pets), 24, 4, 8, 168, 40)->bold = true;
        Fill(Box("Shard", &b->transform(), 52, 56, 30, 30), Color::White(), false, "SoulShardCurrency");
        Text("Cost", &b->transform(), std::to_string(cost), 24, 86, 52, 80, 38, engine::TextAnchor::MiddleLeft, kGold);
        s.button = b;
        screen->subs_.Add(b->onClick.Subscribe([screen, pets = pets, cost = cost] {
            if (screen->manager) screen->manager->TryDrawPets(pets, cost);
        }));
        screen->summonButtons.push_back(s);
        bx += 190;
    }
    screen->lockLabel = Text("SummonLock", r, "", 22, 690, 176, 366, 34);
    screen->lockLabel->color = kDim;
    engine::Button* open = MakeButton("Collection", r, "MY PETS", 28, 690, 212, 366, 64, kEquip);
    screen->collectionButton = open;
    screen->subs_.Add(open->onClick.Subscribe([screen] { screen->ShowCollection(true); }));
    screen->resultsLabel = Text("Results", r, "", 22, 24, 272, 1032, 130, engine::TextAnchor::UpperLeft);
    screen->resultsLabel->wordWrap = true;
    screen->resultsLabel->overflow = engine::TextOverflow::Ellipsis;

    // --- the collection panel over the screen ---
    engine::RectTransform* panel = engine::UiFactory::CreateNode("PetCollectionPanel", overlay);
    panel->StretchToParent();
    Fill(panel, Color{0.03f, 0.03f, 0.06f, 0.97f}, true);
    screen->collectionPanel = panel->gameObject();
    engine::RectTransform* body = Box("Body", &panel->transform(), 0, 140, 1080, 1640);
    body->anchorMin = body->anchorMax = body->pivot = {0.5f, 1};
    body->anchoredPosition = {0, -140};
    Transform* p = &body->transform();
    Text("Title", p, "MY PETS", 48, 40, 0, 500, 70, engine::TextAnchor::MiddleLeft, kGold)->bold = true;
    screen->panelStonesLabel = Text("Stones", p, "", 28, 40, 70, 1000, 44, engine::TextAnchor::MiddleLeft);
    screen->closeButton = MakeButton("Close", p, "CLOSE", 30, 820, 4, 220, 70);
    screen->subs_.Add(screen->closeButton->onClick.Subscribe([screen] { screen->ShowCollection(false); }));

    engine::RectTransform* grid = Box("PetGrid", p, 40, 130, 1000, 560);
    auto* layout = grid->gameObject()->AddComponent<engine::GridLayoutGroup>();
    layout->cellSize = {156, 176};
    layout->spacing = {12, 12};
    layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = 6;
    for (const PetRef& pet : manager->allPets) {
        PetTile tile;
        tile.pet = pet;
        engine::RectTransform* cell = engine::UiFactory::CreateNode("Pet_" + pet->icon, &grid->transform());
        engine::Image* bg = Fill(cell, kCard, true, "rounded_box");
        auto* b = cell->gameObject()->AddComponent<engine::Button>();
        b->SetTargetGraphic(bg);
        tile.button = b;
        tile.icon = Fill(Box("Icon", &cell->transform(), 28, 6, 100, 100), Color::White(), false, pet->icon);
        tile.caption = Text("Caption", &cell->transform(), "", 19, 2, 108, 152, 64);
        tile.caption->wordWrap = true;
        screen->subs_.Add(b->onClick.Subscribe([screen, pet] { screen->Select(pet); }));
        screen->tiles.push_back(tile);
    }

    engine::RectTransform* detail = Box("Detail", p, 40, 710, 1000, 900);
    Fill(detail, kCard, false);
    Transform* d = &detail->transform();
    screen->detailIcon = Fill(Box("Icon", d, 24, 24, 180, 180), Color::White(), false);
    screen->detailTitle = Text("Name", d, "Choose a pet", 36, 230, 24, 740, 56, engine::TextAnchor::MiddleLeft, kGold);
    screen->detailTitle->bold = true;
    screen->detailBody = Text("About", d, "", 24, 230, 84, 740, 130, engine::TextAnchor::UpperLeft);
    screen->detailBody->wordWrap = true;
    for (int i = 0; i < PetManager::MaxPetStatSlots; ++i) {
        StatRow row;
        engine::Button* b = MakeButton("Stat" + std::to_string(i), d, "", 24, 24, 230 + static_cast<float>(i) * 86, 952,
                                       76, Color{0.09f, 0.08f, 0.14f, 1});
        if (auto* label = b->gameObject()->GetComponentInChildren<engine::Label>()) label->SetText("");
        row.button = b;
        row.text = Text("Text", &b->transform(), "", 26, 20, 0, 780, 76, engine::TextAnchor::MiddleLeft);
        row.grade = Text("Grade", &b->transform(), "", 34, 820, 0, 110, 76);
        row.grade->bold = true;
        screen->subs_.Add(b->onClick.Subscribe([screen, i] { screen->OnStatRowClicked(i); }));
        screen->statRows.push_back(row);
    }
    engine::Label* label = nullptr;
    screen->equipButton = MakeButton("Equip", d, "EQUIP", 28, 24, 590, 300, 90, kEquip, &label);
    screen->equipLabel = label;
    screen->bondButton = MakeButton("Bond", d, "BOND", 26, 350, 590, 300, 90, kButton, &label);
    screen->bondLabel = label;
    screen->fuseButton = MakeButton("FuseAll", d, "FUSE ALL", 28, 676, 590, 300, 90, kButton);
    screen->messageLabel = Text("Message", d, "", 24, 24, 700, 952, 60);
    screen->messageLabel->color = kDim;
    screen->subs_.Add(screen->equipButton->onClick.Subscribe([screen] { screen->OnEquipClicked(); }));
    screen->subs_.Add(screen->bondButton->onClick.Subscribe([screen] { screen->OnBondClicked(); }));
    screen->subs_.Add(screen->fuseButton->onClick.Subscribe([screen] { screen->OnFuseClicked(); }));
    panel->gameObject()->SetActive(false);

    PetManager::hooks.showDrawResults = [ref = engine::Ref<PetScreen>(screen)](
                                            PetManager& m, const std::vector<PetManager::DrawReward>& results) {
        PetScreen* view = ref.get();
        if (!view || view->manager != &m) return;
        std::vector<std::string> lines;
        for (const PetManager::DrawReward& r : results) {
            if (r.Kind == PetManager::DrawRewardKind::Pet && r.Pet) {
                const bool isNew = r.Instance && r.Instance->isNewlyAcquired;
                lines.push_back(r.Pet->petName + (isNew ? " (NEW)" : ""));
            } else if (r.Kind == PetManager::DrawRewardKind::BondingStones) {
                lines.push_back("+" + std::to_string(r.BondingStoneAmount) + " Bonding Stones");
            } else if (r.Kind == PetManager::DrawRewardKind::AwakeningStones) {
                lines.push_back("+" + std::to_string(r.AwakeningStoneAmount) + " Awakening Stones");
            }
        }
        view->ShowResults(lines);
    };
    if (screen->isActiveAndEnabled()) screen->OnEnable();
    return screen;
}

void PetScreen::OnEnable() {
    managerSubs_.Clear();
    if (!manager) return;
    managerSubs_ += manager->PetsChanged.Subscribe([this] { Refresh(); });
    managerSubs_ += manager->PetStatsChanged.Subscribe([this](PetInstanceRef) { Refresh(); });
    managerSubs_ += manager->BondingStonesChanged.Subscribe([this](int) { Refresh(); });
    managerSubs_ += manager->AwakeningStonesChanged.Subscribe([this](int) { Refresh(); });
    managerSubs_ += manager->SlotUnlocked.Subscribe([this](int) { Refresh(); });
    managerSubs_ += manager->DrawProgressed.Subscribe([this] { Refresh(); });
    Refresh();
}

void PetScreen::OnDisable() { managerSubs_.Clear(); }

void PetScreen::Refresh() {
    if (!manager) return;
    SetText(stonesLabel.get(), "Bonding Stones " + std::to_string(manager->BondingStones()) + "    Awakening Stones " +
                                   std::to_string(manager->AwakeningStones()));
    RefreshSlots();
    RefreshSummon();
    if (collectionPanel && collectionPanel->activeSelf()) RefreshCollection();
}

void PetScreen::RefreshSlots() {
    for (size_t i = 0; i < slotViews.size() && i < manager->slots.size(); ++i) {
        const PetEquipmentSlot& slot = manager->slots[i];
        SlotView& v = slotViews[i];
        const bool hasPet = slot.isUnlocked && slot.equippedPet;
        if (engine::Image* icon = v.icon.get()) {
            icon->gameObject()->SetActive(hasPet);
            if (hasPet) icon->spriteName = slot.equippedPet->icon;
        }
        if (v.requirement) {
            v.requirement->gameObject()->SetActive(!hasPet);
            SetText(v.requirement.get(), slot.isUnlocked ? "Empty\nTap to equip" : manager->GetRequirementText(static_cast<int>(i)));
        }
        SetText(v.name.get(), hasPet ? slot.equippedPet->petName : (slot.isUnlocked ? "" : "Locked"));
    }
}

void PetScreen::RefreshSummon() {
    const bool open = manager->IsPetSummoningUnlocked();
    const int shards = manager->GetCurrentSoulShards();
    for (SummonButton& s : summonButtons)
        if (engine::Button* b = s.button.get()) b->interactable = open && shards >= s.cost;
    SetText(lockLabel.get(), open ? "" : "Summoning opens at World " + std::to_string(manager->PetSummoningUnlockDisplayWorld()));
}

void PetScreen::ShowResults(const std::vector<std::string>& lines) {
    std::string text = lines.empty() ? "" : "Summoned: ";
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? ", " : "") + lines[i];
    SetText(resultsLabel.get(), text);
}

void PetScreen::ShowCollection(bool show) {
    if (!collectionPanel) return;
    collectionPanel->SetActive(show);
    if (show) {
        if (!selected || !manager->IsPetOwned(selected))
            for (const PetInstanceRef& c : manager->ownedPets)
                if (c && c->pet) {
                    selected = c->pet;
                    break;
                }
        SetText(messageLabel.get(), "");
        RefreshCollection();
    }
}

void PetScreen::Select(const PetRef& pet) {
    selected = pet;
    SetText(messageLabel.get(), "");
    RefreshCollection();
}

PetInstanceRef PetScreen::SelectedCopy() const {
    return manager && selected ? manager->GetBestOwnedInstanceForPet(selected) : nullptr;
}

void PetScreen::RefreshCollection() {
    SetText(panelStonesLabel.get(), stonesLabel ? stonesLabel->text() : "");
    for (PetTile& tile : tiles) {
        int copies = 0;
        for (const PetInstanceRef& c : manager->ownedPets) copies += c && c->pet == tile.pet;
        const bool owned = copies > 0;
        const int stars = manager->GetHighestStarLevel(tile.pet);
        std::string caption = tile.pet->petName;
        if (owned) caption += "\n" + Stars(stars) + (copies > 1 ? "  x" + std::to_string(copies) : "");
        SetText(tile.caption.get(), caption);
        if (engine::Image* icon = tile.icon.get()) icon->color = owned ? Color::White() : Color{0.25f, 0.25f, 0.3f, 1};
        if (engine::Button* b = tile.button.get()) {
            if (auto* bg = b->gameObject()->GetComponent<engine::Image>())
                bg->color = tile.pet == selected ? PetCatalog::RarityColor(tile.pet->rarity) : kCard;
        }
    }

    PetInstanceRef copy = SelectedCopy();
    if (engine::Image* icon = detailIcon.get()) {
        icon->gameObject()->SetActive(selected != nullptr);
        if (selected) {
            icon->spriteName = selected->icon;
            icon->color = copy ? Color::White() : Color{0.25f, 0.25f, 0.3f, 1};
        }
    }
    if (!selected) {
        SetText(detailTitle.get(), "Choose a pet");
        SetText(detailBody.get(), "");
    } else {
        SetText(detailTitle.get(), selected->petName);
        std::string about = std::string(PetCatalog::RarityName(selected->rarity)) + " " +
                            std::string(PetCatalog::PetTypeName(selected->petType)) + " pet";
        if (copy)
            about += "   " + Stars(manager->GetHighestStarLevel(selected)) + "   Bond " + std::to_string(copy->bondLevel);
        else
            about += "   (not summoned yet)";
        about += "\n" + selected->description;
        SetText(detailBody.get(), about);
    }

    const std::vector<PetStatSlot>& slots = manager->GetStatSlots(copy);
    for (size_t i = 0; i < statRows.size(); ++i) {
        StatRow& row = statRows[i];
        const PetStatSlot* s = i < slots.size() ? &slots[i] : nullptr;
        std::string text, grade;
        Color gradeColor = kText;
        if (s && s->hasValue) {
            const PetStatTemplate* t = manager->GetTemplateForStatType(s->statType);
            const std::string name = t && !t->label.empty() ? t->label : std::string(StatTypeName(s->statType));
            text = name + "  " + s->displayValue;
            if (s->isUnlocked) {
                grade = s->rating;
                gradeColor = PetStatRatingUtility::GetColorForRating(s->rating);
            } else {
                text += "   - Awaken: " + std::to_string(PetManager::GetAwakeningUnlockCostForSlot(static_cast<int>(i))) +
                        " Awakening Stones";
            }
        }
        SetText(row.text.get(), text);
        SetText(row.grade.get(), grade);
        if (row.grade) row.grade->color = gradeColor;
        if (row.text) row.text->color = s && s->isUnlocked ? kText : kDim;
    }

    const bool equipped = copy && manager->IsPetEquipped(selected);
    SetText(equipLabel.get(), equipped ? "UNEQUIP" : "EQUIP");
    if (engine::Button* b = equipButton.get()) b->interactable = copy != nullptr;
    int cost = 0;
    std::string reason;
    const bool affordable = copy && manager->CanUpgradePet(copy, cost, reason);
    SetText(bondLabel.get(), copy ? "BOND  " + std::to_string(cost) : "BOND");
    if (engine::Button* b = bondButton.get()) b->interactable = affordable;
    if (engine::Button* b = fuseButton.get()) b->interactable = manager->HasAutoFuseCandidates();
}

void PetScreen::OnSlotClicked(int index) {
    if (!manager || !manager->IsValidSlotIndex(index)) return;
    const PetEquipmentSlot& slot = manager->slots[static_cast<size_t>(index)];
    if (!slot.isUnlocked) return;
    if (slot.equippedPet) selected = slot.equippedPet;
    ShowCollection(true);
}

void PetScreen::OnEquipClicked() {
    PetInstanceRef copy = SelectedCopy();
    if (!copy) return;
    const int held = manager->GetSlotIndex(copy->pet);
    if (held >= 0) {
        manager->TryUnequipPet(held);
        return;
    }
    int target = -1;
    for (int i = 0; i < static_cast<int>(manager->slots.size()) && target < 0; ++i)
        if (manager->slots[static_cast<size_t>(i)].isUnlocked && !manager->slots[static_cast<size_t>(i)].equippedPet) target = i;
    if (target < 0) target = 0;  // every open slot is taken: the first one changes pet
    if (!manager->TryEquipPet(target, copy)) SetText(messageLabel.get(), "No open slot.");
}

void PetScreen::OnBondClicked() {
    PetInstanceRef copy = SelectedCopy();
    int cost = 0;
    std::string reason;
    if (!manager->CanUpgradePet(copy, cost, reason)) {
        SetText(messageLabel.get(), reason);
        return;
    }
    manager->TryUpgradePet(copy);
}

void PetScreen::OnStatRowClicked(int index) {
    PetInstanceRef copy = SelectedCopy();
    if (!copy || index < 1) return;
    int star = 0, cost = 0;
    if (manager->CanUnlockAwakenedSlot(copy, index, star, cost)) {
        manager->TryUnlockAwakenedSlot(copy, index);
        SetText(messageLabel.get(), "Stat slot " + std::to_string(index + 1) + " awakened.");
    } else if (copy->awakenedUnlockedSlotCount < index) {
        SetText(messageLabel.get(), copy->awakenedUnlockedSlotCount + 1 < index
                                        ? "Awaken the slots above first."
                                        : "Needs " + std::to_string(cost) + " Awakening Stones.");
    }
}

void PetScreen::OnFuseClicked() {
    PetInstanceRef last;
    const int fused = manager->AutoFuseAll(last);
    if (last) selected = last->pet;
    SetText(messageLabel.get(), fused > 0 ? std::to_string(fused) + (fused == 1 ? " fusion." : " fusions.") : "");
    RefreshCollection();
}
