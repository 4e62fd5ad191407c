// The cloud-save gate's one panel over the boot overlay: a status text, a busy spinner,
// the two save cards with the overwrite arrow, and buttons. Each screen sets the text,
// what shows, the button labels and places, and which choice each button reports.
#include <algorithm>

#include "app/boot/BootUi.h"
#include "app/boot/Bootstrapper.h"
#include "app/boot/CloudSaveGateHooks.h"
#include "app/data/TextTrim.h"
#include "app/ui/CloudSaveDialogParts.h"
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
using P = CloudSaveDialogParts;
using Choice = BootstrapGateChoice;
using H = CloudSaveGateHooks;

constexpr Color kPanel{0.04f, 0.035f, 0.03f, 0.82f};
constexpr Color kStatus{0.96f, 0.91f, 0.78f, 1};
// The narrow pair serves the plain two-button screens and the wide pair the two card screens. A
// button standing alone goes to kCentre.
constexpr Vector2 kLeft{-150, 36}, kRight{150, 36}, kCentre{0, 36}, kLeftWide{-180, 36}, kRightWide{180, 36};

engine::GameObject* Child(engine::Transform* parent, const std::string& name) { return P::CreateNode(parent, name); }

engine::RectTransform* RectOf(engine::GameObject* go) { return go ? engine::RectTransform::Of(go) : nullptr; }

// Runs once for the built panel and again from ShowGateScreen, because the same label serves
// screens with and without cards. With cards the text keeps to a band between 0.74 and 0.88 of the
// panel's height; otherwise it takes the larger area from 0.28 to 0.8.
void LayOutStatus(engine::Label* label, bool cardScreen) {
    if (!label) return;
    label->fontSize = cardScreen ? 26 : 32;
    label->bold = false;
    label->color = kStatus;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->wordWrap = true;
    label->overflow = engine::TextOverflow::Ellipsis;
    label->autoSize = true;
    label->fontSizeMin = 26;  // the same range on every screen; only the base size differs
    label->fontSizeMax = 36;
    label->lineSpacing = 1.08f;  // 8 hundredths of an em
    label->raycastTarget = false;
    if (cardScreen)
        V::SetRect(label->rectTransform(), {0, 0.74f}, {1, 0.88f}, {56, 0}, {-56, -6});
    else
        V::SetRect(label->rectTransform(), {0, 0.28f}, {1, 0.8f}, {56, 0}, {-56, -14});
}

void SetLabel(engine::Button* button, const std::string& text) {
    if (!button) return;
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Label>(true)) label->SetText(text);
}

// The gate's card pair, viewed over its fields.
P::Cards GateCards(Bootstrapper& b) {
    return {b.cloudGateCardsRoot, b.cloudGateDeviceCard, b.cloudGateCloudCard, b.cloudGateOverwriteArrow};
}

}  // namespace

// --- building -----------------------------------------------------------------------------

void Bootstrapper::EnsureCloudGateUi() {
    // Can be called again at any time: an existing root, whether built here or set in the scene,
    // skips the whole build, and only a lost spinner and the layout are renewed.
    if (!cloudGateRoot) {
        engine::Canvas* canvas = nullptr;
        // The search goes from the loading overlay's root canvas to the overlay itself, then to
        // findSceneCanvas, and a new canvas is made only when all of these give nothing.
        if (auto* overlay = loadingCanvas.get()) canvas = overlay->rootCanvas() ? overlay->rootCanvas() : overlay;
        if (!canvas && findSceneCanvas) canvas = findSceneCanvas();
        if (!canvas) {
            // The new canvas is also stored as the boot's loading canvas, overlay root and group,
            // so a later search finds it instead of making a second one.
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
        P::CreateCards(GateCards(*this), at);
        cloudGateCardsRoot->SetActive(false);
        // The object names stay fixed while screens change labels and meanings: the "NoButton"
        // object also serves as Retry, Back, Cancel and Exit Game. Go by the fields, not by these
        // names.
        cloudGatePlayButton = P::CreateButton(at, "NoButton", "No", kLeft);
        cloudGateCloudButton = P::CreateButton(at, "YesButton", "Yes", kRight);
        cloudGateThirdButton = P::CreateButton(at, "ThirdButton", "Link", kCentre);
        gateChoice = Choice::None;
        // Starting handlers only; BindGateButton puts a new subscription in the same slot each
        // time a screen gives the button a job.
        gatePlayClick_ = cloudGatePlayButton->onClick.Subscribe([this] { gateChoice = Choice::LocalPlay; });
        gateCloudClick_ = cloudGateCloudButton->onClick.Subscribe([this] { gateChoice = Choice::SignInExisting; });
        gateThirdClick_ = cloudGateThirdButton->onClick.Subscribe([this] { gateChoice = Choice::LinkAccount; });
    }
    // Kept outside the block above so that a panel set in the scene without a spinner gets one
    // too.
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
        // With anchors and pivot all at the centre, position and size count from the middle of the
        // parent: 940 by 500 at y -300 covers x from -470 to 470 and y from -550 to -50.
        rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
        rect->anchoredPosition = {0, -300};
        rect->sizeDelta = {940, 500};
    }
    if (auto* image = root->GetComponent<engine::Image>()) image->color = kPanel;
    LayOutStatus(cloudGateStatusLabel.get(), false);
    V::PositionBusySpinner(cloudGateBusySpinner.get(), 0, -104, 60);
    P::LayOutCards(GateCards(*this));
    P::StyleButton(cloudGatePlayButton.get());
    P::StyleButton(cloudGateCloudButton.get());
    P::StyleButton(cloudGateThirdButton.get());
}

// Hiding also switches the spinner off, so showing the panel again does not bring back an old busy
// state. Showing leaves the spinner alone, as ShowGateScreen decides that.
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
    // The first step of each plain or card screen. It settles the text, spinner, cards and third
    // button but leaves the other two buttons as they were, so each screen must bind or hide both
    // itself or the last screen's label and choice remain.
    if (auto* label = cloudGateStatusLabel.get()) {
        LayOutStatus(label, cards);
        // Messages may carry what the services said: shown as typed.
        label->SetOutsideText(engine::OutsideText(status));
    }
    if (auto* s = cloudGateBusySpinner.get()) s->SetActive(spinner);
    if (auto* c = cloudGateCardsRoot.get()) c->SetActive(cards);
    HideGateButton(cloudGateThirdButton.get(), kCentre);
}

// The button must be one of the gate's three: a pointer that matches neither of the first two has
// its subscription stored in the third button's slot. Each slot holds one subscription, so binding
// replaces the button's earlier job.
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
    // The click handler goes before the button does, so a hidden button keeps no choice from the
    // last screen. The null test above also keeps a null pointer from matching an unset button
    // field.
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

void Bootstrapper::ConfigureGateCards(const CloudSaveAccountPreview* p) { P::ConfigureCards(GateCards(*this), p); }

void Bootstrapper::ClearGateOverwriteVisuals() { P::ShowOverwrite(GateCards(*this), std::nullopt); }

// A click on a card only moves the selection; gateChoice is written later by the confirming
// button. That lets the player switch between the cards freely before answering.
void Bootstrapper::ConfigureGateCardButton(CloudSaveVisualCard& card, Choice choice, bool clickable) {
    auto* button = P::CardButton(card, clickable);
    if (!button) return;
    // The slot is picked by address, so callers must pass the card field itself; a copy of the
    // device card would land in the cloud card's slot.
    engine::Subscription& sub = &card == &cloudGateDeviceCard ? gateDeviceCardClick_ : gateCloudCardClick_;
    // Dropped even when the card stays clickable, so showing the screen again does not stack
    // handlers, and a card that is no longer clickable stops selecting.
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

// Both screens report the same two choices; only the wording differs. A player who had already
// opted in is asked to sign in, while one who had not gets the yes or no question again.
void Bootstrapper::SetCloudGateAccountFailure(bool wasAlreadyOptedIn, const std::string& status) {
    if (wasAlreadyOptedIn)
        SetCloudGateAccountRequired(status);
    else
        SetCloudGateCloudSavePrompt(status);
}

void Bootstrapper::SetCloudGateRetry(const std::string& status) {
    ShowGateScreen(status, false, false);
    // The left button now means retry, and local play moves to the right one, the reverse of the
    // sign-in screens.
    BindGateButton(cloudGatePlayButton.get(), "Retry", kLeft, [this] { gateChoice = Choice::RetryCloud; });
    BindGateButton(cloudGateCloudButton.get(), "Play Local", kRight, [this] { gateChoice = Choice::LocalPlay; });
}

void Bootstrapper::SetCloudGateServicesDown(const std::string& status) {
    ShowGateScreen(status, false, false);
    BindGateButton(cloudGatePlayButton.get(), "Retry", kLeft, [this] { gateChoice = Choice::RetryCloud; });
    // Differs from SetCloudGateRetry in the choice reported here: PlayUnsynced instead of
    // LocalPlay.
    BindGateButton(cloudGateCloudButton.get(), "Play Now", kRight, [this] { gateChoice = Choice::PlayUnsynced; });
}

// With both buttons and the cards hidden, the player can report no choice from this screen. An
// answer already in gateChoice is left untouched.
void Bootstrapper::SetCloudGateBusy(const std::string& status) {
    ShowGateScreen(status, false, true);
    HideGateButton(cloudGatePlayButton.get(), kLeft);
    HideGateButton(cloudGateCloudButton.get(), kRight);
}

void Bootstrapper::ShowSignInPrompt(std::string& shown, const std::string& busyText) {
    // The browser sign-in waits for its page: where to go and the code, with a way out.
    const std::string prompt = H::signInPrompt ? H::signInPrompt(false) : std::string();
    // The caller keeps shown between calls, so the screen is rebuilt only when the prompt changes.
    // If both start empty nothing is drawn, so the caller must already have put up its busy
    // screen; a prompt that appears and then empties brings busyText back.
    if (prompt == shown) return;
    shown = prompt;
    if (prompt.empty()) {
        SetCloudGateBusy(busyText);
        return;
    }
    // The busy screen has to come first: it hides the play button, which the binding below then
    // brings back as Cancel.
    SetCloudGateBusy(prompt);
    BindGateButton(cloudGatePlayButton.get(), "Cancel", kCentre, [] {
        // Cancelling writes no gateChoice; it only asks the sign-in flow to stop.
        if (H::cancelSignIn) H::cancelSignIn();
    });
}

void Bootstrapper::SetCloudGateRestartRequired(const std::string& status) {
    ClearGateOverwriteVisuals();
    ShowGateScreen(MyGame::text::IsBlank(status) ? "Cloud Save enabled.\nPlease restart the game." : status, false,
                   false);
    // Drops any earlier answer. The one button left exits the game and reports no choice.
    gateChoice = Choice::None;
    BindGateButton(cloudGatePlayButton.get(), "Exit Game", kCentre, [] { ExitGame(); });
    HideGateButton(cloudGateCloudButton.get(), kRight);
}

void Bootstrapper::SetCloudGateConflictChoice(const CloudSaveAccountPreview* preview) {
    ShowGateScreen(V::BuildChoiceIntro(preview), true, false);
    ClearGateOverwriteVisuals();
    ConfigureGateCards(preview);
    // Must be set before the selection at the end, which refuses the cloud side while this is
    // false. A missing preview counts as no cloud data.
    cloudGateCloudChoiceAvailable = preview && preview->RemoteHasData;
    ConfigureGateCardButton(cloudGateDeviceCard, Choice::UseLocal, true);
    ConfigureGateCardButton(cloudGateCloudCard, Choice::UseCloud, cloudGateCloudChoiceAvailable);
    BindGateButton(cloudGatePlayButton.get(), "Select Device", kLeftWide,
                   [this] { gateChoice = cloudGateSelectedSaveChoice; });
    BindGateButton(cloudGateCloudButton.get(), "Cancel", kRightWide, [this] { gateChoice = Choice::Back; });
    // Comes last because it marks the card and relabels the play button; binding afterwards would
    // put "Select Device" back even with the cloud card selected.
    SelectCloudGateSaveChoice(GetDefaultCloudGateSaveChoice(preview));
}

// The side passed in is the one to keep. The cards only show the outcome here, so neither can be
// clicked, and "Overwrite" reports the side fixed when the screen was built.
void Bootstrapper::SetCloudGateOverwriteConfirm(const CloudSaveAccountPreview* preview, CloudSaveConflictChoice side) {
    ShowGateScreen(V::BuildOverwriteConfirmText(side), true, false);
    ConfigureGateCards(preview);
    const bool keepLocal = side == CloudSaveConflictChoice::UseLocal;
    P::ShowOverwrite(GateCards(*this), side);
    ConfigureGateCardButton(cloudGateDeviceCard, Choice::UseLocal, false);
    ConfigureGateCardButton(cloudGateCloudCard, Choice::UseCloud, false);
    const Choice chosen = keepLocal ? Choice::UseLocal : Choice::UseCloud;
    // Written directly, since SelectCloudGateSaveChoice would also relabel the play button, which
    // is "Back" on this screen.
    cloudGateSelectedSaveChoice = chosen;
    P::MarkSelected(GateCards(*this), keepLocal, !keepLocal);
    BindGateButton(cloudGatePlayButton.get(), "Back", kLeftWide, [this] { gateChoice = Choice::Back; });
    BindGateButton(cloudGateCloudButton.get(), "Overwrite", kRightWide, [this, chosen] { gateChoice = chosen; });
}

void Bootstrapper::SelectCloudGateSaveChoice(Choice choice) {
    // A refused cloud pick leaves the selection, marks and label as they were. On the next line,
    // any choice other than UseCloud becomes UseLocal.
    if (choice == Choice::UseCloud && !cloudGateCloudChoiceAvailable) return;
    cloudGateSelectedSaveChoice = choice == Choice::UseCloud ? Choice::UseCloud : Choice::UseLocal;
    const bool cloud = cloudGateSelectedSaveChoice == Choice::UseCloud;
    P::MarkSelected(GateCards(*this), !cloud, cloud);
    SetLabel(cloudGatePlayButton.get(), cloud ? "Select Cloud" : "Select Device");
}

BootstrapGateChoice Bootstrapper::GetDefaultCloudGateSaveChoice(const CloudSaveAccountPreview* p) {
    // The cloud side needs data of its own and either an empty device or a newer save. With data
    // on both sides and RemoteNewer false, the device wins; with an empty device, the cloud wins
    // whatever RemoteNewer says.
    if (p && p->RemoteHasData && (!p->LocalHasData || p->RemoteNewer)) return Choice::UseCloud;
    return Choice::UseLocal;
}
