/*
 * Puts a rating request on screen once after an orb equip and stores what the player chose.
 * NotifyOrbEquippedByPlayer finds or builds the panel, QueueShow starts the wait, and ShowPrompt
 * fills the labels, records that the question was asked and makes the panel visible; the two
 * button handlers store the answer and hide it. Three saved flags gate this path and are read
 * again at each stage, because they can change during the wait. The panel's fields must be set
 * before it is activated, since Awake subscribes to the buttons.
 */
#include "services/StoreReviewPromptController.h"

#include <algorithm>

#include "app/boot/BootUi.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace {

// Declares the prefix shared by the three saved flags, so a new flag needs the same prefix, type
// and scope to be covered.
const MyGame::SaveTable<> table("StoreReviewPromptController",
                                {MyGame::SaveKeyFamily{"StoreReviewPrompt_", MyGame::SaveType::Int, MyGame::SaveScope::Global}});

// hideCodexPanel is static and would otherwise keep the callback of an earlier run.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "StoreReviewPrompt.Hooks",
                              [] { StoreReviewPromptController::hideCodexPanel = nullptr; });

using engine::Color;

engine::RectTransform* Box(engine::GameObject* g, engine::Vector2 position, engine::Vector2 size) {
    auto* rect = engine::RectTransform::Of(g);
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

engine::Label* ButtonLabel(engine::Button* button) {
    return button->gameObject()->GetComponentInChildren<engine::Label>(true);
}

// The "StoreReviewPrompt" panel: a dimmed screen with a centred card.
StoreReviewPromptController* BuildPanel() {
    engine::Canvas* canvas = MyGame::BootUi::CreateOverlayCanvas(StoreReviewPromptController::ResourcePath, 320, false);
    engine::GameObject* root = canvas->gameObject();
    root->SetActive(false);  // wired before it wakes
    auto* group = root->AddComponent<engine::PanelGroup>();
    auto* dim = root->AddComponent<engine::Image>();
    dim->color = Color{0, 0, 0, 0.55f};
    auto* card = engine::UiFactory::CreateImage("Card", &root->transform(), Color{0.12f, 0.1f, 0.2f, 0.98f});
    Box(card->gameObject(), {0, 0}, {860, 560});
    auto* title = engine::UiFactory::CreateLabel("Title", &card->transform(), "", 56);
    Box(title->gameObject(), {0, 180}, {800, 90});
    title->bold = true;
    title->alignment = engine::TextAnchor::MiddleCenter;
    title->color = Color{1.0f, 0.84f, 0.4f, 1};
    auto* text = engine::UiFactory::CreateLabel("Body", &card->transform(), "", 38);
    Box(text->gameObject(), {0, 30}, {780, 200});
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->color = Color{0.93f, 0.92f, 1.0f, 1};
    auto* rate = engine::UiFactory::CreateButton("Rate", &card->transform(), "Rate");
    Box(rate->gameObject(), {-190, -180}, {320, 110});
    if (auto* image = rate->GetComponent<engine::Image>()) image->color = Color{0.36f, 0.22f, 0.62f, 1};
    auto* no = engine::UiFactory::CreateButton("NoThanks", &card->transform(), "No thanks");
    Box(no->gameObject(), {190, -180}, {320, 110});
    if (auto* image = no->GetComponent<engine::Image>()) image->color = Color{0.3f, 0.3f, 0.34f, 1};
    for (engine::Button* b : {rate, no})
        if (engine::Label* l = ButtonLabel(b)) l->color = Color::White();

    auto* c = root->AddComponent<StoreReviewPromptController>();
    c->canvasGroup = group;
    c->titleText = title;
    c->bodyText = text;
    c->rateButton = rate;
    c->noThanksButton = no;
    const MyGame::DataFile data("services.json");
    using Table = MyGame::TuningTable<StoreReviewPromptController>;
    static const Table table{
        Table::Field("review.title", &StoreReviewPromptController::title),
        Table::Field("review.body", &StoreReviewPromptController::body),
        Table::Field("storePageUrl", &StoreReviewPromptController::androidStoreUrl),
    };
    // Replaces the default title and body and fills androidStoreUrl from "storePageUrl". The
    // button labels are not in the table and keep their defaults.
    MyGame::ApplyTuning(data, table, *c);
    // Awake runs on this activation and hides the panel through its group, so building it shows
    // nothing yet.
    root->SetActive(true);
    return c;
}

}  // namespace

// One flag at 1 is enough to refuse. ShowPrompt sets the first as it shows the panel, so a prompt
// that was never answered still counts as asked.
bool StoreReviewPromptController::CanAskForReview() {
    return AskedAfterOrbEquip.Get() != 1 && RateClicked.Get() != 1 && Dismissed.Get() != 1;
}

// Instance is checked for being alive as well as for null; the scene search then covers a
// controller that has not claimed it yet.
StoreReviewPromptController* StoreReviewPromptController::EnsureInstance() {
    if (Instance && Instance->IsAlive()) return Instance;
    if (auto* found = engine::FindObjectOfType<StoreReviewPromptController>(true)) return found;
    return BuildPanel();
}

void StoreReviewPromptController::NotifyOrbEquippedByPlayer() {
    if (!CanAskForReview()) return;
    if (StoreReviewPromptController* c = EnsureInstance()) c->QueueShow();
}

void StoreReviewPromptController::CloseCodex() {
    if (hideCodexPanel) hideCodexPanel();
}

void StoreReviewPromptController::QueueShow() {
    if (!CanAskForReview()) return;
    StopRoutine(showRoutine_);  // a later equip restarts the wait
    CloseCodex();
    showRoutine_ = StartRoutine(ShowAfterDelay());
}

engine::Routine StoreReviewPromptController::ShowAfterDelay() {
    const float delay = std::max(0.0f, showDelaySeconds);
    if (delay > 0) co_await engine::WaitForSecondsRealtime(delay);
    showRoutine_ = {};
    ShowPrompt();
}

void StoreReviewPromptController::ShowPrompt() {
    if (!CanAskForReview()) return;
    // The codex may have been opened again during the wait.
    CloseCodex();
    if (titleText) titleText->SetText(title);
    if (bodyText) bodyText->SetText(body);
    // An assigned label wins; otherwise the button's own child label is used, and with neither the
    // text is skipped.
    if (engine::Label* l = rateButtonText ? rateButtonText.get() : (rateButton ? ButtonLabel(rateButton.get()) : nullptr))
        l->SetText(rateLabel);
    if (engine::Label* l = noThanksButtonText ? noThanksButtonText.get()
                                              : (noThanksButton ? ButtonLabel(noThanksButton.get()) : nullptr))
        l->SetText(noThanksLabel);
    // The flag is saved before the panel appears, so quitting with the question still open does
    // not bring it back at the next start.
    AskedAfterOrbEquip.Set(1);
    MyGame::PPAdapter::Save();
    SetVisible(true);
}

void StoreReviewPromptController::SetVisible(bool visible) {
    visible_ = visible;
    // blocksRaycasts goes off together with the alpha, or the invisible full-screen panel would
    // still catch taps meant for the game. Without a group the whole object is switched instead.
    if (engine::PanelGroup* g = canvasGroup.get()) {
        g->alpha = visible ? 1.0f : 0.0f;
        g->interactable = visible;
        g->blocksRaycasts = visible;
    } else {
        gameObject()->SetActive(visible);
    }
}

void StoreReviewPromptController::OnRateClicked() {
    // The choice is saved before the store opens, since opening it can send the app to the
    // background.
    RateClicked.Set(1);
    MyGame::PPAdapter::Save();
    // An address made only of spaces and tabs counts as unset.
    if (androidStoreUrl.find_first_not_of(" \t") != std::string::npos)
        engine::UrlOpener::Open(androidStoreUrl);
    else
        engine::Log::Info("[StoreReviewPrompt] Rate chosen; no store page is set.");
    HideImmediate();
}

void StoreReviewPromptController::OnNoThanksClicked() {
    Dismissed.Set(1);
    MyGame::PPAdapter::Save();
    HideImmediate();
}

// Also cancels a prompt that is still waiting, so nothing appears after the hide.
void StoreReviewPromptController::HideImmediate() {
    StopRoutine(showRoutine_);
    SetVisible(false);
}

void StoreReviewPromptController::Awake() {
    // A second controller that loses the claim stops here, before it subscribes to its buttons.
    if (!ClaimInstance()) return;
    // Only a root object can be kept across loads by itself, so a nested one is left to its
    // parent.
    if (!gameObject()->transform().parent()) engine::DontDestroyOnLoad(gameObject());
    if (!canvasGroup) canvasGroup = gameObject()->GetComponent<engine::PanelGroup>();
    if (rateButton && !rateButtonText) rateButtonText = ButtonLabel(rateButton.get());
    if (noThanksButton && !noThanksButtonText) noThanksButtonText = ButtonLabel(noThanksButton.get());
    // Dropping earlier subscriptions first keeps one click from running a handler twice.
    rateClick_.Reset();
    noThanksClick_.Reset();
    if (rateButton) rateClick_ = rateButton->onClick.Subscribe([this] { OnRateClicked(); });
    if (noThanksButton) noThanksClick_ = noThanksButton->onClick.Subscribe([this] { OnNoThanksClicked(); });
    HideImmediate();
}

void StoreReviewPromptController::OnDestroy() {
    rateClick_.Reset();
    noThanksClick_.Reset();
    ReleaseInstance();
}
