/*
 * Sells spell draws for soul shards from one button. OnEnable subscribes to taps and to balance
 * changes and OnDisable drops both. HandleShardsChanged compares the balance with
 * GetEffectiveCost, and a tap passes that same cost to the spell manager. Update polls for two
 * things: a currency holder that did not exist yet, and the intro's free draw switching on or off,
 * which repaints the price and checks the balance again.
 */
#include "spells/DrawSpellButton.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "economy/CurrencyManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "spells/SpellManager.h"

namespace {

// Compares without regard to case: "CostPanelLeft" passes and "MyCostPanel" does not. The length
// test comes first so that the loop stays inside a shorter name.
bool StartsWithCostPanel(const std::string& name) {
    constexpr std::string_view prefix = "costpanel";
    if (name.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    return true;
}

// The first label under t (depth first) with a "CostPanel…" object between it and the button.
engine::Label* FindUnder(engine::Transform& t, bool underCostPanel) {
    for (int i = 0; i < t.childCount(); ++i) {
        engine::Transform* c = t.GetChild(i);
        // The mark passes down to deeper levels, so a label may sit several objects below its cost
        // panel.
        const bool marked = underCostPanel || StartsWithCostPanel(c->gameObject()->name());
        if (marked)
            if (auto* label = c->gameObject()->GetComponent<engine::Label>()) return label;
        if (engine::Label* deeper = FindUnder(*c, marked)) return deeper;
    }
    return nullptr;
}

}  // namespace

void DrawSpellButton::OnCloned(const engine::CloneMap& map) {
    costText = map.Map(costText);
    button = map.Map(button);
}

void DrawSpellButton::Awake() {
    if (!spellManager) spellManager = SpellManager::Instance;
    if (!button) button = gameObject()->GetComponent<engine::Button>();
    RefreshCostText();
}

void DrawSpellButton::OnEnable() {
    if (auto* b = button.get()) clickSub_ = b->onClick.Subscribe([this] { OnButtonClicked(); });
    RefreshCostText();
    shardsSub_ = CurrencyManager::OnSoulShardsChanged().Subscribe([this](int balance) { HandleShardsChanged(balance); });
    // Cleared so that Update keeps looking for the holder if ApplyCurrentBalance finds none here.
    followingShards_ = false;
    ApplyCurrentBalance();
}

void DrawSpellButton::OnDisable() {
    clickSub_.Reset();
    shardsSub_.Reset();
    followingShards_ = false;
}

void DrawSpellButton::ApplyCurrentBalance() {
    // The holder may not exist yet; Update keeps trying until it does.
    if (CurrencyManager* holder = CurrencyManager::Instance) {
        followingShards_ = true;
        HandleShardsChanged(holder->soulShards);
    }
}

void DrawSpellButton::Update() {
    if (!followingShards_) ApplyCurrentBalance();
    const bool free = IsIntroGuidedDrawFree();
    if (free == lastIntroFreeState) return;
    lastIntroFreeState = free;
    RefreshCostText();
    ApplyCurrentBalance();
}

bool DrawSpellButton::IsIntroGuidedDrawFree() const {
    const auto& hook = SpellManager::GetHooks().isIntroGuidedSummonFree;
    return hook && hook(&transform());
}

// A negative cost counts as 0, as it does in the shown price.
int DrawSpellButton::GetEffectiveCost() const { return IsIntroGuidedDrawFree() ? 0 : std::max(cost, 0); }

void DrawSpellButton::FindCostText() {
    if (costText) return;
    if (engine::Label* found = FindUnder(transform(), false)) costText = found;
}

void DrawSpellButton::RefreshCostText() {
    FindCostText();
    engine::Label* label = costText.get();
    if (!label) return;
    const bool free = IsIntroGuidedDrawFree();
    const int shown = std::max(cost, 0);
    // shownCost_ starts at -1, which the clamped price cannot equal, so the first call writes the
    // label.
    if (free == shownFree_ && shown == shownCost_) return;
    shownFree_ = free;
    shownCost_ = shown;
    label->SetText(free ? std::string(FreeCostLabel) : std::to_string(shown));
}

void DrawSpellButton::HandleShardsChanged(int balance) {
    if (auto* b = button.get()) b->interactable = balance >= GetEffectiveCost();
}

void DrawSpellButton::OnButtonClicked() {
    SpellManager* m = spellManager.get();
    // Falls back to the global manager, which may have appeared after Awake looked for it.
    if (!m) m = SpellManager::Instance;
    if (!m) return;
    m->TryDrawSpells(numberOfSpells, GetEffectiveCost());
}

void DrawSpellButton::SetCost(int newCost) {
    cost = std::max(newCost, 0);
    RefreshCostText();
    ApplyCurrentBalance();
}
