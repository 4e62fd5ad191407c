/*
 * Drives a one-time invitation through a button, a panel and a saved done flag. Awake hides both
 * objects and may show the button from the saved world, while OnEnable listens for clicks and
 * later world changes. Both answers end in CompleteAndHideForever, which sets the flag that
 * TryShowButton checks.
 */
#include "economy/DiscordPromoUI.h"

#include "app/save/PPAdapter.h"
#include "economy/CurrencyManager.h"
#include "economy/LinkOpener.h"
#include "state/RunSaves.h"
#include "state/RunView.h"

namespace {

const MyGame::SaveTable<> saves("community promotion", {DiscordPromoUI::PromoDoneKey});

void Show(engine::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

}  // namespace

void DiscordPromoUI::Awake() {
    Show(promoPanel.get(), false);
    Show(promoButton.get(), false);
    if (PromoDoneKey.Get() != 1) TryShowButton(RunSaves::SavedWorldNumber());
}

void DiscordPromoUI::OnEnable() {
    if (engine::Button* b = promoButtonClick.get()) clicks_ += b->onClick.Subscribe([this] { OnPromoButtonClicked(); });
    if (engine::Button* b = yesButton.get()) clicks_ += b->onClick.Subscribe([this] { OnYesClicked(); });
    if (engine::Button* b = noButton.get()) clicks_ += b->onClick.Subscribe([this] { OnNoClicked(); });
    // Once the flag is set no world change can bring the button back, so that subscription is
    // skipped.
    if (PromoDoneKey.Get() == 1) return;
    // The event's own number is not used: the run's world is read two frames later.
    world_ = RunView::OnWorldNumberChanged().Subscribe([this](int) { StartRoutine(ShowAfterTwoFrames()); });
}

void DiscordPromoUI::OnDisable() {
    world_.Reset();
    clicks_.Clear();
}

engine::Routine DiscordPromoUI::ShowAfterTwoFrames() {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    // The run may have gone during the two frames, so it is looked up only now.
    if (RunView* run = RunView::Current()) TryShowButton(run->WorldNumber());
}

void DiscordPromoUI::TryShowButton(int worldNumber) {
    engine::GameObject* button = promoButton.get();
    // World 9 is refused and world 10 passes; an already active button is left alone.
    if (worldNumber > 9 && PromoDoneKey.Get() != 1 && button && !button->activeSelf()) button->SetActive(true);
}

void DiscordPromoUI::OnPromoButtonClicked() { Show(promoPanel.get(), true); }

void DiscordPromoUI::OnYesClicked() {
    if (CurrencyManager* book = CurrencyManager::Instance) book->AddSoulShards(RewardDiamonds);
    if (LinkOpener* opener = linkOpener.get()) opener->OpenLink();
    CompleteAndHideForever();
}

void DiscordPromoUI::OnNoClicked() { CompleteAndHideForever(); }

void DiscordPromoUI::CompleteAndHideForever() {
    Show(promoPanel.get(), false);
    Show(promoButton.get(), false);
    PromoDoneKey.Set(1);
    // Saves at once, so the answer does not wait for a later save.
    MyGame::PPAdapter::Save();
    world_.Reset();
    SetEnabled(false);
}
