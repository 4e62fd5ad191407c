/*
 * Builds and restyles the shared pieces of the save-conflict dialogs, leaving the drawing of cards
 * to CloudSaveConflictVisuals. No state lives here: results are written through the references in
 * Cards, so each dialog's own fields hold the objects. CreateCards comes first, then
 * ConfigureCards fills in the texts, and ShowOverwrite follows, because configuring a card hides
 * its overwrite mark. Outlines and card buttons are added when first needed and reused afterwards.
 */
#include "app/ui/CloudSaveDialogParts.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace {

using V = CloudSaveConflictVisuals;

constexpr engine::Color kButton{0.72f, 0.56f, 0.24f, 0.94f};
constexpr engine::Color kSelected{0.95f, 0.72f, 0.26f, 1};

engine::GameObject* Child(engine::Transform* parent, const std::string& name) {
    return CloudSaveDialogParts::CreateNode(parent, name);
}

engine::RectTransform* RectOf(engine::GameObject* go) { return go ? engine::RectTransform::Of(go) : nullptr; }

// The outline component is added once and afterwards only enabled or disabled, so repeated
// selection changes don't stack a second one on the card.
void Outline(CloudSaveVisualCard& card, bool selected) {
    auto* root = card.Root.get();
    if (!root) return;
    auto* outline = root->GetComponent<engine::Outline>();
    if (!outline) outline = root->AddComponent<engine::Outline>();
    outline->effectColor = kSelected;
    outline->effectDistance = {4, -4};
    outline->useGraphicAlpha = false;
    outline->SetEnabled(selected);
}

}  // namespace

engine::GameObject* CloudSaveDialogParts::CreateNode(engine::Transform* parent, const std::string& name) {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetParent(parent, false);
    go->AddComponent<engine::RectTransform>();
    return go;
}

// StyleButton runs after the label child exists, because it finds the label by searching the
// button's children. The position is set last, against the bottom-centre anchor and pivot
// StyleButton has just chosen: {0, 36} puts the button's lower edge 36 units above the parent's
// and its top at 108.
engine::Button* CloudSaveDialogParts::CreateButton(engine::Transform* parent, const std::string& name,
                                                   const std::string& text, engine::Vector2 position) {
    auto* go = Child(parent, name);
    auto* image = go->AddComponent<engine::Image>();
    auto* button = go->AddComponent<engine::Button>();
    button->SetTargetGraphic(image);
    Child(&go->transform(), "Label")->AddComponent<engine::Label>()->SetText(text);
    StyleButton(button);
    RectOf(go)->anchoredPosition = position;
    return button;
}

void CloudSaveDialogParts::StyleButton(engine::Button* button) {
    if (!button) return;
    auto* rect = RectOf(button->gameObject());
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0};
    // With both anchors on one point, sizeDelta is the full size and does not depend on the
    // parent.
    rect->sizeDelta = {250, 72};
    if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = kButton;
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Label>(true)) {
        label->bold = true;
        label->fontSize = 30;
        label->color = engine::Color(1, 1, 1, 1);
        label->autoSize = true;
        label->fontSizeMin = 22;
        label->fontSizeMax = 32;
        label->alignment = engine::TextAnchor::MiddleCenter;
        label->wordWrap = true;
        label->overflow = engine::TextOverflow::Ellipsis;
        label->raycastTarget = false;
        V::SetRect(label->rectTransform(), {0, 0}, {1, 1}, {10, 0}, {-10, 0});
    }
}

void CloudSaveDialogParts::CreateCards(const Cards& cards, engine::Transform* parent) {
    auto* root = Child(parent, "SaveCards");
    // Cards is const, but its members are references, so these assignments still reach the
    // caller's fields.
    cards.root = root;
    cards.device = V::CreateCard(&root->transform(), "DeviceSaveCard", CloudSaveVisualKind::Device);
    cards.cloud = V::CreateCard(&root->transform(), "CloudSaveCard", CloudSaveVisualKind::Cloud);
    cards.arrow = V::CreateOverwriteArrow(&root->transform(), "OverwriteArrow");
    LayOutCards(cards);
}

// Card widths are fractions of the band: in a dialog 1000 wide the band is 904, each card about
// 443 and the gap about 18. The 116-wide arrow therefore overlaps both cards.
void CloudSaveDialogParts::LayOutCards(const Cards& cards) {
    V::SetRect(RectOf(cards.root.get()), {0, 0.25f}, {1, 0.73f}, {48, 0}, {-48, 0});
    V::SetRect(RectOf(cards.device.Root.get()), {0, 0}, {0.49f, 1}, {0, 0}, {0, 0});
    V::SetRect(RectOf(cards.cloud.Root.get()), {0.51f, 0}, {1, 1}, {0, 0}, {0, 0});
    V::PositionOverwriteArrow(cards.arrow.get());
}

void CloudSaveDialogParts::ConfigureCards(const Cards& cards, const CloudSaveAccountPreview* p) {
    if (p) {
        V::ConfigureCard(&cards.device, "This Device", p->LocalHasData, p->LocalKeyCount, p->LocalUpdatedText,
                         p->LocalDetails, p->LocalNewer, !p->LocalHasData);
        V::ConfigureCard(&cards.cloud, "Cloud", p->RemoteHasData, p->RemoteKeyCount, p->RemoteUpdatedText,
                         p->RemoteDetails, p->RemoteNewer, !p->RemoteHasData);
    } else {
        V::ConfigureCard(&cards.device, "This Device", false, 0, std::nullopt, std::nullopt, false, true);
        V::ConfigureCard(&cards.cloud, "Cloud", false, 0, std::nullopt, std::nullopt, false, true);
    }
}

void CloudSaveDialogParts::ShowOverwrite(const Cards& cards, std::optional<CloudSaveConflictChoice> kept) {
    const bool keepLocal = kept == CloudSaveConflictChoice::UseLocal;
    V::SetOverwriteOverlay(&cards.cloud, kept && keepLocal);
    // Without a choice keepLocal is false too, so the test on kept is what stops the device card
    // from being crossed out.
    V::SetOverwriteOverlay(&cards.device, kept && !keepLocal);
    auto* arrow = cards.arrow.get();
    if (!arrow) return;
    arrow->SetActive(kept.has_value());
    if (!kept) return;
    // Drawn over both cards, pointing from the kept side to the overwritten one.
    arrow->transform().SetAsLastSibling();
    // The unmirrored picture points right, at the cloud card; keeping the cloud flips it to point
    // left at the device.
    arrow->transform().SetLocalScale({keepLocal ? 1.0f : -1.0f, 1, 1});
}

void CloudSaveDialogParts::MarkSelected(const Cards& cards, bool device, bool cloud) {
    Outline(cards.device, device);
    Outline(cards.cloud, cloud);
}

engine::Button* CloudSaveDialogParts::CardButton(CloudSaveVisualCard& card, bool clickable) {
    auto* root = card.Root.get();
    if (!root) return nullptr;
    auto* button = root->GetComponent<engine::Button>();
    if (!button) button = root->AddComponent<engine::Button>();
    // Transitions are off so that pressing or disabling the button leaves the card's background
    // colours as ConfigureCard set them.
    button->transition = engine::SelectableTransition::None;
    button->SetTargetGraphic(card.Background.get());
    button->interactable = clickable;
    return button;
}
