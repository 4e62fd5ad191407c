/*
 * Keeps a draw button's price label and clickability in step with the soul-shard balance and the
 * guide's free draw, and passes clicks on to the collection. Input arrives by the click event, the
 * shard event and a per-frame check of the free state. Label, clickability and charge follow one
 * price rule: 0 while free, else the cost with negatives raised to 0. Subscriptions are taken in
 * OnEnable and dropped in OnDisable.
 */
#include "armory/DrawItemButton.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "armory/ArmorManager.h"
#include "armory/BowManager.h"
#include "economy/CurrencyManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative char values,
// which bytes beyond ASCII can be.
bool StartsWithCostPanel(std::string_view name) {
    constexpr std::string_view prefix = "costpanel";
    if (name.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

// Only the two settings are carried over; references and subscriptions start empty, so a copy
// finds its own button and label.
template <class T>
DrawItemButton<T>::DrawItemButton(const DrawItemButton& other)
    : engine::Cloneable<DrawItemButton<T>>(other), numberOfItems(other.numberOfItems), cost(other.cost) {}

template <class T>
void DrawItemButton<T>::Awake() {
    if (!manager) manager = Manager::Instance;
    if (!button) button = this->gameObject()->template GetComponent<engine::Button>();
    RefreshCostText();
}

template <class T>
void DrawItemButton<T>::OnEnable() {
    if (button) clickSub_ = button->onClick.Subscribe([this] { OnButtonClicked(); });
    RefreshCostText();
    shardsSub_ = CurrencyManager::OnSoulShardsChanged().Subscribe([this](int shards) { HandleShardsChanged(shards); });
    // The event reports later changes, so the present balance is pushed in by hand, or awaited
    // while no holder exists.
    if (CurrencyManager* book = CurrencyManager::Instance)
        HandleShardsChanged(book->soulShards);
    else
        this->StartRoutine(WaitForCurrencyHolder());
}

template <class T>
engine::Routine DrawItemButton<T>::WaitForCurrencyHolder() {
    while (!CurrencyManager::Instance) co_await engine::NextFrame{};
    HandleShardsChanged(CurrencyManager::Instance->soulShards);
}

template <class T>
void DrawItemButton<T>::Update() {
    // Polled, since the hook offers no event. At cost 50 with 20 shards, the button turns
    // clickable when the free draw starts (20 >= 0) and not when it ends.
    const bool free = IsIntroGuidedDrawFree();
    if (free == lastIntroFreeState_) return;
    lastIntroFreeState_ = free;
    RefreshCostText();
    if (CurrencyManager* book = CurrencyManager::Instance) HandleShardsChanged(book->soulShards);
}

template <class T>
void DrawItemButton<T>::OnDisable() {
    clickSub_.Reset();
    shardsSub_.Reset();
}

template <class T>
void DrawItemButton<T>::OnButtonClicked() {
    if (!manager) manager = Manager::Instance;
    if (manager) manager->TryDraw(numberOfItems, GetEffectiveCost());
}

template <class T>
void DrawItemButton<T>::SetCost(int newCost) {
    cost = std::max(0, newCost);
    RefreshCostText();
    if (CurrencyManager* book = CurrencyManager::Instance) HandleShardsChanged(book->soulShards);
}

template <class T>
int DrawItemButton<T>::GetEffectiveCost() const {
    return IsIntroGuidedDrawFree() ? 0 : std::max(0, cost);
}

template <class T>
bool DrawItemButton<T>::IsIntroGuidedDrawFree() const {
    // An unset hook means no free draw.
    const auto& hook = Manager::hooks.isIntroGuidedDrawFree;
    return hook && hook(&this->transform());
}

template <class T>
void DrawItemButton<T>::RefreshCostText() {
    if (!costText) costText = FindCostText();
    if (!costText) return;
    costText->SetText(IsIntroGuidedDrawFree() ? std::string(FreeCostLabel) : std::to_string(std::max(0, cost)));
}

template <class T>
void DrawItemButton<T>::HandleShardsChanged(int currentShards) {
    if (button) button->interactable = currentShards >= GetEffectiveCost();
}

template <class T>
engine::Label* DrawItemButton<T>::FindCostText() const {
    engine::Transform* self = &this->transform();
    for (engine::Label* label : this->gameObject()->template GetComponentsInChildren<engine::Label>(true)) {
        // Climbs from the label towards this button and stops before it, so the button's own name
        // never counts.
        for (engine::Transform* t = &label->transform(); t && t != self; t = t->parent())
            if (StartsWithCostPanel(t->gameObject()->name())) return label;
    }
    return nullptr;
}

template class DrawItemButton<BowTraits>;
template class DrawItemButton<ArmorTraits>;
