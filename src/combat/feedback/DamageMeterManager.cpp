/*
 * Sums reported damage per source and shows it as a sorted column of bars. ReportDamage adds to
 * the totals and marks the meter dirty; LateUpdate turns that mark into one Redraw however many
 * hits landed, and the mark waits while the panel is hidden. Bars are matched to sources by rank
 * and reused, so ResetMeter hides them instead of destroying them. World changes and boss spawns
 * or defeats start the totals afresh. Awake claims the singleton before it subscribes to anything,
 * and OnDestroy drops the subscriptions because their handlers capture this.
 */
#include "combat/feedback/DamageMeterManager.h"

#include <algorithm>
#include <cctype>

#include "app/save/PPAdapter.h"
#include "combat/feedback/DamageBar.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "spells/SpellManager.h"
#include "state/RunView.h"

namespace {
const MyGame::SaveTable<> saves("DamageMeterManager", {DamageMeterManager::DM_UNLOCKED_KEY});
}  // namespace

void DamageMeterManager::ReportDamage(const DamageEvent& event) {
    // A source seen before is in both maps already, with its first rarity kept.
    if (!last_.total || last_.id != event.SourceId) {
        // last_.total points into a totals_ node, which std::map keeps in place when other sources
        // are added. Two hits of 5 and 7 in a row from one source give one entry of 12, and the
        // second skips these lookups.
        auto [it, added] = totals_.try_emplace(event.SourceId, engine::BigDouble::Zero);
        if (added) sourceOrder_.push_back(event.SourceId);
        _sourceRarities.try_emplace(event.SourceId, event.Rarity);
        last_.id = event.SourceId;
        last_.total = &it->second;
    }
    *last_.total += event.Amount;
    ++eventCount_;
    _isDirty = true;
}

void DamageMeterManager::ResetMeter() {
    std::erase_if(_activeBars, [](const engine::Ref<DamageBar>& bar) { return !bar; });
    totals_.clear();
    // The cached pointer refers to a node just erased, so it must be dropped together with the
    // totals.
    last_ = LastSource{};
    sourceOrder_.clear();
    _sourceRarities.clear();
    eventCount_ = 0;
    for (auto& bar : _activeBars) bar->gameObject()->SetActive(false);
    _isDirty = true;
}

void DamageMeterManager::SetPanelVisibility(bool isVisible) {
    if (panelToToggle) panelToToggle->SetActive(isVisible);
    // Setting the toggle silently keeps its listener from calling straight back into this method.
    if (visibilityToggle) visibilityToggle->SetIsOnWithoutNotify(isVisible);
}

void DamageMeterManager::TogglePanelVisibility() {
    bool shown = panelToToggle && panelToToggle->activeSelf();
    SetPanelVisibility(!shown);
}

void DamageMeterManager::UpdateUnlockState() {
    bool saved = DM_UNLOCKED_KEY.Get();
    // The saved flag is enough on its own, so a run in a low world still gets the meter. Without
    // it, world 40 is the first to pass, as 40 > 39.
    bool reached = RunView::Current() && RunView::Current()->WorldNumber() > WORLD_TO_UNLOCK - 1;
    if (saved || reached) UnlockDamageMeter();
    else LockDamageMeter();
}

void DamageMeterManager::UnlockDamageMeter() {
    // Returning early keeps a repeated unlock from closing a panel the player has opened.
    if (_isUnlocked) return;
    _isUnlocked = true;
    if (visibilityToggle) visibilityToggle->gameObject()->SetActive(true);
    if (secondButton) secondButton->gameObject()->SetActive(true);
    // Hidden with the toggle in step, so its first tap opens the panel.
    SetPanelVisibility(false);
    DM_UNLOCKED_KEY.Set(true);
    MyGame::PPAdapter::Save();
}

// Leaves the saved key alone, so a later UpdateUnlockState unlocks the meter again if that key is
// set.
void DamageMeterManager::LockDamageMeter() {
    _isUnlocked = false;
    if (visibilityToggle) visibilityToggle->gameObject()->SetActive(false);
    if (secondButton) secondButton->gameObject()->SetActive(false);
    SetPanelVisibility(false);
}

void DamageMeterManager::HandleWorldNumberChanged(int currentWorld) {
    ResetMeter();
    // The event carries the world just beaten: beating 39 reaches 40.
    if (currentWorld + 1 > WORLD_TO_UNLOCK - 1 && !_isUnlocked) UnlockDamageMeter();
}

engine::Color DamageMeterManager::ColorForSource(const std::string& sourceId) const {
    engine::Color color = physicalColor;
    auto rarity = _sourceRarities.find(sourceId);
    if (rarity != _sourceRarities.end() && rarity->second.has_value()) {
        const Spell* spell = SpellManager::Instance ? SpellManager::Instance->GetSpellByName(sourceId).get() : nullptr;
        // Magenta marks a source that has a rarity but no spell found under its name.
        color = spell ? spell->rarityColor : engine::Color{1, 0, 1, 1};
    } else {
        std::string lower = sourceId;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Burn is tested first, so a name holding both words, such as "Lightning Burn", takes
        // burnColor.
        if (lower.find("burn") != std::string::npos) color = burnColor;
        else if (lower.find("lightning") != std::string::npos) color = chainLightningColor;
    }
    color.a = barAlpha;
    return color;
}

void DamageMeterManager::LateUpdate() {
    if (!_isDirty) return;
    if (panelToToggle && !panelToToggle->activeInHierarchy()) return;
    _isDirty = false;
    Redraw();
}

void DamageMeterManager::Redraw() {
    if (!barPrefab || !barsParent) return;
    for (size_t i = _activeBars.size(); i-- > 0;)
        if (!_activeBars[i]) _activeBars.erase(_activeBars.begin() + static_cast<std::ptrdiff_t>(i));
    engine::BigDouble total = engine::BigDouble::Zero;
    for (const auto& [id, amount] : totals_) total += amount;
    // After a reset there is nothing to share out, and ResetMeter has already hidden the bars.
    if (!(total > engine::BigDouble::Zero)) return;
    std::vector<std::string> order = sourceOrder_;
    // Equal totals keep their order of first appearance, so tied bars don't swap places between
    // redraws. Totals of 30, 50 and 20 come out as 50, 30, 20 with shares 0.5, 0.3 and 0.2.
    std::stable_sort(order.begin(), order.end(),
                     [this](const std::string& a, const std::string& b) { return totals_.at(a) > totals_.at(b); });
    for (size_t i = 0; i < order.size(); ++i) {
        DamageBar* bar = i < _activeBars.size() ? _activeBars[i].get() : nullptr;
        if (!bar) {
            engine::GameObject* made = engine::Instantiate(barPrefab->gameObject(), &barsParent->transform(), false);
            bar = made ? made->GetComponent<DamageBar>() : nullptr;
            if (!bar) continue;
            if (i < _activeBars.size()) _activeBars[i] = bar;
            else _activeBars.emplace_back(bar);
        }
        // Activated before Initialize, because an inactive bar jumps to its width instead of
        // animating.
        bar->gameObject()->SetActive(true);
        bar->Initialize(order[i], totals_.at(order[i]), total, ColorForSource(order[i]));
    }
    for (size_t i = order.size(); i < _activeBars.size(); ++i)
        if (_activeBars[i]) _activeBars[i]->gameObject()->SetActive(false);
}

void DamageMeterManager::BindControls() {
    // Dropping the old subscriptions first lets this run again without a click being handled
    // twice.
    resetSub_.Reset();
    toggleSub_.Reset();
    secondSub_.Reset();
    if (resetButton) resetSub_ = resetButton->onClick.Subscribe([this] { ResetMeter(); });
    if (visibilityToggle) {
        toggleSub_ = visibilityToggle->onValueChanged.Subscribe([this](bool on) { SetPanelVisibility(on); });
        if (panelToToggle) panelToToggle->SetActive(visibilityToggle->isOn());
    }
    if (secondButton) secondSub_ = secondButton->onClick.Subscribe([this] { TogglePanelVisibility(); });
}

engine::BigDouble DamageMeterManager::TotalFor(const std::string& sourceId) const {
    auto it = totals_.find(sourceId);
    return it == totals_.end() ? engine::BigDouble::Zero : it->second;
}

void DamageMeterManager::Awake() {
    if (!ClaimInstance()) return;
    BindControls();
    UpdateUnlockState();
    worldSub_ = RunView::OnWorldNumberChanged().Subscribe([this](int world) { HandleWorldNumberChanged(world); });
    bossSpawnedSub_ = RunView::OnBossSpawned().Subscribe([this](int) { ResetMeter(); });
    bossDefeatedSub_ = RunView::OnBossDefeated().Subscribe([this](int) { ResetMeter(); });
}

// The run loop is built after the meter wakes, so its world is only known now.
void DamageMeterManager::Start() {
    if (!_isUnlocked && RunView::Current() && RunView::Current()->WorldNumber() > WORLD_TO_UNLOCK - 1)
        UnlockDamageMeter();
}

void DamageMeterManager::OnDestroy() {
    resetSub_.Reset();
    toggleSub_.Reset();
    secondSub_.Reset();
    worldSub_.Reset();
    bossSpawnedSub_.Reset();
    bossDefeatedSub_.Reset();
    ReleaseInstance();
}
