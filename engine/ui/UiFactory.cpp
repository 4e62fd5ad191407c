/*
 * Assembles UI widgets as small trees of GameObjects and returns the component a caller goes on to
 * configure. Nearly all builders start from NewWidget, which settles the layer and adds the
 * RectTransform; the world canvas makes its own object instead. Composite widgets then create
 * child images and labels, place them by anchors relative to the parent box, and hand them to the
 * controlling component. Nothing is kept between calls, so the results live only in the scene
 * hierarchy.
 */
#include "engine/ui/UiFactory.h"

#include "engine/ui/LayoutGroup.h"

#include "engine/ui/ContentSizeFitter.h"

#include "engine/physics/LayerMask.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectMask.h"

namespace engine {
namespace {

// A child takes its parent's layer, so a widget built under a world object stays on that object's
// layer. Without a parent it goes on the "UI" layer, or on layer 0 when the lookup gives a
// negative index.
GameObject* NewWidget(const std::string& name, Transform* parent) {
    auto* g = GameObject::Create(name, parent);
    int ui = LayerMask::NameToLayer("UI");
    g->SetLayer(parent ? parent->gameObject()->layer() : (ui >= 0 ? ui : 0));
    g->AddComponent<RectTransform>();
    return g;
}

}  // namespace

Canvas* UiFactory::CreateCanvas(const std::string& name, int sortingOrder, Vector2 reference, float match) {
    auto* g = NewWidget(name, nullptr);
    auto* c = g->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    // Both sides must be positive: {720, 0} adds no scaler, just as {0, 0} does.
    if (reference.x > 0 && reference.y > 0) {
        auto* s = g->AddComponent<CanvasScaler>();
        s->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        s->referenceResolution = reference;
        s->matchWidthOrHeight = match;
    }
    return c;
}

// Skips NewWidget, so the parent's layer is not copied here. Size stays in canvas units and the
// scale converts it: 800 units at 0.01 span 8 world units, before any scale of the parents.
Canvas* UiFactory::CreateWorldCanvas(const std::string& name, Transform* parent, Vector2 size, float unitScale) {
    auto* g = GameObject::Create(name, parent);
    auto* rt = g->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    g->transform().SetLocalScale({unitScale, unitScale, 1});
    auto* c = g->AddComponent<Canvas>();
    c->renderMode = RenderMode::WorldSpace;
    return c;
}

RectTransform* UiFactory::CreateNode(const std::string& name, Transform* parent) {
    return RectTransform::Of(NewWidget(name, parent));
}

void UiFactory::PinToEdge(RectTransform* rect, Vector2 anchor) {
    Vector2 reference{};
    // With no parent or no CanvasScaler above, the reference stays zero: the anchor still changes
    // but the offset is not compensated, so the widget shifts.
    if (Transform* parent = rect->transform().parent())
        if (auto* scaler = parent->gameObject()->GetComponentInParent<CanvasScaler>()) reference = scaler->referenceResolution;
    const Vector2 from = rect->anchorMin;  // a point anchor: min and max agree
    rect->anchorMin = rect->anchorMax = anchor;
    // Adds back the distance the anchor moved, measured on the reference screen. At 720 x 1280,
    // going from anchor (0.5, 0.5) to (1, 1) turns an offset of (300, 500) into (-60, -140), which
    // is the same spot.
    rect->anchoredPosition += Vector2{(from.x - anchor.x) * reference.x, (from.y - anchor.y) * reference.y};
}

RectTransform* UiFactory::CreateEdgePin(const std::string& name, Transform* parent, Vector2 anchor) {
    RectTransform* pin = CreateNode(name, parent);
    // With zero size, any anchor of a child falls on the same point, so child offsets count from
    // the pin alone.
    pin->sizeDelta = {};
    PinToEdge(pin, anchor);
    return pin;
}

Image* UiFactory::CreateImage(const std::string& name, Transform* parent, Color color) {
    auto* img = NewWidget(name, parent)->AddComponent<Image>();
    img->color = color;
    return img;
}

Label* UiFactory::CreateLabel(const std::string& name, Transform* parent, const std::string& text, float fontSize) {
    auto* label = NewWidget(name, parent)->AddComponent<Label>();
    label->SetText(text);
    label->fontSize = fontSize;
    return label;
}

Button* UiFactory::CreateButton(const std::string& name, Transform* parent, const std::string& text) {
    auto* g = NewWidget(name, parent);
    RectTransform::Of(g)->sizeDelta = {320, 96};
    g->AddComponent<Image>();
    auto* b = g->AddComponent<Button>();
    auto* label = CreateLabel("Label", &g->transform(), text, 36);
    label->rectTransform()->StretchToParent();
    label->alignment = TextAnchor::MiddleCenter;
    label->color = Color::Black();
    return b;
}

Dropdown* UiFactory::CreateDropdown(const std::string& name, Transform* parent) {
    auto* g = NewWidget(name, parent);
    RectTransform::Of(g)->sizeDelta = {320, 64};
    auto* back = g->AddComponent<Image>();
    auto* d = g->AddComponent<Dropdown>();
    d->SetTargetGraphic(back);
    auto* caption = CreateLabel("Label", &g->transform(), "", 30);
    // The right inset leaves room for the arrow: at width 320 the caption spans 14 to 276, and the
    // arrow fills 276 to 316.
    caption->rectTransform()->StretchToParent({14, 0}, {-44, 0});
    caption->alignment = TextAnchor::MiddleLeft;
    caption->color = Color::Black();
    // The caption and arrow are passed over by pointer tests, so a press on them lands on the
    // image behind.
    caption->raycastTarget = false;
    auto* arrow = CreateLabel("Arrow", &g->transform(), "v", 30);
    auto* ar = arrow->rectTransform();
    ar->anchorMin = {1, 0};
    ar->anchorMax = {1, 1};
    ar->pivot = {1, 0.5f};
    ar->sizeDelta = {40, 0};
    ar->anchoredPosition = {-4, 0};
    arrow->alignment = TextAnchor::MiddleCenter;
    arrow->color = Color::Black();
    arrow->raycastTarget = false;
    auto* list = CreateImage("Template", &g->transform(), Color{0.12f, 0.12f, 0.16f, 0.98f});
    auto* lr = list->rectTransform();
    // Anchored to the bottom edge with its pivot at the top, the list hangs 4 units below the
    // dropdown, matches its width and grows downward.
    lr->anchorMin = {0, 0};
    lr->anchorMax = {1, 0};
    lr->pivot = {0.5f, 1};
    lr->sizeDelta = {0, 0};
    lr->anchoredPosition = {0, -4};
    auto* column = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    column->padding = {4, 4, 4, 4};
    column->spacing = 2;
    column->childForceExpandHeight = false;
    // Height comes from the rows: three rows of 40 give 120, plus two gaps of 2 and 8 of padding,
    // 132 in all.
    list->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* layer = list->gameObject()->AddComponent<Canvas>();
    // A nested canvas sorts by its own order only with this set; otherwise the 30000 would not
    // lift the list over its neighbours.
    layer->overrideSorting = true;
    layer->sortingOrder = 30000;
    // Layout skips inactive children, so the closed list costs no layout work.
    list->gameObject()->SetActive(false);
    d->captionText = caption;
    d->listRoot = lr;
    return d;
}

Toggle* UiFactory::CreateToggle(const std::string& name, Transform* parent, bool isOn) {
    auto* g = NewWidget(name, parent);
    RectTransform::Of(g)->sizeDelta = {64, 64};
    auto* bg = CreateImage("Background", &g->transform());
    bg->rectTransform()->StretchToParent();
    auto* check = CreateImage("Checkmark", &bg->transform(), Color::Black());
    // Inset by 8 on each side, the mark is 48 square inside the 64 box.
    check->rectTransform()->StretchToParent({8, 8}, {-8, -8});
    auto* t = g->AddComponent<Toggle>();
    t->SetTargetGraphic(bg);
    // Sets the starting state without raising a change event.
    t->SetIsOnWithoutNotify(isOn);
    t->SetGraphic(check);
    return t;
}

Slider* UiFactory::CreateSlider(const std::string& name, Transform* parent) {
    auto* g = NewWidget(name, parent);
    RectTransform::Of(g)->sizeDelta = {400, 40};
    auto* bg = CreateImage("Background", &g->transform(), Color::Gray());
    bg->rectTransform()->StretchToParent();
    // The fill's anchors are fractions of this area, so insetting the area insets the fill at
    // every value.
    auto* area = CreateNode("Fill Area", &g->transform());
    area->StretchToParent();
    auto* fill = CreateImage("Fill", &area->transform());
    fill->rectTransform()->StretchToParent();
    auto* s = g->AddComponent<Slider>();
    s->SetTargetGraphic(bg);
    s->SetFillRect(fill->rectTransform());
    return s;
}

InputField* UiFactory::CreateInputField(const std::string& name, Transform* parent, const std::string& placeholder) {
    auto* g = NewWidget(name, parent);
    RectTransform::Of(g)->sizeDelta = {400, 80};
    g->AddComponent<Image>();
    auto* text = CreateLabel("Text", &g->transform(), "", 36);
    text->rectTransform()->StretchToParent({16, 0}, {-16, 0});
    text->alignment = TextAnchor::MiddleLeft;
    text->wordWrap = false;
    text->color = Color::Black();
    auto* hint = CreateLabel("Placeholder", &g->transform(), placeholder, 36);
    // Same insets, size and alignment as the text label, so typed text begins exactly where the
    // hint did.
    hint->rectTransform()->StretchToParent({16, 0}, {-16, 0});
    hint->alignment = TextAnchor::MiddleLeft;
    hint->wordWrap = false;
    hint->color = Color{0.5f, 0.5f, 0.5f, 1};
    auto* field = g->AddComponent<InputField>();
    field->SetTextLabel(text);
    field->SetPlaceholder(hint);
    return field;
}

ScrollView* UiFactory::CreateScrollView(const std::string& name, Transform* parent) {
    auto* g = NewWidget(name, parent);
    RectTransform::Of(g)->sizeDelta = {400, 600};
    // A clear image draws nothing visible yet still takes the pointer, so the gaps between items
    // can be dragged too.
    auto* viewport = CreateImage("Viewport", &g->transform(), Color::Clear());
    viewport->rectTransform()->StretchToParent();
    viewport->gameObject()->AddComponent<RectMask>();
    auto* content = CreateNode("Content", &viewport->transform());
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    // With the pivot on the top edge, a taller content extends downward and its first row stays
    // put. The starting height of 600 equals the default viewport, so there is no overflow until
    // the content grows.
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 600};
    auto* sv = g->AddComponent<ScrollView>();
    sv->SetViewport(viewport->rectTransform());
    sv->SetContent(content);
    return sv;
}

}  // namespace engine
