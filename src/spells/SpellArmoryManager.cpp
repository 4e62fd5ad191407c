#include "spells/SpellArmoryManager.h"

#include <cmath>
#include <string>

#include "economy/CurrencyManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "spells/SpellButton.h"
#include "spells/SpellManager.h"

void SpellArmoryManager::OnEnable() {
    SpellManager* m = spellManager.get();
    if (m) {
        selectionSub_ = m->OnSpellSelectionChanged.Subscribe([this] {
            if (SpellManager* mm = spellManager.get()) ShowSpell(mm->GetSelectedSpell());
        });
        modeSub_ = m->OnEquipSelectionStateChanged.Subscribe([this] { Refresh(); });
    }
    loadoutSub_ = SpellManager::OnLoadoutChanged().Subscribe([this] { Refresh(); });
    if (auto* b = equipButton.get()) equipSub_ = b->onClick.Subscribe([this] { OnEquipButtonClicked(); });
    if (auto* b = closeButton.get()) closeSub_ = b->onClick.Subscribe([this] { CloseSpellViewPanel(); });
    shardsSub_ = CurrencyManager::OnSoulShardsChanged().Subscribe([this](int balance) { ShowShards(balance); });
    if (CurrencyManager::Instance) ShowShards(CurrencyManager::Instance->soulShards);
}

void SpellArmoryManager::ShowShards(int balance) {
    if (balance == shownShards_) return;
    shownShards_ = balance;
    if (auto* l = shardsLabel.get()) l->SetText(std::to_string(balance));
}

void SpellArmoryManager::OnDisable() {
    selectionSub_.Reset();
    loadoutSub_.Reset();
    modeSub_.Reset();
    equipSub_.Reset();
    closeSub_.Reset();
    shardsSub_.Reset();
}

void SpellArmoryManager::Start() {
    if (SpellManager* m = spellManager.get()) m->RefreshSpellArmoryActionPings();
    // The holder may wake after this screen.
    if (CurrencyManager::Instance) ShowShards(CurrencyManager::Instance->soulShards);
}

void SpellArmoryManager::SetArmoryPing(bool visible) {
    if (engine::GameObject* p = armoryPing.get(); p && p->activeSelf() != visible) p->SetActive(visible);
}

bool SpellArmoryManager::IsPingVisible() const { return armoryPing && armoryPing->activeSelf(); }

void SpellArmoryManager::CloseSpellViewPanel() {
    shown_.reset();
    if (engine::GameObject* p = spellViewPanel.get()) p->SetActive(false);
    if (SpellManager* m = spellManager.get()) {
        m->ClearFocusedArmorySlotIndex();
        m->ClearSelectedSpell();
    }
}

void SpellArmoryManager::ShowSpell(const SpellRef& spell) {
    shown_ = spell;
    if (engine::GameObject* p = spellViewPanel.get()) p->SetActive(static_cast<bool>(spell));
    Refresh();
}

void SpellArmoryManager::Refresh() {
    SpellManager* m = spellManager.get();
    if (!m || !shown_) return;
    SpellInstanceRef s = m->FindInstance(shown_.get());
    const int level = s ? s->level : 0;
    if (auto* l = nameLabel.get()) l->SetText(shown_->spellName);
    if (auto* l = rarityLabel.get()) {
        l->SetText(std::string(SpellRarityName(shown_->rarity)));
        l->color = SpellButton::RarityColor(shown_->rarity);
    }
    if (auto* l = levelLabel.get())
        l->SetText(level > 0 ? "Level " + std::to_string(level) + "   " + std::to_string(s->progress) + "/" +
                                   std::to_string(s->maxProgress)
                             : std::string("Not owned yet"));
    if (auto* l = descriptionLabel.get()) l->SetText(shown_->description);
    if (auto* l = cooldownLabel.get()) {
        const float cd = s ? m->GetFinalCooldown(*s) : shown_->cooldownTime;
        l->SetText("Cooldown " + std::to_string(static_cast<int>(std::lround(cd))) + " s");
    }
    if (auto* i = icon.get()) i->spriteName = shown_->icon;
    if (auto* f = frame.get()) f->color = SpellButton::RarityColor(shown_->rarity);
    const bool equipped = m->GetEquippedSlotIndex(shown_.get()) >= 0;
    std::string label = equipped ? "Unequip" : m->HasEmptyUnlockedSpellSlotForCurrentLoadout() ? "Equip" : "Swap";
    if (m->IsSelectingSlot()) label = "Cancel";
    if (auto* l = equipLabel.get()) l->SetText(label);
    if (auto* b = equipButton.get()) b->interactable = level > 0;
}

void SpellArmoryManager::OnEquipButtonClicked() {
    SpellManager* m = spellManager.get();
    if (!m || !shown_ || !m->IsSpellUnlocked(shown_.get())) return;
    if (m->IsSelectingSlot()) {
        m->EndSlotSelectionMode();
        Refresh();
        return;
    }
    m->CancelSpellSelectionForSlot();
    const int slot = m->GetEquippedSlotIndex(shown_.get());
    if (slot >= 0) m->UnequipSpell(slot);
    else if (!m->TryEquipSpellToFirstAvailableSlot(shown_.get())) m->StartSlotSelectionMode(shown_);
    Refresh();
}
