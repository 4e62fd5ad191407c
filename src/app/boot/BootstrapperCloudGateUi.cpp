// The cloud-save gate's one panel over the boot overlay: a status text, a busy spinner,
// the two save cards with the overwrite arrow, and buttons. Each screen sets the text,
// what shows, the button labels and places, and which choice each button reports.
#include <algorithm>

#include "app/boot/BootUi.h"
#include "app/boot/Bootstrapper.h"
#include "app/data/TextTrim.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/OutsideText.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::Color;
using engine::Vector2;
using V = CloudSaveConflictVisuals;
using Choice = BootstrapGateChoice;

constexpr Color kPanel{0.04f, 0.035f, 0.03f, 0.82f};
constexpr Color kStatus{0.96f, 0.91f, 0.78f, 1};
constexpr Color kButton{0.72f, 0.56f, 0.24f, 0.94f};
constexpr Color kSelected{0.95f, 0.72f, 0.26f, 1};
constexpr Vector2 kLeft{-150, 36}, kRight{150, 36}, kCentre{0, 36}, kLeftWide{-180, 36}, kRightWide{180, 36};

engine::GameObject* Child(engine::Transform* parent, const std::string& name) {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetParent(parent, false);
    go->AddComponent<engine::RectTransform>();
    return go;
}

engine::RectTransform* RectOf(engine::GameObject* go) { return go ? engine::RectTransform::Of(go) : nullptr; }

void LayOutStatus(engine::Label* label, bool cardScreen) {
    if (!label) return;
    label->fontSize = cardScreen ? 26 : 32;
    label->bold = false;
    label->color = kStatus;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->wordWrap = true;
    label->overflow = engine::TextOverflow::Ellipsis;
    label->autoSize = true;
    label->fontSizeMin = cardScreen ? 20 : 26;
    label->fontSizeMax = cardScreen ? 28 : 36;
    label->lineSpacing = 1.08f;  // 8 hundredths of an em
    label->raycastTarget = false;
    if (cardScreen)
        V::SetRect(label->rectTransform(), {0, 0.74f}, {1, 0.88f}, {56, 0}, {-56, -6});
    else
        V::SetRect(label->rectTransform(), {0, 0.28f}, {1, 0.8f}, {56, 0}, {-56, -14});
}

void LayOutButton(engine::Button* button) {
    if (!button) return;
    auto* rect = RectOf(button->gameObject());
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0};
    rect->sizeDelta = {250, 72};
    if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = kButton;
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Label>(true)) {
        label->bold = true;
        label->fontSize = 30;
        label->color = Color(1, 1, 1, 1);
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

engine::Button* CreateGateButton(engine::Transform* parent, const std::string& name, const std::string& text,
                                 Vector2 position) {
    auto* go = Child(parent, name);
    auto* image = go->AddComponent<engine::Image>();
    auto* button = go->AddComponent<engine::Button>();
    button->SetTargetGraphic(image);
    auto* label = Child(&go->transform(), "Label")->AddComponent<engine::Label>();
    label->SetText(text);
    LayOutButton(button);
    RectOf(go)->anchoredPosition = position;
    return button;
}

void SetLabel(engine::Button* button, const std::string& text) {
    if (!button) return;
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Label>(true)) label->SetText(text);
}

void SetCardSelected(CloudSaveVisualCard& card, bool selected) {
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

// --- building -----------------------------------------------------------------------------

void Bootstrapper::EnsureCloudGateUi() {
    if (!cloudGateRoot) {
        engine::Canvas* canvas = nullptr;
        if (auto* overlay = loadingCanvas.get()) canvas = overlay->rootCanvas() ? overlay->rootCanvas() : overlay;
        if (!canvas && findSceneCanvas) canvas = findSceneCanvas();
        if (!canvas) {
            canvas = MyGame::BootUi::CreateOverlayCanvas("BootstrapCanvas", 30000, false);
            loadingCanvas = canvas;
            persistentOverlayRoot = canvas->gameObject();
            if (!canvas->gameObject()->GetComponent<engine::PanelGroup>())
                canvas->gameObject()->AddComponent<engine::PanelGroup>();
            loadingCanvasGroup = canvas->gameObject()->GetComponent<engine::PanelGroup>();
        }
        auto* root = Child(&canvas->transform(), "BootstrapCloudGate");
        root->AddComponent<engine::Image>();
        cloudGateRoot = root;
        auto* status = Child(&root->transform(), "Status")->AddComponent<engine::Label>();
        cloudGateStatusLabel = status;
        engine::Transform* at = &root->transform();
        auto* cards = Child(at, "SaveCards");
        cloudGateCardsRoot = cards;
        cloudGateDeviceCard = V::CreateCard(&cards->transform(), "DeviceSaveCard", CloudSaveVisualKind::Device);
        cloudGateCloudCard = V::CreateCard(&cards->transform(), "CloudSaveCard", CloudSaveVisualKind::Cloud);
        cloudGateOverwriteArrow = V::CreateOverwriteArrow(&cards->transform(), "OverwriteArrow");
        cards->SetActive(false);
        cloudGatePlayButton = CreateGateButton(at, "NoButton", "No", kLeft);
        cloudGateCloudButton = CreateGateButton(at, "YesButton", "Yes", kRight);
        cloudGateThirdButton = CreateGateButton(at, "ThirdButton", "Link", kCentre);
        gateChoice = Choice::None;
        gatePlayClick_ = cloudGatePlayButton->onClick.Subscribe([this] { gateChoice = Choice::LocalPlay; });
        gateCloudClick_ = cloudGateCloudButton->onClick.Subscribe([this] { gateChoice = Choice::SignInExisting; });
        gateThirdClick_ = cloudGateThirdButton->onClick.Subscribe([this] { gateChoice = Choice::LinkAccount; });
    }
    if (!cloudGateBusySpinner && cloudGateRoot) {
        cloudGateBusySpinner = V::CreateBusySpinner(&cloudGateRoot->transform(), "BusySpinner", 60);
        cloudGateBusySpinnerRect = RectOf(cloudGateBusySpinner.get());
    }
    ApplyGateLayout();
}

// The table's places and looks, applied to a built panel as well as to one set in the scene.
void Bootstrapper::ApplyGateLayout() {
    auto* root = cloudGateRoot.get();
    if (!root) return;
    if (auto* rect = RectOf(root)) {
        rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
        rect->anchoredPosition = {0, -300};
        rect->sizeDelta = {940, 500};
    }
    if (auto* image = root->GetComponent<engine::Image>()) image->color = kPanel;
    LayOutStatus(cloudGateStatusLabel.get(), false);
    V::PositionBusySpinner(cloudGateBusySpinner.get(), 0, -104, 60);
    V::SetRect(RectOf(cloudGateCardsRoot.get()), {0, 0.25f}, {1, 0.73f}, {48, 0}, {-48, 0});
    V::SetRect(RectOf(cloudGateDeviceCard.Root.get()), {0, 0}, {0.49f, 1}, {0, 0}, {0, 0});
    V::SetRect(RectOf(cloudGateCloudCard.Root.get()), {0.51f, 0}, {1, 1}, {0, 0}, {0, 0});
    V::PositionOverwriteArrow(cloudGateOverwriteArrow.get());
    LayOutButton(cloudGatePlayButton.get());
    LayOutButton(cloudGateCloudButton.get());
    LayOutButton(cloudGateThirdButton.get());
}

void Bootstrapper::SetCloudGateVisible(bool visible) {
    if (auto* root = cloudGateRoot.get()) root->SetActive(visible);
    if (!visible)
        if (auto* spinner = cloudGateBusySpinner.get()) spinner->SetActive(false);
}

void Bootstrapper::Update() {
    // Unscaled: the boot's pause of game time must not stop the spinner.
    V::RotateBusySpinner(cloudGateBusySpinnerRect.get(), engine::Time::unscaledDeltaTime());
}

// --- helpers ------------------------------------------------------------------------------

void Bootstrapper::ShowGateScreen(const std::string& status, bool cards, bool spinner) {
    if (auto* label = cloudGateStatusLabel.get()) {
        LayOutStatus(label, cards);
        // Messages may carry what the services said: shown as typed.
        label->SetOutsideText(engine::OutsideText(status));
    }
    if (auto* s = cloudGateBusySpinner.get()) s->SetActive(spinner);
    if (auto* c = cloudGateCardsRoot.get()) c->SetActive(cards);
    HideGateButton(cloudGateThirdButton.get(), kCentre);
}

void Bootstrapper::BindGateButton(engine::Button* button, const std::string& label, Vector2 position,
                                  std::function<void()> onClick) {
    if (!button) return;
    button->gameObject()->SetActive(true);
    button->interactable = true;
    SetLabel(button, label);
    if (auto* rect = RectOf(button->gameObject())) rect->anchoredPosition = position;
    engine::Subscription sub = button->onClick.Subscribe(std::move(onClick));
    if (button == cloudGatePlayButton.get())
        gatePlayClick_ = std::move(sub);
    else if (button == cloudGateCloudButton.get())
        gateCloudClick_ = std::move(sub);
    else
        gateThirdClick_ = std::move(sub);
}

void Bootstrapper::HideGateButton(engine::Button* button, Vector2 position) {
    if (!button) return;
    if (button == cloudGatePlayButton.get())
        gatePlayClick_.Reset();
    else if (button == cloudGateCloudButton.get())
        gateCloudClick_.Reset();
    else
        gateThirdClick_.Reset();
    button->interactable = false;
    if (auto* rect = RectOf(button->gameObject())) rect->anchoredPosition = position;
    button->gameObject()->SetActive(false);
}

void Bootstrapper::ConfigureGateCards(const CloudSaveAccountPreview* p) {
    if (p) {
        V::ConfigureCard(&cloudGateDeviceCard, "This Device", p->LocalHasData, p->LocalKeyCount, p->LocalUpdatedText,
                         p->LocalDetails, p->LocalNewer, !p->LocalHasData);
        V::ConfigureCard(&cloudGateCloudCard, "Cloud", p->RemoteHasData, p->RemoteKeyCount, p->RemoteUpdatedText,
                         p->RemoteDetails, p->RemoteNewer, !p->RemoteHasData);
    } else {
        V::ConfigureCard(&cloudGateDeviceCard, "This Device", false, 0, std::nullopt, std::nullopt, false, true);
        V::ConfigureCard(&cloudGateCloudCard, "Cloud", false, 0, std::nullopt, std::nullopt, false, true);
    }
}

void Bootstrapper::ClearGateOverwriteVisuals() {
    V::SetOverwriteOverlay(&cloudGateDeviceCard, false);
    V::SetOverwriteOverlay(&cloudGateCloudCard, false);
    if (auto* arrow = cloudGateOverwriteArrow.get()) arrow->SetActive(false);
}

void Bootstrapper::ConfigureGateCardButton(CloudSaveVisualCard& card, Choice choice, bool clickable) {
    auto* root = card.Root.get();
    if (!root) return;
    auto* button = root->GetComponent<engine::Button>();
    if (!button) button = root->AddComponent<engine::Button>();
    button->transition = engine::SelectableTransition::None;
    button->SetTargetGraphic(card.Background.get());
    button->interactable = clickable;
    engine::Subscription& sub = &card == &cloudGateDeviceCard ? gateDeviceCardClick_ : gateCloudCardClick_;
    sub.Reset();
    if (clickable) sub = button->onClick.Subscribe([this, choice] { SelectCloudGateSaveChoice(choice); });
}

// --- screens ------------------------------------------------------------------------------

void Bootstrapper::SetCloudGateCloudSavePrompt(const std::string& status) {
    ShowGateScreen(status, false, false);
    BindGateButton(cloudGatePlayButton.get(), "No", kLeft, [this] { gateChoice = Choice::LocalPlay; });
    BindGateButton(cloudGateCloudButton.get(), "Yes", kRight, [this] { gateChoice = Choice::SignInExisting; });
}

void Bootstrapper::SetCloudGateAccountRequired(const std::string& status) {
    ShowGateScreen(status, false, false);
    BindGateButton(cloudGatePlayButton.get(), "Play Local", kLeft, [this] { gateChoice = Choice::LocalPlay; });
    BindGateButton(cloudGateCloudButton.get(), "Sign In", kRight, [this] { gateChoice = Choice::SignInExisting; });
}

void Bootstrapper::SetCloudGateAccountFailure(bool wasAlreadyOptedIn, const std::string& status) {
    if (wasAlreadyOptedIn)
        SetCloudGateAccountRequired(status);
    else
        SetCloudGateCloudSavePrompt(status);
}

void Bootstrapper::SetCloudGateRetry(const std::string& status) {
    ShowGateScreen(status, false, false);
    BindGateButton(cloudGatePlayButton.get(), "Retry", kLeft, [this] { gateChoice = Choice::RetryCloud; });
    BindGateButton(cloudGateCloudButton.get(), "Play Local", kRight, [this] { gateChoice = Choice::LocalPlay; });
}

void Bootstrapper::SetCloudGateBusy(const std::string& status) {
    ShowGateScreen(status, false, true);
    HideGateButton(cloudGatePlayButton.get(), kLeft);
    HideGateButton(cloudGateCloudButton.get(), kRight);
}

void Bootstrapper::SetCloudGateRestartRequired(const std::string& status) {
    ClearGateOverwriteVisuals();
    ShowGateScreen(MyGame::text::IsBlank(status) ? "Cloud Save enabled.\nPlease restart the game." : status, false,
                   false);
    gateChoice = Choice::None;
    BindGateButton(cloudGatePlayButton.get(), "Exit Game", kCentre, [] { ExitGame(); });
    HideGateButton(cloudGateCloudButton.get(), kRight);
}

void Bootstrapper::SetCloudGateConflictChoice(const CloudSaveAccountPreview* preview) {
    ShowGateScreen(V::BuildChoiceIntro(preview), true, false);
    ClearGateOverwriteVisuals();
    ConfigureGateCards(preview);
    cloudGateCloudChoiceAvailable = preview && preview->RemoteHasData;
    ConfigureGateCardButton(cloudGateDeviceCard, Choice::UseLocal, true);
    ConfigureGateCardButton(cloudGateCloudCard, Choice::UseCloud, cloudGateCloudChoiceAvailable);
    BindGateButton(cloudGatePlayButton.get(), "Select Device", kLeftWide,
                   [this] { gateChoice = cloudGateSelectedSaveChoice; });
    BindGateButton(cloudGateCloudButton.get(), "Cancel", kRightWide, [this] { gateChoice = Choice::Back; });
    SelectCloudGateSaveChoice(GetDefaultCloudGateSaveChoice(preview));
}

void Bootstrapper::SetCloudGateOverwriteConfirm(const CloudSaveAccountPreview* preview, CloudSaveConflictChoice side) {
    ShowGateScreen(V::BuildOverwriteConfirmText(side), true, false);
    ConfigureGateCards(preview);
    const bool keepLocal = side == CloudSaveConflictChoice::UseLocal;
    V::SetOverwriteOverlay(&cloudGateCloudCard, keepLocal);
    V::SetOverwriteOverlay(&cloudGateDeviceCard, !keepLocal);
    if (auto* arrow = cloudGateOverwriteArrow.get()) {
        arrow->SetActive(true);
        arrow->transform().SetAsLastSibling();
        arrow->transform().SetLocalScale({keepLocal ? 1.0f : -1.0f, 1, 1});
    }
    ConfigureGateCardButton(cloudGateDeviceCard, Choice::UseLocal, false);
    ConfigureGateCardButton(cloudGateCloudCard, Choice::UseCloud, false);
    const Choice chosen = keepLocal ? Choice::UseLocal : Choice::UseCloud;
    cloudGateSelectedSaveChoice = chosen;
    SetCardSelected(cloudGateDeviceCard, keepLocal);
    SetCardSelected(cloudGateCloudCard, !keepLocal);
    BindGateButton(cloudGatePlayButton.get(), "Back", kLeftWide, [this] { gateChoice = Choice::Back; });
    BindGateButton(cloudGateCloudButton.get(), "Overwrite", kRightWide, [this, chosen] { gateChoice = chosen; });
}

void Bootstrapper::SelectCloudGateSaveChoice(Choice choice) {
    if (choice == Choice::UseCloud && !cloudGateCloudChoiceAvailable) return;
    cloudGateSelectedSaveChoice = choice == Choice::UseCloud ? Choice::UseCloud : Choice::UseLocal;
    const bool cloud = cloudGateSelectedSaveChoice == Choice::UseCloud;
    SetCardSelected(cloudGateDeviceCard, !cloud);
    SetCardSelected(cloudGateCloudCard, cloud);
    SetLabel(cloudGatePlayButton.get(), cloud ? "Select Cloud" : "Select Device");
}

BootstrapGateChoice Bootstrapper::GetDefaultCloudGateSaveChoice(const CloudSaveAccountPreview* p) {
    if (p && p->RemoteHasData && (!p->LocalHasData || p->RemoteNewer)) return Choice::UseCloud;
    return Choice::UseLocal;
}
