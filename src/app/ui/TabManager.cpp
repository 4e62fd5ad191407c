/*
 * Keeps a pair of toggle-driven tabs in step with their panels, and separately switches two panel
 * groups from two buttons. For the tabs, enabling, starting and toggle changes all end in
 * ApplyState, which reads the toggles as the single source of truth, sets panel activity, paints
 * the tabs and then raises the selection event. The button switcher holds no record of what is
 * shown: a click writes both groups directly. Both components keep their subscriptions in a set
 * that is cleared on destruction, because the callbacks capture the component itself.
 */
#include "app/ui/TabManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/data/TextTrim.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Toggle.h"

namespace {

// The tolerance absorbs rounding in stored colours but stays below one 8-bit step (1/255, about
// 0.0039). A red saved as 0.42 still matches 107/255 = 0.4196, while 108/255 does not.
bool Near(engine::Color a, engine::Color b) {
    constexpr float eps = 0.0005f;
    return std::fabs(a.r - b.r) <= eps && std::fabs(a.g - b.g) <= eps && std::fabs(a.b - b.b) <= eps &&
           std::fabs(a.a - b.a) <= eps;
}

using MyGame::text::IsBlank;

// The walk starts at the component's own transform, so a component sitting directly on root counts
// as under it.
bool IsUnder(const engine::Component* c, const engine::GameObject* root) {
    for (const engine::Transform* t = &c->transform(); t; t = t->parent())
        if (t->gameObject() == root) return true;
    return false;
}

// The first label under the toggle with a text, else the first label there.
void Resolve(engine::Ref<engine::Label>& label, engine::Toggle* toggle) {
    if (!toggle) return;
    // An assigned label is kept, even a blank one, as long as it belongs to this toggle; one from
    // elsewhere is replaced, or becomes null if the toggle has no label.
    if (label && IsUnder(label.get(), toggle->gameObject())) return;
    engine::Label* any = nullptr;
    engine::Label* texted = nullptr;
    for (engine::Label* l : toggle->gameObject()->GetComponentsInChildren<engine::Label>(true)) {
        if (!any) any = l;
        if (!texted && !IsBlank(l->text())) texted = l;
    }
    label = texted ? texted : any;
}

// The toggle must not be null, which ApplyState checks first; the label may be, and a target
// graphic that is not an image is left unpainted.
void Paint(engine::Toggle* toggle, engine::Label* label, bool on, const TabManager& tabs) {
    if (auto* image = dynamic_cast<engine::Image*>(toggle->targetGraphic()))
        image->color = on ? tabs.selectedColor : tabs.normalColor;
    if (label) label->color = on ? tabs.selectedTextColor : tabs.normalTextColor;
}

// Hides through the group's properties without deactivating its object; input is switched along
// with alpha, so a transparent panel does not catch clicks.
void Show(engine::PanelGroup* group, bool shown) {
    if (!group) return;
    group->alpha = shown ? 1.0f : 0.0f;
    group->interactable = shown;
    group->blocksRaycasts = shown;
}

}  // namespace

bool TabManager::IsFirstTabSelected() const {
    auto* toggle = toggleTab1.get();
    return toggle && toggle->isOn();
}

void TabManager::UpgradeLegacyPalette() {
    // All four colours must match before any is replaced, so a palette with even one customised
    // colour is left whole.
    if (Near(selectedColor, LegacySelectedColor) && Near(normalColor, LegacyNormalColor) &&
        Near(selectedTextColor, LegacySelectedTextColor) && Near(normalTextColor, LegacyNormalTextColor)) {
        selectedColor = ImprovedSelectedColor;
        normalColor = ImprovedNormalColor;
        selectedTextColor = ImprovedSelectedTextColor;
        normalTextColor = ImprovedNormalTextColor;
    }
}

void TabManager::ResolveLabels() {
    Resolve(textTab1, toggleTab1.get());
    Resolve(textTab2, toggleTab2.get());
}

void TabManager::NeutraliseToggleTints() {
    for (engine::Toggle* toggle : {toggleTab1.get(), toggleTab2.get()}) {
        if (!toggle || toggle->transition != engine::SelectableTransition::ColorTint) continue;
        // The toggle's own fade time is read before its colour block is overwritten, so it
        // survives the reset.
        const float fade = toggle->colors.fadeDuration;
        engine::ColorBlock plain;
        plain.normalColor = plain.highlightedColor = plain.pressedColor = plain.selectedColor = plain.disabledColor =
            engine::Color::White();
        plain.colorMultiplier = 1;
        plain.fadeDuration = fade;
        toggle->colors = plain;
    }
}

void TabManager::OnEnable() {
    UpgradeLegacyPalette();
    ResolveLabels();
    NeutraliseToggleTints();
    if (resetToFirstTabOnEnable) {
        if (auto* t = toggleTab1.get()) t->SetIsOn(true);
        if (auto* t = toggleTab2.get()) t->SetIsOn(false);
    }
    // Runs last because painting needs the upgraded palette and the toggle states set just above.
    ApplyState();
}

void TabManager::Start() {
    ResolveLabels();
    for (engine::Toggle* toggle : {toggleTab1.get(), toggleTab2.get()})
        if (toggle) toggleChanges_ += toggle->onValueChanged.Subscribe([this](bool) { ApplyState(); });
    // Applied once more after subscribing, so toggle changes made before the subscriptions existed
    // are reflected too.
    ApplyState();
}

void TabManager::OnDestroy() {
    toggleChanges_.Clear();
    OnTabSelectionChanged.Clear();
}

void TabManager::ApplyState() {
    ResolveLabels();
    engine::Toggle* first = toggleTab1.get();
    engine::Toggle* second = toggleTab2.get();
    engine::GameObject* panel1 = panelTab1.get();
    engine::GameObject* panel2 = panelTab2.get();
    // Both toggles and both panels are required; if one is missing nothing is painted and no event
    // is raised. Labels are optional.
    if (!first || !second || !panel1 || !panel2) return;
    if (panel1->activeSelf() != first->isOn()) panel1->SetActive(first->isOn());
    if (panel2->activeSelf() != second->isOn()) panel2->SetActive(second->isOn());
    Paint(first, textTab1.get(), first->isOn(), *this);
    Paint(second, textTab2.get(), second->isOn(), *this);
    // Raised on each completed pass, not only when the selection differs, so listeners must
    // tolerate repeats with the same value.
    OnTabSelectionChanged.Raise(IsFirstTabSelected());
}

// --- TogglePanelButtons ------------------------------------------------------------

void TogglePanelButtons::Start() {
    if (auto* b = button1.get()) clicks_ += b->onClick.Subscribe([this] { TogglePanels(true); });
    if (auto* b = button2.get()) clicks_ += b->onClick.Subscribe([this] { TogglePanels(false); });
    // Both groups start hidden until a button is clicked or TogglePanels is called; a panel shown
    // before Start runs is hidden again here.
    Show(panel1CanvasGroup.get(), false);
    Show(panel2CanvasGroup.get(), false);
}

void TogglePanelButtons::OnDestroy() { clicks_.Clear(); }

void TogglePanelButtons::TogglePanels(bool showPanel1) {
    Show(panel1CanvasGroup.get(), showPanel1);
    Show(panel2CanvasGroup.get(), !showPanel1);
}
