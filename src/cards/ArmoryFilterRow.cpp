/*
 * Colours the filter buttons, supplies the deleted-cards button and turns taps into changes of the
 * grid's filter. The grid holds the filter and the deleted-cards flag; the row keeps just its
 * buttons and an icon path, and Repaint reads the state back from the grid. A tap therefore
 * changes the grid first, then has the host rebuild the display, then repaints. BindDeletedButton
 * must find or make the button before its icon, width and enabled state can be set.
 */
#include "cards/ArmoryFilterRow.h"

#include "cards/ArmoryGrid.h"
#include "cards/ArmoryHooks.h"
#include "cards/DeletedCardHistory.h"
#include "cards/SoulArmoryTuning.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

void ArmoryFilterRow::SetFilters(engine::Button* bow, engine::Button* armor, engine::Button* spell) {
    bow_ = bow;
    armor_ = armor;
    spell_ = spell;
}

void ArmoryFilterRow::SetDeleted(engine::Button* deleted) { deleted_ = deleted; }

void ArmoryFilterRow::Paint(const SoulArmoryTuning& tuning, CardType filter, bool showingDeleted) const {
    auto paint = [&tuning](const ButtonRef& b, bool active) {
        if (!b) return;
        if (auto* img = b->gameObject()->GetComponent<engine::Image>())
            img->color = active ? tuning.activeFilterColor : tuning.inactiveFilterColor;
    };
    paint(bow_, filter == CardType::Bow);
    paint(armor_, filter == CardType::Armor);
    paint(spell_, filter == CardType::Spell);
    paint(deleted_, showingDeleted);
}

bool ArmoryFilterRow::EnsureDeletedButton() {
    if (!deleted_) {
        // The last filter present is the model: spell, else armour, else bow. With none of them
        // there is no parent either, and the method returns false.
        const ButtonRef& from = spell_ ? spell_ : armor_ ? armor_ : bow_;
        engine::Transform* parent = from ? from->transform().parent() : nullptr;
        if (!parent) return false;
        for (int i = 0; i < parent->childCount() && !deleted_; ++i) {
            engine::GameObject* g = parent->GetChild(i)->gameObject();
            // A child with the right name but no Button leaves deleted_ empty, so the search goes
            // on.
            if (g->name() == DeletedCardsButtonName) deleted_ = g->GetComponent<engine::Button>();
        }
        if (!deleted_) {
            engine::GameObject* copy = engine::Instantiate(from->gameObject(), parent, false);
            copy->SetName(DeletedCardsButtonName);
            copy->transform().SetAsLastSibling();
            deleted_ = copy->GetComponent<engine::Button>();
        }
    }
    return static_cast<bool>(deleted_);
}

void ArmoryFilterRow::ApplyDeletedIcon(const SoulArmoryTuning& tuning) {
    // The path is taken from the tuning while none is kept; once set, later tuning changes don't
    // reach this button.
    if (deletedIcon_.empty()) deletedIcon_ = tuning.deletedCardsIconResourcePath;
    if (!deleted_ || deletedIcon_.empty()) return;
    if (auto* img = deleted_->gameObject()->GetComponent<engine::Image>()) {
        img->spriteName = deletedIcon_;
        img->preserveAspect = true;
    }
}

void ArmoryFilterRow::ExpandRowForDeletedButton() const {
    if (!deleted_) return;
    engine::Transform* parent = deleted_->transform().parent();
    auto* row = parent ? engine::RectTransform::Of(parent->gameObject()) : nullptr;
    if (!row) return;
    int n = 0;
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->GetChild(i)->gameObject()->GetComponent<engine::Button>()) ++n;
    if (n < 1) return;
    auto* own = engine::RectTransform::Of(deleted_->gameObject());
    // The deleted button's own width stands for every button's; 13 is used when it has no positive
    // width yet.
    const float w = own && own->size().x > 0 ? own->size().x : 13.0f;
    float s = 2;
    if (auto* line = parent->gameObject()->GetComponent<engine::HorizontalOrVerticalLayoutGroup>()) s = line->spacing;
    // Four buttons 13 wide with spacing 2 need 13 * 4 + 2 * 3 = 58, so a row 50 wide grows by 8.
    const float required = w * static_cast<float>(n) + s * static_cast<float>(n - 1);
    if (row->size().x < required) row->sizeDelta += engine::Vector2{required - row->size().x, 0};
}

void ArmoryFilterRow::SetDeletedEnabled(bool enabled) const {
    if (deleted_) deleted_->interactable = enabled;
}

// ---- the taps ----

void ArmoryFilterRow::Apply(Host& host, CardType type) const {
    // Lock-select mode ends before the filter changes and the cells are rebuilt.
    host.EndLockSelectMode(false);
    host.Grid().ToggleFilter(type);
    host.UpdateInventoryDisplay(true);
    Repaint(host);
}

void ArmoryFilterRow::Reset(Host& host) const {
    ArmoryGrid& grid = host.Grid();
    grid.SetFilter(CardType::None);
    grid.SetShowingDeleted(false);
    host.UpdateInventoryDisplay(true);
    Repaint(host);
}

void ArmoryFilterRow::Repaint(Host& host) const {
    const ArmoryGrid& grid = host.Grid();
    Paint(host.ScreenTuning(), grid.Filter(), grid.ShowingDeleted());
}

void ArmoryFilterRow::BindDeletedButton(Host& host) {
    if (!EnsureDeletedButton()) return;
    // Earlier handlers are dropped so that binding again doesn't run the action twice for one tap.
    // The new handler holds the host by reference, so the host must outlive the subscription it is
    // given to keep.
    deleted_->onClick.Clear();
    host.KeepScreenTap(deleted_->onClick.Subscribe([&host] { host.OnDeletedCardsButtonClicked(); }));
    ApplyDeletedIcon(host.ScreenTuning());
    ExpandRowForDeletedButton();
    RefreshDeletedButton(host);
    host.Hooks().RefreshFilterButtons();
}

void ArmoryFilterRow::RefreshDeletedButton(Host& host) const {
    // The second condition keeps the button usable when the last deleted card goes while that view
    // is open; otherwise the player couldn't leave by it.
    SetDeletedEnabled(!host.DeletedCards().Empty() || host.Grid().ShowingDeleted());
}
