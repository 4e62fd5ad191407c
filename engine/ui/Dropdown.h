#pragma once
// A choice among a few texts: a caption showing the chosen option; a click opens the list
// of options under it (drawn above its neighbours on a layer of its own), and choosing one
// closes the list and raises onValueChanged when the value changed. SetValueWithoutNotify
// sets it quietly (code that mirrors a state it already knows).
//
//   auto* d = UiFactory::CreateDropdown("Bracket", parent);
//   d->AddOptions({"World 1", "World 3"});
//   sub = d->onValueChanged.Subscribe([](int i) { ... });
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Label;
class RectTransform;

class Dropdown final : public Cloneable<Dropdown, Selectable>, public IPointerClickHandler {
public:
    Dropdown() = default;
    Dropdown(const Dropdown& other);

    Event<int> onValueChanged;
    Ref<Label> captionText;      // shows the chosen option
    Ref<RectTransform> listRoot;  // shown while open: one button per option
    float itemHeight = 56;
    float itemFontSize = 28;

    // The chosen option's index; -1 with no options.
    int value() const { return options_.empty() ? -1 : value_; }
    const std::vector<std::string>& options() const { return options_; }
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& options);
    // Clamped to the options.
    void SetValue(int index) { Set(index, true); }
    void SetValueWithoutNotify(int index) { Set(index, false); }

    void Show();
    void Hide();
    bool IsExpanded() const;

    void OnPointerClick(PointerEventData& e) override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;

private:
    void Set(int index, bool notify);
    void RefreshCaption();

    std::vector<std::string> options_;
    int value_ = 0;
    SubscriptionSet itemClicks_;
};

}  // namespace engine
