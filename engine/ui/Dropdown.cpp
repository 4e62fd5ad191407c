/*
 * Holds the option texts and a chosen index, and builds the list's buttons afresh on each opening.
 * A click on the dropdown toggles the list, while a click on an item goes through Set, which
 * updates the caption and raises the event only when the index moved. The item subscriptions sit
 * in one set, so a rebuild drops the old ones along with their buttons.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace engine {

Dropdown::Dropdown(const Dropdown& o)
    : Cloneable(o), captionText(o.captionText), listRoot(o.listRoot), itemHeight(o.itemHeight),
      itemFontSize(o.itemFontSize), options_(o.options_), value_(o.value_) {}

// The copy constructor took the source's caption and list references, so both go through the clone
// map here.
void Dropdown::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    captionText = map.Map(captionText);
    listRoot = map.Map(listRoot);
    itemClicks_.Clear();
}

void Dropdown::ClearOptions() {
    Hide();
    options_.clear();
    value_ = 0;
    RefreshCaption();
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    RefreshCaption();
}

// With 3 options, 7 becomes 2 and -1 becomes 0. Without options the call changes nothing.
void Dropdown::Set(int index, bool notify) {
    if (options_.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
    const bool changed = index != value_;
    value_ = index;
    RefreshCaption();
    if (changed && notify) onValueChanged.Raise(value_);
}

// While options exist value_ is a valid index: Set clamps it, ClearOptions resets it and
// AddOptions only appends.
void Dropdown::RefreshCaption() {
    if (Label* caption = captionText.get()) caption->SetText(options_.empty() ? std::string() : options_[static_cast<size_t>(value_)]);
}

bool Dropdown::IsExpanded() const { return listRoot && listRoot->gameObject()->activeSelf(); }

void Dropdown::Show() {
    RectTransform* list = listRoot.get();
    if (!list || options_.empty()) return;
    Transform& t = list->transform();
    // Counting down keeps the remaining child indexes valid as children go.
    for (int i = t.childCount() - 1; i >= 0; --i) DestroyImmediate(t.GetChild(i)->gameObject());
    itemClicks_.Clear();
    for (size_t i = 0; i < options_.size(); ++i) {
        Button* item = UiFactory::CreateButton("Item " + std::to_string(i), &t, options_[i]);
        auto* hints = item->gameObject()->AddComponent<LayoutElement>();
        hints->preferredHeight = hints->minHeight = itemHeight;
        if (auto* image = item->gameObject()->GetComponent<Image>())
            image->color = static_cast<int>(i) == value_ ? Color{0.32f, 0.3f, 0.42f, 1} : Color{0.2f, 0.19f, 0.27f, 1};
        if (auto* label = item->gameObject()->GetComponentInChildren<Label>()) {
            label->fontSize = itemFontSize;
            label->color = Color::White();
        }
        const int index = static_cast<int>(i);
        // Hiding first means listeners of onValueChanged find the list closed.
        itemClicks_ += item->onClick.Subscribe([this, index] {
            Hide();
            SetValue(index);
        });
    }
    list->gameObject()->SetActive(true);
}

void Dropdown::Hide() {
    if (RectTransform* list = listRoot.get(); list && list->gameObject()->activeSelf()) list->gameObject()->SetActive(false);
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (IsExpanded()) Hide();
    else Show();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

}  // namespace engine
