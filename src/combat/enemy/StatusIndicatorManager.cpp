/*
 * Shows keyed status icons, borrowed from pools, in a container on an enemy. Adding or removing an
 * icon, hiding the container for a while, or changing the shared setting for big enemies all lead
 * to RefreshContainerVisibility, which applies one visibility rule. Enabled managers keep
 * themselves in a shared list sorted by address, so that a change of the setting reaches each of
 * them. Icons go back to their pool when removed or when the manager is destroyed.
 */
#include "combat/enemy/StatusIndicatorManager.h"

#include <algorithm>
#include <cmath>

#include "app/data/TextTrim.h"
#include "app/pools/PoolManager.h"
#include "combat/enemy/ArmorPenIndicator.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/PanelGroup.h"

namespace {

// A static inside the function is built on first use, so it does not depend on the order in which
// source files are initialised.
bool& ShowOnBig() {
    static bool v = false;
    return v;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "StatusIndicatorManager.Reset",
                              [] { StatusIndicatorManager::ResetStatics(); });

using MyGame::text::IsBlank;

// Icons come from pools only while the pools run.
bool PoolsAvailable() { return PoolManager::Instance && !PoolManager::IsShuttingDown; }
engine::GameObject* SpawnIcon(std::string_view tag, engine::Transform* parent) {
    return PoolManager::Instance->SpawnUI(tag, parent, false);
}
void ReturnIcon(engine::GameObject* icon) {
    // Without running pools this does nothing, so callers can use it during shutdown.
    if (PoolsAvailable()) PoolManager::Instance->ReturnToPool(icon);
}

}  // namespace

std::vector<StatusIndicatorManager*>& StatusIndicatorManager::ActiveManagers() {
    static std::vector<StatusIndicatorManager*> s;
    return s;
}

namespace {

bool IsActiveManager(StatusIndicatorManager* m) {
    const auto& all = StatusIndicatorManager::ActiveManagers();
    // The search relies on the list being sorted; OnEnable inserts in order and erasing keeps it
    // so.
    return std::binary_search(all.begin(), all.end(), m);
}

void LeaveActiveManagers(StatusIndicatorManager* m) {
    auto& all = StatusIndicatorManager::ActiveManagers();
    // Does nothing if the manager is not listed, so OnDisable and OnDestroy may both call it.
    if (auto at = std::lower_bound(all.begin(), all.end(), m); at != all.end() && *at == m) all.erase(at);
}

}  // namespace

void StatusIndicatorManager::ResetStatics() {
    ActiveManagers().clear();
    ShowOnBig() = false;
}

void StatusIndicatorManager::SetShowIndicatorsOnBigEnemies(bool value) {
    if (ShowOnBig() == value) return;
    ShowOnBig() = value;
    // A refresh may switch objects off, and a manager that goes with them leaves the set.
    const std::vector<StatusIndicatorManager*> managers = ActiveManagers();
    // The loop walks a copy, since the list may shrink meanwhile. Each pointer is looked up in the
    // live list before use, so a manager that has left is never touched.
    for (auto* m : managers)
        if (IsActiveManager(m)) m->RefreshContainerVisibility();
}

bool StatusIndicatorManager::ShowIndicatorsOnBigEnemies() { return ShowOnBig(); }

void StatusIndicatorManager::Awake() {
    if (!ownerEnemy) ownerEnemy = GetComponentInParent<EnemyMovement>(true);
    if (!containerCanvasGroup && indicatorContainer) containerCanvasGroup = indicatorContainer->GetComponent<engine::PanelGroup>();
}

void StatusIndicatorManager::OnEnable() {
    auto& all = ActiveManagers();
    // Inserts at the sorted place and skips a manager that is already listed.
    if (auto at = std::lower_bound(all.begin(), all.end(), this); at == all.end() || *at != this) all.insert(at, this);
    RefreshContainerVisibility();
}

void StatusIndicatorManager::OnDisable() { LeaveActiveManagers(this); }

void StatusIndicatorManager::OnDestroy() {
    LeaveActiveManagers(this);
    for (auto& [key, icon] : activeIndicators)
        if (icon) ReturnIcon(icon.get());
    activeIndicators.clear();
}

void StatusIndicatorManager::OnCloned(const engine::CloneMap& map) {
    indicatorContainer = map.Map(indicatorContainer);
    ownerEnemy = map.Map(ownerEnemy);
    containerCanvasGroup = map.Map(containerCanvasGroup);
}

engine::GameObject* StatusIndicatorManager::AddIndicator(std::string_view key, std::string_view poolTag) {
    // Null also means that the key is already shown: the existing icon is neither returned nor
    // replaced.
    if (HasIndicator(key) || !PoolsAvailable() || !indicatorContainer || IsBlank(poolTag)) return nullptr;
    engine::GameObject* icon = SpawnIcon(poolTag, &indicatorContainer->transform());
    if (!icon) return nullptr;
    float a = 1;
    if (engine::Transform* top = transform().root()) a = std::fabs(top->localScale().x);
    // Undoes the size of the topmost object so icons look alike on all enemies: a root scale of 2,
    // or of -2 when mirrored, gives 0.5. A scale near zero falls back to 1 instead of a huge icon.
    float inv = a < 0.0001f ? 1.0f : 1.0f / a;
    icon->transform().SetLocalScale({inv, inv, 1});
    activeIndicators.emplace(std::string(key), engine::Ref<engine::GameObject>(icon));
    RefreshContainerVisibility();
    return icon;
}

void StatusIndicatorManager::RemoveIndicator(std::string_view key) {
    auto it = activeIndicators.find(key);
    if (it == activeIndicators.end()) return;
    // The reference is copied out first, because erasing the entry destroys the one in the map.
    engine::Ref<engine::GameObject> icon = it->second;
    activeIndicators.erase(it);
    if (PoolsAvailable() && icon) {
        ReturnIcon(icon.get());
        // The inverse scale belonged to this enemy, so the icon goes back at its normal size.
        icon->transform().SetLocalScale({1, 1, 1});
    }
    RefreshContainerVisibility();
}

void StatusIndicatorManager::SetTemporarilyHidden(bool value) {
    if (temporarilyHidden == value) return;
    temporarilyHidden = value;
    RefreshContainerVisibility();
}

bool StatusIndicatorManager::ContainerVisible() const {
    // A manager without an owner counts as allowed. Big enemies need the shared setting, and a
    // temporary hide overrules both.
    bool ownerAllows = !ownerEnemy || !ownerEnemy->isBigEnemy || ShowOnBig();
    return ownerAllows && !temporarilyHidden;
}

void StatusIndicatorManager::RefreshContainerVisibility() {
    if (!indicatorContainer) return;
    bool visible = ContainerVisible();
    if (engine::PanelGroup* group = containerCanvasGroup.get()) {
        // Faded, not switched off, so the icons keep their late-frame updates.
        if (!indicatorContainer->activeSelf()) indicatorContainer->SetActive(true);
        group->alpha = visible ? 1.0f : 0.0f;
        group->interactable = visible;
        group->blocksRaycasts = visible;
        return;
    }
    // Without a panel group the whole container is switched, and only when its state differs.
    if (indicatorContainer->activeSelf() != visible) indicatorContainer->SetActive(visible);
}

void StatusIndicatorManager::AttachArmorPenIcon(engine::GameObject* icon, EnemyMovement* enemy) {
    if (!icon) return;
    // An icon without this component is left as it is.
    if (auto* indicator = icon->GetComponent<ArmorPenIndicator>()) indicator->Attach(enemy);
}
