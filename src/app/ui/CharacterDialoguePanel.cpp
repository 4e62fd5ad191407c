/*
 * Builds a full-screen overlay in code and runs one open-and-close cycle at a time. Show stores
 * the callback, activates the object and starts the opening fade; a press on the dimmer or the box
 * starts the closing fade, whose end deactivates the object and calls back. isOpen_ spans the
 * whole cycle, both fades included, while canDismiss_ is set only between the fades. Show and
 * HandleDismissPressed both go through BeginTransition, which stops a running Transition before it
 * starts the next.
 */
#include "app/ui/CharacterDialoguePanel.h"

#include <algorithm>
#include <cctype>

#include "app/data/TextTrim.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/render/Resources.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace {

// The cached portrait is a static that outlives the panel; clearing it in this startup phase makes
// the next GetArcherPortrait load the sprite and register its name again.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "CharacterDialoguePanel.Reset",
                              [] { CharacterDialoguePanel::ResetStatics(); });

using MyGame::text::IsBlank;

engine::Image* Box(const char* name, engine::Transform* parent, engine::Color color) {
    auto* image = engine::UiFactory::CreateImage(name, parent, color);
    return image;
}

void AddOutline(engine::GameObject* g, engine::Color color, engine::Vector2 distance) {
    auto* outline = g->AddComponent<engine::Outline>();
    outline->effectColor = color;
    outline->effectDistance = distance;
}

engine::Button* PlainButton(engine::GameObject* g, engine::Graphic* target) {
    auto* button = g->AddComponent<engine::Button>();
    button->transition = engine::SelectableTransition::None;
    button->SetTargetGraphic(target);
    return button;
}

}  // namespace

void CharacterDialoguePanel::ResetStatics() { cachedArcherPortrait.reset(); }

bool CharacterDialoguePanel::IsOpen() { return Instance && Instance->IsAlive() && Instance->isOpen_; }

CharacterDialoguePanel* CharacterDialoguePanel::EnsureInstance() {
    if (!Instance || !Instance->IsAlive()) {
        Instance = nullptr;
        auto* g = engine::GameObject::Create(std::string(RuntimeObjectName));
        g->AddComponent<engine::RectTransform>();
        g->AddComponent<CharacterDialoguePanel>();  // builds its interface as it wakes
    }
    // Read back after the creation above: the new object's Awake claims the singleton slot, and a
    // null here makes ShowArcherLine answer false. canvasGroup is the mark of a built interface,
    // so a panel that has one is not built twice.
    CharacterDialoguePanel* panel = Instance;
    if (panel && !panel->canvasGroup) panel->BuildInterface();
    return panel;
}

bool CharacterDialoguePanel::ShowArcherLine(std::string line, Callback dismissedCallback) {
    CharacterDialoguePanel* panel = EnsureInstance();
    if (!panel) return false;
    return panel->Show(std::move(line), GetArcherPortrait(), std::move(dismissedCallback));
}

engine::Rect CharacterDialoguePanel::PortraitSourceRect(engine::Rect source) {
    const float w = source.width, h = source.height;
    // A zero height gives ratio 0, which matches neither shape below, so the source comes back
    // whole.
    const float ratio = h > 0 ? w / h : 0;
    if (w >= 900 && h >= 600 && ratio > 1.35f && ratio < 1.75f) {
        // For a 1536 x 1024 painting the ratio is 1.5 and both limits give a side of 675.84; the
        // square starts 445.44 across and 276.48 up from the source's corner. Start and side add
        // up to at most 0.73 of the width and 0.93 of the height, so the clamps below matter only
        // if these fractions change.
        const float side = std::min(0.66f * h, 0.44f * w);
        float x = source.x + 0.29f * w, y = source.y + 0.27f * h;
        x = std::clamp(x, source.x, source.x + w - side);
        y = std::clamp(y, source.y, source.y + h - side);
        return {x, y, side, side};
    }
    if (w >= 900 && h >= 900 && ratio > 0.95f && ratio < 1.1f) {
        // y counts upward, so the top row starts at the height minus one cell: a 1024 x 1024 sheet
        // yields the 256 x 256 cell at 0, 768.
        const float cw = w / 4, ch = h / 4;
        return {source.x, source.y + std::max(0.0f, h - ch), cw, ch};
    }
    return source;
}

std::shared_ptr<engine::Sprite> CharacterDialoguePanel::GetArcherPortrait() {
    if (cachedArcherPortrait) return cachedArcherPortrait;
    std::shared_ptr<engine::Sprite> loaded = engine::Resources::LoadSprite(ArcherPortraitResourcePath);
    if (!loaded || !loaded->texture()) return nullptr;
    const engine::Rect source = loaded->rect();
    const engine::Rect crop = PortraitSourceRect(source);
    std::shared_ptr<engine::Sprite> portrait = loaded;
    // A source that needs no crop keeps the loaded sprite itself; an exact comparison is enough
    // because PortraitSourceRect returns such a rectangle unchanged.
    if (crop.x != source.x || crop.y != source.y || crop.width != source.width || crop.height != source.height)
        portrait = engine::Sprite::Create(loaded->texture(), crop, {0.5f, 0.5f}, 100.0f, std::string(PortraitSpriteName));
    // Images draw sprites by name: the portrait slot shows whatever is registered under its name.
    engine::SpriteRegistry::Register(std::string(PortraitSpriteName), portrait);
    cachedArcherPortrait = portrait;
    return portrait;
}

void CharacterDialoguePanel::Awake() {
    // An object that fails to claim the slot builds nothing, so it adds no second overlay.
    if (!ClaimInstance()) return;
    if (!canvasGroup) BuildInterface();
}

void CharacterDialoguePanel::OnDestroy() { ReleaseInstance(); }

// Adds new children and click handlers on each call, so callers test canvasGroup first; only the
// components on the root are reused.
void CharacterDialoguePanel::BuildInterface() {
    using engine::Color;
    engine::GameObject* root = gameObject();
    auto* rootRect = root->GetComponent<engine::RectTransform>();
    if (!rootRect) rootRect = root->AddComponent<engine::RectTransform>();
    rootRect->StretchToParent();
    auto* canvas = root->GetComponent<engine::Canvas>();
    if (!canvas) canvas = root->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    canvas->overrideSorting = true;
    canvas->sortingOrder = 32700;
    auto* scaler = root->GetComponent<engine::CanvasScaler>();
    if (!scaler) scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    scaler->screenMatchMode = engine::ScreenMatchMode::Expand;
    auto* group = root->GetComponent<engine::PanelGroup>();
    if (!group) group = root->AddComponent<engine::PanelGroup>();
    canvasGroup = group;

    auto* dimmer = Box("Dimmer", &root->transform(), Color{0, 0, 0, 0.52f});
    dimmer->rectTransform()->StretchToParent();
    dismissButton = PlainButton(dimmer->gameObject(), dimmer);
    clicks_ += dismissButton->onClick.Subscribe([this] { HandleDismissPressed(); });

    auto* border = Box("PanelBorder", &root->transform(), Color{0.61f, 0.51f, 0.24f, 0.98f});
    auto* borderRect = border->rectTransform();
    borderRect->sizeDelta = {800, 220};
    // Above the field's middle band, where the eternal run's Return Home button sits.
    borderRect->anchoredPosition = {0, 330};
    panelRect = borderRect;
    // The border lies over the dimmer and would catch the tap there, so it gets the same handler.
    // The body, frame, portrait and labels turn raycastTarget off to let taps inside the box reach
    // it.
    clicks_ += PlainButton(border->gameObject(), border)->onClick.Subscribe([this] { HandleDismissPressed(); });
    AddOutline(border->gameObject(), Color{0.04f, 0.12f, 0.1f, 0.95f}, {4, -4});

    auto* body = Box("PanelBody", &border->transform(), Color{0.035f, 0.085f, 0.075f, 0.97f});
    body->rectTransform()->StretchToParent({5, 5}, {-5, -5});
    body->raycastTarget = false;

    auto* frame = Box("PortraitFrame", &body->transform(), Color{0.09f, 0.16f, 0.12f, 1});
    auto* frameRect = frame->rectTransform();
    frameRect->anchorMin = frameRect->anchorMax = {0, 0.5f};
    frameRect->sizeDelta = {172, 172};
    frameRect->anchoredPosition = {110, 0};
    frame->raycastTarget = false;
    AddOutline(frame->gameObject(), Color{0.72f, 0.58f, 0.25f, 1}, {3, -3});

    auto* mask = engine::UiFactory::CreateNode("PortraitMask", &frame->transform());
    // The opening is 156 x 156, the frame's 172 less 8 on each side. The portrait is 224 units
    // wide, so the mask cuts its edges off.
    mask->StretchToParent({8, 8}, {-8, -8});
    mask->gameObject()->AddComponent<engine::RectMask>();

    auto* portrait = Box("Portrait", &mask->transform(), Color::White());
    auto* portraitRect = portrait->rectTransform();
    portraitRect->sizeDelta = {224, 224};
    portraitRect->anchoredPosition = {9, 3};
    portrait->transform().SetLocalScale({1.0054873f, 1.0054873f, 1.0054873f});
    portrait->preserveAspect = true;
    portrait->raycastTarget = false;
    portraitImage = portrait;

    auto* text = engine::UiFactory::CreateLabel("DialogueText", &body->transform(), "", 34);
    text->rectTransform()->StretchToParent({226, 34}, {-48, -30});
    text->color = Color{0.94f, 0.98f, 0.9f, 1};
    text->bold = true;
    text->autoSize = true;
    text->fontSizeMin = 22;
    text->fontSizeMax = 35;
    text->alignment = engine::TextAnchor::MiddleLeft;
    text->wordWrap = true;
    text->richText = true;
    text->raycastTarget = false;
    dialogueText = text;

    auto* glyph = engine::UiFactory::CreateLabel("ContinueGlyph", &body->transform(), ">", 34);
    auto* glyphRect = glyph->rectTransform();
    glyphRect->anchorMin = glyphRect->anchorMax = glyphRect->pivot = {1, 0};
    glyphRect->sizeDelta = {44, 40};
    glyphRect->anchoredPosition = {-22, 14};
    glyph->color = Color{0.78f, 0.64f, 0.28f, 0.95f};
    glyph->bold = true;
    glyph->alignment = engine::TextAnchor::MiddleCenter;
    glyph->raycastTarget = false;
    continueGlyph = glyph;

    root->SetActive(false);
}

bool CharacterDialoguePanel::Show(std::string line, std::shared_ptr<engine::Sprite> portrait,
                                  Callback dismissedCallback) {
    if (isOpen_) return true;  // the line and its callback are dropped
    onDismissed_ = std::move(dismissedCallback);
    isOpen_ = true;
    canDismiss_ = false;
    if (auto* text = dialogueText.get()) text->SetText(IsBlank(line) ? std::string() : std::move(line));
    if (auto* image = portraitImage.get()) {
        image->spriteName = portrait ? std::string(PortraitSpriteName) : std::string();
        // The slot draws by name and Show accepts any sprite, so the name has to point at this
        // one. Without a portrait the image is disabled instead.
        if (portrait) engine::SpriteRegistry::Register(std::string(PortraitSpriteName), portrait);
        image->preserveAspect = true;
        image->SetEnabled(portrait != nullptr);
    }
    // Must come before BeginTransition: the routine belongs to this object and ends when the
    // object is deactivated.
    gameObject()->SetActive(true);
    // Transition waits a frame before it applies its first values, so the starting look is set
    // here; otherwise the panel could appear for a frame as it was last left.
    if (auto* group = canvasGroup.get()) {
        group->alpha = 0;
        group->interactable = false;
        group->blocksRaycasts = true;  // the game behind cannot be tapped
    }
    if (auto* box = panelRect.get()) box->transform().SetLocalScale({HiddenScale, HiddenScale, HiddenScale});
    BeginTransition(true);
    return true;
}

void CharacterDialoguePanel::HandleDismissPressed() {
    // The first accepted tap clears canDismiss_, so further taps during the closing fade neither
    // restart it nor lead to a second callback.
    if (!isOpen_ || !canDismiss_) return;
    canDismiss_ = false;
    BeginTransition(false);
}

void CharacterDialoguePanel::BeginTransition(bool showing) {
    // Two fades running together would both write the alpha and the scale.
    if (transitionRoutine_) StopRoutine(transitionRoutine_);
    transitionRoutine_ = StartRoutine(Transition(showing));
}

engine::Routine CharacterDialoguePanel::Transition(bool showing) {
    const float fromAlpha = showing ? 0.0f : 1.0f, toAlpha = showing ? 1.0f : 0.0f;
    const float fromScale = showing ? HiddenScale : VisibleScale, toScale = showing ? VisibleScale : HiddenScale;
    if (!showing)
        if (auto* group = canvasGroup.get()) group->interactable = false;
    auto apply = [this](float alpha, float scale) {
        if (auto* group = canvasGroup.get()) group->alpha = alpha;
        if (auto* box = panelRect.get()) box->transform().SetLocalScale({scale, scale, scale});
    };
    float elapsed = 0;
    while (elapsed < FadeDuration) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::unscaledDeltaTime();
        const float t = std::clamp(elapsed / FadeDuration, 0.0f, 1.0f);
        // Smoothstep eases both ends: 0.035 seconds into the 0.14, t is 0.25 and e is 0.15625, so
        // an opening panel has alpha 0.156 and scale 0.966. A frame longer than the fade clamps t
        // to 1 and lands on the end values.
        const float e = t * t * (3 - 2 * t);
        apply(fromAlpha + (toAlpha - fromAlpha) * e, fromScale + (toScale - fromScale) * e);
    }
    apply(toAlpha, toScale);
    if (showing) {
        canDismiss_ = true;
        if (auto* group = canvasGroup.get()) group->interactable = true;
        co_return;
    }
    // The state is cleared and the callback moved out before the call: Show would drop a line
    // asked for by the callback while isOpen_ is set, and it writes onDismissed_ itself.
    isOpen_ = false;
    Callback callback = std::move(onDismissed_);
    onDismissed_ = nullptr;
    gameObject()->SetActive(false);  // ends this routine after it returns
    if (callback) callback();
}
