/*
 * Turns one essence drop into a short show and a single payment. Activate scatters fading tokens
 * over the main canvas and starts a routine that waits, raises a "+n" text, plays the sound, adds
 * the whole amount to EssenceText and gives the drop back. Template builds the drop with its two
 * visuals once and shares it, so settings changed on it reach later drops. World positions pass
 * through CanvasPointOf, because the visuals live on the canvas and outlast the drop that made
 * them.
 */
#include "economy/EssenceDropAggregator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PoolUtils.h"
#include "app/pools/PooledId.h"
#include "economy/EssenceText.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

namespace {

constexpr float kTokenSpread = 30.0f;   // canvas units around the drop
constexpr float kTokenSeconds = 1.0f;
constexpr float kTextRise = 30.0f;
constexpr float kTextSeconds = 1.0f;

// Takes a Ref because it runs when a tween ends, a second after the spawn, when the object may be
// gone; a dead one is skipped. Without a pool manager the despawn helper takes over.
void ReturnToPool(const engine::Ref<engine::GameObject>& object) {
    if (!object) return;
    if (PoolManager* pools = PoolManager::Instance) pools->ReturnToPool(object.get());
    else PoolUtils::DespawnOrDestroy(object.get());
}

}  // namespace

engine::GameObject* EssenceDropAggregator::Template() {
    static engine::Ref<engine::GameObject> drop;
    // Returning the same object matters beyond saving work: the scene's setup tunes addDelay on
    // it, and a fresh template would lose that value.
    if (drop) return drop.get();
    auto pooled = [](engine::GameObject* t, const char* tag, int prewarm) {
        auto* id = t->AddComponent<PooledId>();
        id->tag = tag;
        id->prewarm = prewarm;
        id->expandable = true;
    };
    auto* token = engine::GameObject::CreateTemplate("EssenceToken");
    pooled(token, "EssenceToken", MaxTokens);
    token->AddComponent<engine::RectTransform>()->sizeDelta = {34, 34};
    token->AddComponent<engine::PanelGroup>()->blocksRaycasts = false;
    auto* look = token->AddComponent<engine::Image>();
    look->spriteName = "essence_token";
    look->raycastTarget = false;

    auto* text = engine::GameObject::CreateTemplate("EssenceText");
    pooled(text, "EssenceFloatingText", 1);
    text->AddComponent<engine::RectTransform>()->sizeDelta = {240, 70};
    auto* label = text->AddComponent<engine::Label>();
    label->fontSize = 52;
    label->bold = true;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->wordWrap = false;
    label->raycastTarget = false;
    label->color = engine::Color{0.55f, 0.95f, 0.75f, 1};

    auto* t = engine::GameObject::CreateTemplate("EssenceDrop");
    pooled(t, "EssenceDrop", 1);
    auto* aggregator = t->AddComponent<EssenceDropAggregator>();
    aggregator->essenceVisualPrefab = token;
    aggregator->floatingTextPrefab = text;
    drop = t;
    return t;
}

void EssenceDropAggregator::Awake() {
    // References set beforehand are kept; only empty ones are looked up.
    if (!mainCanvas) mainCanvas = engine::GameObject::FindWithTag("MainCanvas");
    if (!essenceText) essenceText = EssenceText::Instance;
}

void EssenceDropAggregator::Activate() {
    // A second call does nothing, so touching a drop twice can't start a second payment.
    if (activated_) return;
    activated_ = true;
    SpawnVisualEssences();
    StartRoutine(AddEssencesAfterDelay(addDelay));
}

// The drop's place on the main canvas (an overlay canvas: screen pixels).
static bool CanvasPointOf(engine::Vector3 world, engine::GameObject* canvas, engine::Vector2& local) {
    auto* rect = canvas ? canvas->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return false;
    engine::Vector3 screen = world;
    // Without a main camera the world position itself is used as the screen point.
    if (engine::Camera* camera = engine::Camera::main()) screen = camera->WorldToScreenPoint(world);
    return rect->ScreenPointToLocalPoint({screen.x, screen.y}, local);
}

void EssenceDropAggregator::SpawnVisualEssences() {
    if (!essenceVisualPrefab || !mainCanvas || totalEssences < 1) return;
    engine::Vector2 centre;
    if (!CanvasPointOf(transform().position(), mainCanvas.get(), centre)) return;
    // Only the visuals are capped: a drop worth more than MaxTokens shows MaxTokens tokens but
    // still pays totalEssences.
    const int tokens = std::min(totalEssences, MaxTokens);
    for (int i = 0; i < tokens; ++i) {
        engine::GameObject* token = PoolUtils::SpawnUI(essenceVisualPrefab.get(), &mainCanvas->transform(), false);
        if (!token) continue;
        float angle = engine::Random::Range(0.0f, 6.2831853f);
        // The square root spreads the tokens evenly over the disc instead of crowding its centre:
        // a roll of 0.25 gives 30 * 0.5 = 15, so a quarter of them fall within half the radius,
        // which is a quarter of the area.
        float radius = kTokenSpread * std::sqrt(engine::Random::Range(0.0f, 1.0f));
        if (auto* rect = token->GetComponent<engine::RectTransform>())
            rect->anchoredPosition = centre + engine::Vector2{std::cos(angle) * radius, std::sin(angle) * radius};
        engine::Ref<engine::GameObject> done(token);
        if (auto* group = token->GetComponent<engine::PanelGroup>()) {
            // A token that comes back from the pool was faded to 0 on its last use and would stay
            // invisible.
            group->alpha = 1;
            engine::Tweens::Fade(*group, 0.0f, kTokenSeconds).OnComplete([done] { ReturnToPool(done); });
        } else {
            PoolUtils::DespawnOrDestroy(token, kTokenSeconds);
        }
    }
}

void EssenceDropAggregator::SpawnFloatingText() {
    if (!floatingTextPrefab || !mainCanvas) return;
    engine::GameObject* text = PoolUtils::SpawnUI(floatingTextPrefab.get(), &mainCanvas->transform(), false);
    if (!text) return;
    engine::Ref<engine::GameObject> done(text);
    auto* rect = text->GetComponent<engine::RectTransform>();
    if (!rect) {
        ReturnToPool(done);
        return;
    }
    engine::Vector2 at;
    // Has to come before the tween, whose target is this position plus kTextRise; if the point
    // can't be found, the text rises from where it already was.
    if (CanvasPointOf(transform().position(), mainCanvas.get(), at)) rect->anchoredPosition = at;
    if (auto* label = text->GetComponent<engine::Label>()) label->SetText("+" + std::to_string(totalEssences));
    engine::Tweens::AnchorPosY(*rect, rect->anchoredPosition.y + kTextRise, kTextSeconds)
        .SetEase(engine::Ease::OutCubic)
        .OnComplete([done] { ReturnToPool(done); });
}

engine::Routine EssenceDropAggregator::AddEssencesAfterDelay(float delay) {
    co_await engine::WaitForSeconds(delay);
    SpawnFloatingText();
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayCurrencyManager();
    if (essenceText) essenceText->IncreaseValue(totalEssences);
    // Last, since the text above still reads this object's position and the payment its total.
    PoolUtils::DespawnOrDestroy(gameObject());
}
