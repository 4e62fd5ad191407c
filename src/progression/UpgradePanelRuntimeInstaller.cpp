#include "progression/UpgradePanelRuntimeInstaller.h"

#include <string>

#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

const std::array<UpgradePanelRuntimeInstaller::RowSpec, 7> UpgradePanelRuntimeInstaller::Rows = {{
    {UpgradeType::Attack, "Attack", "ATTACK"},
    {UpgradeType::AttackSpeed, "AttackSpeed", "ATTACK SPEED"},
    {UpgradeType::Health, "Health", "HEALTH"},
    {UpgradeType::HealthRegen, "HealthRegen", "HEALTH REGEN"},
    {UpgradeType::CriticalChance, "CriticalChance", "CRITICAL CHANCE"},
    {UpgradeType::CriticalDamage, "CriticalDamage", "CRITICAL DAMAGE"},
    {UpgradeType::ArcherRange, "ArcherRange", "ARCHER RANGE"},
}};

namespace {

constexpr engine::Color kTextColor{0.89f, 0.89f, 0.89f, 1};

engine::Label* RowLabel(const char* name, engine::Transform* row, std::string_view text, engine::Vector2 anchorMin,
                        engine::Vector2 anchorMax, engine::TextAnchor alignment) {
    auto* label = engine::UiFactory::CreateLabel(name, row, std::string(text), 24);
    label->color = kTextColor;
    label->wordWrap = false;
    label->alignment = alignment;
    label->raycastTarget = false;
    auto* r = engine::RectTransform::Of(label->gameObject());
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->sizeDelta = {0, 0};
    return label;
}

}  // namespace

std::map<UpgradeType, engine::Label*> UpgradePanelRuntimeInstaller::Install(engine::Transform* parent) {
    std::map<UpgradeType, engine::Label*> labels;
    auto* panel = engine::UiFactory::CreateImage("UpgradePanel", parent, {0.05f, 0.05f, 0.08f, 0.8f});
    panel->raycastTarget = false;
    auto* rect = engine::RectTransform::Of(panel->gameObject());
    rect->anchorMin = {0.5f, 0};
    rect->anchorMax = {0.5f, 0};
    rect->pivot = {0.5f, 0};
    rect->anchoredPosition = {0, 24};
    rect->sizeDelta = {560, 7 * 34 + 16};
    auto* column = panel->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->padding = {16, 16, 8, 8};
    column->spacing = 0;
    column->childForceExpandHeight = true;
    column->childControlHeight = true;
    column->childControlWidth = true;
    for (const RowSpec& spec : Rows) {
        auto* row = engine::UiFactory::CreateNode(std::string(spec.ObjectName), &panel->transform());
        RowLabel("Title", &row->transform(), spec.Title, {0, 0}, {0.55f, 1}, engine::TextAnchor::MiddleLeft);
        labels[spec.Type] =
            RowLabel("Value", &row->transform(), "", {0.55f, 0}, {1, 1}, engine::TextAnchor::MiddleLeft);
    }
    WireStatTexts(labels);
    return labels;
}

void UpgradePanelRuntimeInstaller::WireStatTexts(const std::map<UpgradeType, engine::Label*>& labels) {
    auto get = [&](UpgradeType t) -> engine::Label* {
        auto it = labels.find(t);
        return it == labels.end() ? nullptr : it->second;
    };
    Archer* archer = Archer::Instance ? Archer::Instance : engine::FindObjectOfType<Archer>();
    if (archer)
        archer->SetUpgradeStatTexts(get(UpgradeType::Attack), get(UpgradeType::AttackSpeed),
                                    get(UpgradeType::CriticalChance), get(UpgradeType::CriticalDamage),
                                    get(UpgradeType::ArcherRange));
    if (auto* life = engine::FindObjectOfType<LifeManager>())
        life->SetUpgradeStatTexts(get(UpgradeType::Health), get(UpgradeType::HealthRegen));
}
