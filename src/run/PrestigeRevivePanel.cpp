/*
 * Offers a fallen eternal run two ways on and turns each click into calls on the spawner and the
 * castle's life. Init hands over both, Show and Hide go through SetVisible, and UpdateUI rewrites
 * the texts and decides whether reviving is possible. Both click handlers end by hiding the panel,
 * except when a revive is no longer allowed: then only the buttons are refreshed.
 */
#include "run/PrestigeRevivePanel.h"

#include <algorithm>

#include "app/format/NumberFormatter.h"
#include "combat/castle/LifeManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "eternal/EternalWaveSession.h"
#include "run/EnemySpawner.h"
#include "services/AdsManager.h"

void PrestigeRevivePanel::OnEnable() {
    UpdateUI();
    adLoaded_.Reset();
    if (AdsManager::Instance) adLoaded_ = AdsManager::OnAdLoaded().Subscribe([this] { UpdateUI(); });
}

void PrestigeRevivePanel::Awake() {
    if (!canvasGroup) canvasGroup = GetComponent<engine::PanelGroup>();
    if (!canvasGroup) canvasGroup = gameObject()->AddComponent<engine::PanelGroup>();
    // Starts hidden at once, without a fade; the object itself stays active.
    SetVisible(false, true);
    if (reviveButton) {
        // Handlers bound earlier are dropped, so a click runs this panel's action alone.
        reviveButton->onClick.Clear();
        reviveClick_ = reviveButton->onClick.Subscribe([this] { OnClickRevive(); });
    }
    if (continueButton) {
        continueButton->onClick.Clear();
        continueClick_ = continueButton->onClick.Subscribe([this] { OnClickContinue(); });
        if (!continueLabel) continueLabel = continueButton->GetComponentInChildren<engine::Label>(true);
    }
}

void PrestigeRevivePanel::Init(EnemySpawner* spawner, LifeManager* life) {
    spawner_ = spawner;
    life_ = life;
    UpdateUI();
}

void PrestigeRevivePanel::Show() {
    UpdateUI();
    SetVisible(true, false);
}

void PrestigeRevivePanel::Hide() { SetVisible(false, false); }

// Reads the input flag, not alpha: true from the first moment of the fade in, false as soon as the
// fade out begins.
bool PrestigeRevivePanel::IsShown() const {
    return canvasGroup && canvasGroup->interactable && gameObject()->activeInHierarchy();
}

void PrestigeRevivePanel::UpdateUI() {
    const std::string souls = NumberFormatter::FormatCurrency(engine::BigDouble(EternalWaveSession::GetSessionSouls()));
    if (titleText) titleText->SetText("You have farmed <sprite name=EternalSoulSymbol_0> " + souls + " Eternal Souls");
    if (bodyText) bodyText->SetText("You wanna proceed?");
    if (reviveLabel) reviveLabel->SetText("Continue");
    if (continueLabel) continueLabel->SetText("Return Home");
    EnemySpawner* spawner = spawner_.get();
    // Without a spawner, or outside a boosted or suspended prestige, reviving is off, while going
    // home stays open.
    if (reviveButton) reviveButton->interactable = spawner && (spawner->IsPrestigeBoost() || spawner->IsPrestigeSuspended());
    if (continueButton) continueButton->interactable = true;
    for (engine::Label* hidden : {progressText.get(), unlocksHeaderText.get(), unlocksListText.get()})
        if (hidden) hidden->gameObject()->SetActive(false);
}

void PrestigeRevivePanel::OnClickRevive() {
    EnemySpawner* spawner = spawner_.get();
    if (!spawner || !life_) {
        Hide();
        return;
    }
    // The state is asked again here, since it may have changed after the last UpdateUI.
    if (spawner->IsPrestigeBoost() || spawner->IsPrestigeSuspended()) DoRevive();
    else UpdateUI();
}

void PrestigeRevivePanel::DoRevive() {
    // The castle is healed before the spawner re-enters the world, so the run doesn't resume with
    // a fallen castle.
    if (LifeManager* life = life_.get()) {
        life->currentHealth = life->maxHealth;
        life->UpdateUI();
        life->ActivateInvulnerability(2.0f);
    }
    if (EnemySpawner* spawner = spawner_.get()) {
        spawner->MarkPrestigeRevivePromptUsed();
        spawner->ReenterPrestigeAfterRevive();
    }
    Hide();
}

void PrestigeRevivePanel::OnClickContinue() {
    if (EnemySpawner* spawner = spawner_.get()) spawner->ExitPrestigeAfterDeath();
    Hide();
}

void PrestigeRevivePanel::SetVisible(bool visible, bool instant) {
    engine::PanelGroup* group = canvasGroup.get();
    if (!group) return;
    // Comes before the flags below: if this activation runs Awake, its hiding is overwritten by
    // them.
    if (visible && !gameObject()->activeSelf()) gameObject()->SetActive(true);
    // A running fade is stopped first, or two routines would write alpha against each other. Input
    // switches at once, so a panel fading out takes no more clicks.
    StopRoutine(fadeRoutine_);
    fadeRoutine_ = {};
    group->interactable = visible;
    group->blocksRaycasts = visible;
    const float target = visible ? 1.0f : 0.0f;
    if (instant || !isActiveAndEnabled()) group->alpha = target;
    else fadeRoutine_ = StartRoutine(FadeTo(target, fadeDuration));
}

// Starts from the current alpha, so a fade cut off halfway turns round without a jump. From 0 to 1
// over 0.2 s, alpha is 0.25 after 0.05 s. A zero duration skips the loop and its division and sets
// the target directly.
engine::Routine PrestigeRevivePanel::FadeTo(float target, float duration) {
    engine::PanelGroup* group = canvasGroup.get();
    if (!group) co_return;
    const float start = group->alpha;
    float t = 0;
    while (t < duration) {
        t += engine::Time::unscaledDeltaTime();
        if (canvasGroup) canvasGroup->alpha = start + (target - start) * std::clamp(t / duration, 0.0f, 1.0f);
        co_await engine::NextFrame{};
    }
    if (canvasGroup) canvasGroup->alpha = target;
    fadeRoutine_ = {};
}
