/*
 * Lets a bird on the shop screen appear when its waiting time is over, and pays soul shards for a
 * click on it. Update watches the shop panel and asks TryShow, which compares trusted time with
 * the stored next appearance; a paid click draws a new time, saves it and hides the bird. Hiding
 * works through the panel group and leaves the object active, because Update has to keep running
 * to bring the bird back.
 */
#include "economy/ToggleAnimation.h"

#include <algorithm>
#include <cctype>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/time/TrustedTime.h"
#include "economy/CurrencyManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelGroup.h"

namespace {
const MyGame::SaveTable<> saves("ShopRaven", {ToggleAnimation::NextAppearance});

using MyGame::text::IsBlank;
}  // namespace

// The one source of time for both showing and paying: when it fails, the bird neither appears nor
// pays.
bool ToggleAnimation::TryGetNow(engine::DateTime& now) { return TrustedTime::TryGetSecureUtc(now); }

void ToggleAnimation::Awake() {
    if (!animator) animator = gameObject()->GetComponent<engine::Animator>();
    if (!graphic) graphic = gameObject()->GetComponent<engine::Graphic>();
    if (!shopPanelCanvasGroup)
        for (engine::Transform* t = transform().parent(); t; t = t->parent())
            if (auto* group = t->gameObject()->GetComponent<engine::PanelGroup>()) {
                shopPanelCanvasGroup = group;
                break;
            }
    if (!ravenCanvasGroup) {
        auto* own = gameObject()->GetComponent<engine::PanelGroup>();
        ravenCanvasGroup = own ? own : gameObject()->AddComponent<engine::PanelGroup>();
    }
    LoadNextAppearance();
    Hide();
}

void ToggleAnimation::LoadNextAppearance() {
    // Blank or unreadable text leaves this false, which TryShow treats as due at once.
    hasNextAppearance_ = false;
    const std::string text = NextAppearance.Get();
    if (IsBlank(text)) return;
    if (auto parsed = engine::DateTime::ParseRoundTrip(text)) {
        // A time without a zone is read as UTC; one with an offset is converted.
        nextAppearanceUtc_ = parsed->Kind() == engine::DateTimeKind::Local ? parsed->ToUniversalTime()
                                                                           : parsed->SpecifyKind(engine::DateTimeKind::Utc);
        hasNextAppearance_ = true;
    }
}

void ToggleAnimation::OnEnable() {
    wasPanelVisible_ = false;
    Hide();
}

bool ToggleAnimation::IsShopPanelVisible() const {
    if (!isActiveAndEnabled() || !gameObject()->activeInHierarchy()) return false;
    const engine::PanelGroup* shop = shopPanelCanvasGroup.get();
    // With no group above it, the object's own active state decides alone.
    if (!shop) return true;
    // A panel still fading, say at alpha 0.9, counts as closed.
    return shop->gameObject()->activeInHierarchy() && shop->alpha > 0.95f && shop->interactable && shop->blocksRaycasts;
}

void ToggleAnimation::Update() {
    if (IsShopPanelVisible()) {
        // While the bird is hidden this asks again every frame, so it can turn up in a shop that
        // is already open. Once shown, it is not checked again until the panel closes.
        if (!wasPanelVisible_ || !isVisible_) TryShow();
        wasPanelVisible_ = true;
        return;
    }
    if (isVisible_) Hide();
    wasPanelVisible_ = false;
}

void ToggleAnimation::TryShow() {
    engine::DateTime now;
    if (!TryGetNow(now) || (hasNextAppearance_ && now < nextAppearanceUtc_)) {
        if (isVisible_) Hide();
        return;
    }
    if (!isVisible_) Show();
}

void ToggleAnimation::Show() {
    isVisible_ = true;
    if (auto* group = ravenCanvasGroup.get()) {
        group->alpha = 1;
        group->interactable = true;
        group->blocksRaycasts = true;
    }
    if (auto* g = graphic.get()) g->raycastTarget = true;
    if (auto* anim = animator.get(); anim && !IsBlank(animationStateName)) {
        anim->SetEnabled(true);
        anim->speed = 1;
        anim->Play(animationStateName, 0);
        // Applies the first pose right away, so a returning bird does not show the pose it was
        // hidden in.
        anim->Evaluate(0);
    }
}

void ToggleAnimation::Hide() {
    isVisible_ = false;
    if (auto* group = ravenCanvasGroup.get()) {
        group->alpha = 0;
        group->interactable = false;
        group->blocksRaycasts = false;
    }
    if (auto* g = graphic.get()) g->raycastTarget = false;
}

void ToggleAnimation::OnPointerClick(engine::PointerEventData&) {
    // The panel is checked again here because a click may come before Update has noticed that it
    // closed.
    if (!isVisible_ || !IsShopPanelVisible()) return;
    CurrencyManager* book = CurrencyManager::Instance;
    if (!book) return;
    engine::DateTime now;
    // Without a currency book or trusted time nothing is paid or scheduled, and the bird stays for
    // another try.
    if (!TryGetNow(now)) return;
    book->AddSoulShards(std::max(0, soulShardReward));
    const float j = std::max(0.0f, randomJitterMinutes);
    const float jitter = engine::Random::Range(-j, j);
    // The jitter goes either way: a base of 60 with a jitter of 15 gives 45 to 75 minutes. A base
    // of 10 with a roll of -15 would give -5 and is raised to 1.
    nextAppearanceUtc_ = now + engine::TimeSpan::FromMinutes(std::max(1.0f, baseIntervalMinutes + jitter));
    hasNextAppearance_ = true;
    // Written in the round-trip form that LoadNextAppearance parses, so the wait carries over to
    // the next load.
    NextAppearance.Set(nextAppearanceUtc_.ToRoundTripString());
    MyGame::PPAdapter::Save();
    Hide();
}
