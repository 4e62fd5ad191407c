#include "spells/SpellUIManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "spells/SpellButton.h"
#include "spells/SpellManager.h"

namespace {
std::string WorldLabel(int world) {
    // Linear worlds read as world-stage: 21 is 3-1.
    return std::to_string((world - 1) / 10 + 1) + "-" + std::to_string((world - 1) % 10 + 1);
}
}  // namespace

void SpellUIManager::OnCloned(const engine::CloneMap& map) {
    button = map.Map(button);
    frame = map.Map(frame);
    icon = map.Map(icon);
    cooldownFill = map.Map(cooldownFill);
    lockLabel = map.Map(lockLabel);
    chargesLabel = map.Map(chargesLabel);
    lockOverlay = map.Map(lockOverlay);
    ping = map.Map(ping);
    focusFrame = map.Map(focusFrame);
}

void SpellUIManager::OnEnable() {
    loadoutSub_ = SpellManager::OnLoadoutChanged().Subscribe([this] { Refresh(); });
    if (SpellManager* m = spellManager.get()) {
        modeSub_ = m->OnEquipSelectionStateChanged.Subscribe([this] { Refresh(); });
        resetSub_ = m->OnResetCooldowns.Subscribe([this] { Refresh(); });
    }
    if (auto* b = button.get()) clickSub_ = b->onClick.Subscribe([this] { OnClicked(); });
    Refresh();
}

void SpellUIManager::OnDisable() {
    loadoutSub_.Reset();
    modeSub_.Reset();
    resetSub_.Reset();
    clickSub_.Reset();
}

void SpellUIManager::Refresh() {
    SpellManager* m = spellManager.get();
    if (!m) return;
    const int i = spellSlotIndex;
    const SpellInstanceRef s = i >= 0 && i < SpellManager::ExpectedSlots ? m->equippedSpells[static_cast<size_t>(i)] : nullptr;
    locked_ = !m->IsSlotOpen(i);
    showsSpell_ = s && s->spell && !locked_;
    if (engine::GameObject* lock = lockOverlay.get()) lock->SetActive(locked_);
    if (auto* l = lockLabel.get(); l && locked_) {
        const int world = m->GetRequiredWorldNumberForSpellSlot(i);
        l->SetText(m->IsBaseSlotUnlocked(i) ? std::string("Held") : WorldLabel(world));
    }
    if (auto* img = icon.get()) {
        img->gameObject()->SetActive(showsSpell_);
        if (showsSpell_) img->spriteName = s->spell->icon;
    }
    if (auto* f = frame.get())
        f->color = showsSpell_ ? SpellButton::RarityColor(s->spell->rarity) : engine::Color{0.3f, 0.32f, 0.4f, 1};
    if (engine::GameObject* p = ping.get()) p->SetActive(armoryMode && !locked_ && m->ShouldPingArmorySpellSlot(i));
    const bool focused = armoryMode && (m->GetFocusedArmorySlotIndex() == i ||
                                        (m->IsSelectingSlot() && !locked_));
    if (engine::GameObject* f = focusFrame.get()) f->SetActive(focused);
    shownCharges_ = -1;
    Update();
}

void SpellUIManager::Update() {
    SpellManager* m = spellManager.get();
    if (!m || !showsSpell_) {
        if (auto* fill = cooldownFill.get(); fill && fill->fillAmount != 0) fill->fillAmount = 0;
        if (auto* l = chargesLabel.get(); l && shownCharges_ != -2) {
            l->SetText("");
            shownCharges_ = -2;
        }
        return;
    }
    const SpellInstanceRef& s = m->equippedSpells[static_cast<size_t>(spellSlotIndex)];
    if (!s) return;
    if (auto* fill = cooldownFill.get()) {
        const float cd = m->GetFinalCooldown(*s);
        const float amount = s->currentCharges >= s->maxCharges || cd <= 0 ? 0.0f : s->currentCooldown / cd;
        if (fill->fillAmount != amount) fill->fillAmount = amount;
    }
    if (auto* l = chargesLabel.get(); l && shownCharges_ != s->currentCharges) {
        shownCharges_ = s->currentCharges;
        l->SetText(s->maxCharges > 1 ? std::to_string(s->currentCharges) : std::string());
    }
}

void SpellUIManager::OnClicked() {
    SpellManager* m = spellManager.get();
    if (!m || !armoryMode) return;  // the fight's taps cast, which the field's casting handles
    const int i = spellSlotIndex;
    if (m->IsSelectingSlot()) {
        m->EquipSpellToSlot(i);
        return;
    }
    if (!m->IsSlotOpen(i)) return;
    const SpellInstanceRef s = m->equippedSpells[static_cast<size_t>(i)];
    if (s && s->spell) {
        m->SetFocusedArmorySlotIndex(i);
        m->SetSelectedSpell(s->spell);
        return;
    }
    if (m->IsSelectingSpellForSlot() && m->GetSelectingSpellForSlotIndex() == i) m->CancelSpellSelectionForSlot();
    else m->BeginSpellSelectionForSlot(i);
}
