/*
 * Puts the worn card beside the one chosen in the detail view and looks after the button that
 * opens this comparison. Setup finds or makes the button and binds it to Toggle, which goes on to
 * OpenForSelected or Close. Opening hides the buttons under the view and remembers how they stood;
 * Close destroys the card copy and gives those states back. CloseView does only the first half of
 * that, so calls made from the screen go through Close.
 */
#include "cards/ArmoryCompareView.h"

#include <algorithm>

#include "cards/ArmoryButtons.h"
#include "cards/Card.h"
#include "cards/CardIdentity.h"
#include "cards/CardRecords.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

void ArmoryCompareView::SetView(engine::GameObject* view, engine::RectTransform* container) {
    view_ = view;
    container_ = container;
}

// Depth first, the root itself included: a parent is tested before its children, and the first
// match wins when several objects share the name.
engine::GameObject* ArmoryCompareView::FindChildRecursive(engine::GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->name() == name) return root;
    engine::Transform& t = root->transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (engine::GameObject* found = FindChildRecursive(t.GetChild(i)->gameObject(), name)) return found;
    return nullptr;
}

void ArmoryCompareView::FindViews(engine::GameObject* cardView) {
    if (!view_) view_ = FindChildRecursive(cardView, "CompareView");
    // Also runs for a view handed over without a container, so that Open has a parent for its
    // card.
    if (view_ && !container_) {
        if (auto* scroll = view_->GetComponentInChildren<engine::ScrollView>(true); scroll && scroll->content())
            container_ = scroll->content();
        else
            container_ = engine::RectTransform::Of(view_.get());
    }
}

// Reads the view's own flag, so it stays true while a parent is hidden.
bool ArmoryCompareView::Visible() const { return view_ && view_->activeSelf(); }

void ArmoryCompareView::Hide() const {
    if (view_) view_->SetActive(false);
}

// Needs a view and a container, which OpenForSelected checks. An earlier copy must be closed
// first, because instance_ is overwritten here and CloseView destroys only the copy it points to.
bool ArmoryCompareView::Open(engine::GameObject* cardTemplate, const ItemRef& equipped) {
    view_->SetActive(true);
    engine::GameObject* copy = cardTemplate ? engine::Instantiate(cardTemplate, &container_->transform(), false) : nullptr;
    Card* view = copy ? copy->GetComponent<Card>() : nullptr;
    if (!view) {
        if (copy) engine::Destroy(copy);
        return false;
    }
    copy->SetActive(true);
    instance_ = copy;
    view->SetStatsFromItem(equipped);
    view->suppressSoulPowerDisplay = true;
    view->ShowCardImmediately();
    return true;
}

void ArmoryCompareView::CloseView() {
    if (view_) view_->SetActive(false);
    if (instance_) engine::Destroy(instance_.get());
    instance_ = nullptr;
}

// ---- on the screen ----

void ArmoryCompareView::Setup(Host& host) {
    host.EnsureDetailViewReferences();
    ArmoryButtons& buttons = host.Buttons();
    if (!buttons.Compare()) CreateButton(buttons);
    if (buttons.Compare()) {
        // Cleared first so that a repeated Setup leaves one handler; two would open and close the
        // view again in a single tap.
        buttons.Compare()->onClick.Clear();
        // The handler captures this view and the host by reference, so both must live as long as
        // the subscription the host keeps.
        host.KeepScreenTap(buttons.Compare()->onClick.Subscribe([this, &host] { Toggle(host); }));
        ArmoryButtons::Show(buttons.Compare(), false);
    }
    Hide();
}

void ArmoryCompareView::CreateButton(ArmoryButtons& buttons) {
    if (!buttons.Equip()) return;
    engine::Transform* parent = buttons.Equip()->transform().parent();
    if (!parent) return;
    // A neighbour of that name is reused before a copy is made, so repeated setups do not add
    // buttons. One without a Button component is passed over.
    for (int i = 0; i < parent->childCount(); ++i) {
        engine::GameObject* g = parent->GetChild(i)->gameObject();
        if (g->name() == "CompareButton")
            if (auto* b = g->GetComponent<engine::Button>()) {
                buttons.SetCompare(b);
                break;
            }
    }
    if (!buttons.Compare()) {
        engine::GameObject* copy = engine::Instantiate(buttons.Equip()->gameObject(), parent, false);
        copy->SetName("CompareButton");
        auto* b = copy->GetComponent<engine::Button>();
        if (!b) {
            engine::Destroy(copy);
            return;
        }
        buttons.SetCompare(b);
    }
    PositionButton(buttons);
    ArmoryButtons::SetLabel(buttons.Compare().get(), "Compare");
}

// Beside the equip button: its place in a layout row, else its size and anchors one width
// and a gap to its left.
void ArmoryCompareView::PositionButton(const ArmoryButtons& buttons) {
    const auto& compare = buttons.Compare();
    const auto& equip = buttons.Equip();
    if (!compare || !equip) return;
    engine::Transform* parent = equip->transform().parent();
    if (!parent) return;
    if (compare->transform().parent() != parent) compare->transform().SetParent(parent, false);
    // A layout group places its children by sibling order and would override an anchored position,
    // so here only the index is set.
    if (parent->gameObject()->GetComponent<engine::LayoutGroup>()) {
        compare->transform().SetSiblingIndex(std::max(0, equip->transform().GetSiblingIndex()));
        return;
    }
    auto* from = engine::RectTransform::Of(equip->gameObject());
    auto* to = engine::RectTransform::Of(compare->gameObject());
    if (!from || !to) return;
    to->anchorMin = from->anchorMin;
    to->anchorMax = from->anchorMax;
    to->pivot = from->pivot;
    to->sizeDelta = from->sizeDelta;
    to->transform().SetLocalScale(from->transform().localScale());
    to->transform().SetLocalEulerAngles(from->transform().localEulerAngles());
    // The width falls back from the laid-out size to the size delta, then to the compare button's
    // own size, as long as the value is not positive. With a width of 160 and the equip button at
    // x 300, the compare button lands at 300 - 174 = 126.
    float width = from->size().x;
    if (width <= 0) width = from->sizeDelta.x;
    if (width <= 0) width = to->size().x;
    to->anchoredPosition = from->anchoredPosition - engine::Vector2{width + 14, 0};
}

bool ArmoryCompareView::TryGetComparableEquippedItem(const Host& host, const ItemRef& card, ItemRef& equipped) {
    // Cleared first, so a false result leaves no card from an earlier call in the caller's
    // variable.
    equipped = nullptr;
    const int slot = CardRecords::GetSlotIndexFromItem(card.get());
    if (slot < 0) return false;
    // There are three worn cards, so the slot index must stay below 3; a negative one means the
    // card has no slot.
    const ItemRef& held = host.WornCards()[static_cast<size_t>(slot)];
    if (!held || IsSameCard(held.get(), card.get())) return false;
    equipped = held;
    return true;
}

void ArmoryCompareView::RefreshButton(Host& host, const ItemRef& card) {
    ItemRef equipped;
    const bool show = !host.IsInUpgradeMode() && card && TryGetComparableEquippedItem(host, card, equipped);
    ArmoryButtons::Show(host.Buttons().Compare(), show);
    // Runs after the button is set, so RestoreCoveredButtons has the last word on whether it is
    // shown.
    if (!show) Close(host);
}

void ArmoryCompareView::Toggle(Host& host) {
    if (Visible())
        Close(host);
    else
        OpenForSelected(host);
}

void ArmoryCompareView::OpenForSelected(Host& host) {
    ItemRef equipped;
    const ItemRef selected = host.SelectedCard();
    if (!TryGetComparableEquippedItem(host, selected, equipped)) {
        // The choice may have gone or become the worn card since the button was shown; refreshing
        // hides the button to match.
        RefreshButton(host, selected);
        return;
    }
    host.EnsureDetailViewReferences();
    if (!view_ || !container_) return;
    // Closing first destroys an earlier copy and gives back remembered button states before
    // HideCoveredButtons records them anew.
    Close(host);
    HideCoveredButtons(host);
    // A failed Open leaves the view shown and the buttons hidden, and Close undoes both.
    if (!Open(host.ResolveCardStatsPrefab(), equipped)) Close(host);
}

void ArmoryCompareView::Close(Host& host) {
    CloseView();
    RestoreCoveredButtons(host);
}

void ArmoryCompareView::HideCoveredButtons(Host& host) {
    const ArmoryButtons& b = host.Buttons();
    // Recorded only while nothing is stored: a second pass would read the buttons as hidden by the
    // first, and they would stay hidden after closing.
    if (!CoveredStored())
        RememberCovered({b.Extract() && b.Extract()->gameObject()->activeSelf(),
                         b.Upgrade() && b.Upgrade()->gameObject()->activeSelf(),
                         b.Compare() && b.Compare()->gameObject()->activeSelf()});
    ArmoryButtons::Show(b.Extract(), false);
    ArmoryButtons::Show(b.Upgrade(), false);
    ArmoryButtons::Show(b.Compare(), false);
}

void ArmoryCompareView::RestoreCoveredButtons(Host& host) {
    // Taken even when the test below fails, so old states cannot be applied to a card chosen
    // later.
    const auto wasShown = TakeCovered();
    if (!wasShown) return;
    const auto [extract, upgrade, compare] = *wasShown;
    const ItemRef selected = host.SelectedCard();
    if (host.IsCardViewVisible() && selected && !host.IsInUpgradeMode()) {
        const ArmoryButtons& b = host.Buttons();
        ArmoryButtons::Show(b.Extract(), extract);
        ArmoryButtons::Show(b.Upgrade(), upgrade);
        ItemRef equipped;
        // Tested again because the selection or the worn card may have changed while the view was
        // open; the other two buttons simply get their old state.
        ArmoryButtons::Show(b.Compare(), compare && TryGetComparableEquippedItem(host, selected, equipped));
    }
}
