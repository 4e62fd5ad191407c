#include "run/BossLoadoutToggle.h"

#include "app/save/SaveSlotManager.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Toggle.h"
#include "spells/SpellManager.h"

void BossLoadoutToggle::Awake() {
    if (!toggle) toggle = GetComponent<engine::Toggle>();
    runtimeColorTargets_.clear();
    for (const auto& g : coloredGraphics)
        if (g) runtimeColorTargets_.push_back(g);
    if (runtimeColorTargets_.empty() && toggle && toggle->targetGraphic()) runtimeColorTargets_.emplace_back(toggle->targetGraphic());
    if (!visibilityGroup) visibilityGroup = GetComponent<engine::PanelGroup>();
    if (!visibilityGroup) visibilityGroup = gameObject()->AddComponent<engine::PanelGroup>();
}

void BossLoadoutToggle::OnEnable() {
    if (!toggle) {
        engine::Log::Warning("BossLoadoutToggle on " + gameObject()->name() + " is missing a Toggle reference.");
        SetEnabled(false);
        return;
    }
    subs_.Clear();
    subs_ += toggle->onValueChanged.Subscribe([this](bool on) { OnToggleChanged(on); });
    subs_ += SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot) { RefreshToggleState(); });
    if (target == TargetPanel::Souls) {
        subs_ += SoulArmoryManager::OnCardLoadoutChanged().Subscribe([this] { RefreshToggleState(); });
        subs_ += SoulArmoryManager::OnBossCardLoadoutChanged().Subscribe([this] { RefreshToggleState(); });
    } else {
        subs_ += SpellManager::OnLoadoutChanged().Subscribe([this] { RefreshToggleState(); });
        subs_ += SpellManager::OnBossLoadoutChanged().Subscribe([this] { RefreshToggleState(); });
    }
    RefreshToggleState();
}

void BossLoadoutToggle::OnDisable() { subs_.Clear(); }

bool BossLoadoutToggle::AreLoadoutTabsAvailable() { return SaveSlotManager::CurrentSlot() != SaveSlot::Eternal; }

bool BossLoadoutToggle::IsMarked() const {
    if (target == TargetPanel::Souls) {
        const SoulArmoryManager* armory = SoulArmoryManager::Instance;
        return armory && armory->IsCurrentCardLoadoutMarkedForBoss();
    }
    const SpellManager* spells = SpellManager::Instance;
    return spells && spells->IsCurrentLoadoutMarkedForBoss();
}

void BossLoadoutToggle::RefreshToggleState() {
    const bool available = AreLoadoutTabsAvailable();
    ApplyAvailability(available);
    const bool marked = available && IsMarked();
    if (engine::Toggle* t = toggle.get()) {
        suppressEvents_ = true;
        t->SetIsOnWithoutNotify(marked);
        suppressEvents_ = false;
    }
    ApplyVisuals(marked);
}

void BossLoadoutToggle::ApplyAvailability(bool available) {
    if (engine::Toggle* t = toggle.get()) t->interactable = available;
    if (engine::PanelGroup* group = visibilityGroup.get()) {
        group->alpha = available ? 1.0f : 0.0f;
        group->interactable = available;
        group->blocksRaycasts = available;
    }
}

void BossLoadoutToggle::ApplyVisuals(bool active) {
    for (const auto& g : runtimeColorTargets_)
        if (engine::Graphic* graphic = g.get()) graphic->color = active ? activeColor : inactiveColor;
}

void BossLoadoutToggle::OnToggleChanged(bool isOn) {
    if (suppressEvents_) return;
    if (AreLoadoutTabsAvailable()) {
        if (target == TargetPanel::Souls) {
            if (SoulArmoryManager* armory = SoulArmoryManager::Instance) {
                if (isOn) armory->SetBossCardLoadoutIndex(armory->CurrentCardLoadoutIndex());
                else if (armory->IsCurrentCardLoadoutMarkedForBoss()) armory->SetBossCardLoadoutIndex(-1);
            } else {
                return;
            }
        } else {
            if (SpellManager* spells = SpellManager::Instance) {
                if (isOn) spells->SetBossLoadoutIndex(spells->CurrentLoadoutIndex());
                else if (spells->IsCurrentLoadoutMarkedForBoss()) spells->SetBossLoadoutIndex(-1);
            } else {
                return;
            }
        }
    }
    RefreshToggleState();
}
