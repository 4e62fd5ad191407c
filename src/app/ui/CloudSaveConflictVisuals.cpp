/*
 * Paints four small pictures in code and builds the widgets for choosing between a device save and
 * a cloud save: cards, an arrow, a spinner and the wording. Each picture passes through Get, which
 * makes its sprite once and keeps it registered, since the images refer to sprites by name.
 * CreateCard hands out a struct of widget references that ConfigureCard fills and
 * SetOverwriteOverlay switches, so the caller has to keep it. Arrow and spinner start inactive and
 * wait for the caller to activate them.
 */
#include "app/ui/CloudSaveConflictVisuals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "app/data/TextTrim.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/Texture.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/OutsideText.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::Color;
using engine::Texture;
using engine::Vector2;
using MyGame::text::IsBlank;

// --- pixels ----------------------------------------------------------------------------

// 8-bit (r, g, b, a), r in the lowest byte.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return r | g << 8 | b << 16 | a << 24; }

// Writes replace the pixel, alpha included, without blending, so in the painters below a later
// shape covers an earlier one. Pixels outside the texture are skipped, which lets shapes overhang
// its edge. Each pixel takes four bytes: (1, 2) in a 96-wide texture starts at byte (2 * 96 + 1) *
// 4 = 772.
void SetPixelSafe(Texture& tex, int x, int y, uint32_t rgba) {
    if (x < 0 || y < 0 || x >= tex.width() || y >= tex.height()) return;
    uint8_t* p = &tex.data()[(static_cast<size_t>(y) * tex.width() + x) * 4];
    p[0] = rgba & 0xFF;
    p[1] = rgba >> 8 & 0xFF;
    p[2] = rgba >> 16 & 0xFF;
    p[3] = rgba >> 24 & 0xFF;
}

void FillRect(Texture& tex, int x, int y, int width, int height, uint32_t c) {
    for (int py = y; py < y + height; ++py)
        for (int px = x; px < x + width; ++px) SetPixelSafe(tex, px, py, c);
}

// Each pixel is measured against the nearest point of the rectangle shrunk by r, and painted if it
// is within r. For the body in PaintDevice the shrunk x range is 28 to 67 and y starts at 24, so
// corner pixel (18, 14) has squared distance 200, over 100, and is left out, while (18, 40) has
// exactly 100 and is painted.
void FillRoundedRect(Texture& tex, int x, int y, int width, int height, int r, uint32_t c) {
    for (int py = y; py < y + height; ++py) {
        for (int px = x; px < x + width; ++px) {
            // The lower bound wins when a thin rectangle makes the bounds cross.
            int cx = std::max(x + r, std::min(px, x + width - 1 - r));
            int cy = std::max(y + r, std::min(py, y + height - 1 - r));
            int dx = px - cx, dy = py - cy;
            if (dx * dx + dy * dy <= r * r) SetPixelSafe(tex, px, py, c);
        }
    }
}

void FillCircle(Texture& tex, int cx, int cy, int r, uint32_t c) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy <= r * r) SetPixelSafe(tex, cx + dx, cy + dy, c);
}

// Scans the bounding box of the corners and tests pixel centres, hence the added 0.5. The corners
// may come in either winding, because PointInTriangle accepts both. With a tip at x 82 the box
// includes column 82, but its centre, 82.5, lies outside the triangle.
void FillTriangleRight(Texture& tex, int leftX, int topY, int tipX, int centerY, int leftX2, int bottomY, uint32_t c) {
    Vector2 a{static_cast<float>(leftX), static_cast<float>(topY)};
    Vector2 b{static_cast<float>(tipX), static_cast<float>(centerY)};
    Vector2 d{static_cast<float>(leftX2), static_cast<float>(bottomY)};
    int minX = std::min({leftX, tipX, leftX2}), maxX = std::max({leftX, tipX, leftX2});
    int minY = std::min({topY, centerY, bottomY}), maxY = std::max({topY, centerY, bottomY});
    for (int py = minY; py <= maxY; ++py)
        for (int px = minX; px <= maxX; ++px)
            if (CloudSaveConflictVisuals::PointInTriangle({px + 0.5f, py + 0.5f}, a, b, d)) SetPixelSafe(tex, px, py, c);
}

// Order matters: the body, then each dark panel, then its light inset. The 26 x 14 inset leaves a
// 5-pixel dark rim inside its 36 x 24 panel.
void PaintDevice(Texture& tex) {
    constexpr uint32_t body = Rgba(226, 193, 102), dark = Rgba(54, 43, 28), light = Rgba(255, 236, 172);
    FillRoundedRect(tex, 18, 14, 60, 68, 10, body);
    FillRect(tex, 28, 62, 30, 13, dark);
    FillRect(tex, 30, 64, 20, 9, light);
    FillRect(tex, 30, 24, 36, 24, dark);
    FillRect(tex, 35, 29, 26, 14, light);
    FillRect(tex, 62, 62, 8, 13, dark);
}

void PaintCloud(Texture& tex) {
    constexpr uint32_t sky = Rgba(150, 205, 232);
    FillCircle(tex, 31, 50, 19, sky);
    FillCircle(tex, 48, 58, 24, sky);
    FillCircle(tex, 66, 49, 17, sky);
    FillRoundedRect(tex, 22, 29, 54, 26, 12, sky);
    FillRect(tex, 31, 31, 36, 7, Rgba(83, 128, 152));
}

// The outline goes down first and the smaller fill over it, leaving 3 pixels of outline above and
// below the shaft (39 to 56 against 42 to 53). The filled shaft runs to x 61, past the base of the
// filled head at 55, so no dark seam is left between them.
void PaintArrow(Texture& tex) {
    constexpr uint32_t outline = Rgba(74, 49, 15), fill = Rgba(255, 193, 52);
    FillRect(tex, 16, 39, 46, 18, outline);
    FillTriangleRight(tex, 53, 23, 82, 48, 53, 73, outline);
    FillRect(tex, 19, 42, 43, 12, fill);
    FillTriangleRight(tex, 55, 29, 76, 48, 55, 67, fill);
}

// A ring arc whose alpha falls from its head at 0 degrees to its tail at 305; the gap
// up to 360 is where a clockwise turn is heading.
void PaintSpinner(Texture& tex) {
    for (int y = 0; y < tex.height(); ++y) {
        for (int x = 0; x < tex.width(); ++x) {
            // 47.5 is the midpoint of pixels 0 to 95, so the ring is centred only in a 96-pixel
            // picture; a different PictureSize needs new numbers here and in the other painters.
            double dx = x - 47.5, dy = y - 47.5;
            double d = std::sqrt(dx * dx + dy * dy);
            if (d < 24 || d > 39) continue;
            double theta = std::atan2(dy, dx) * 180.0 / 3.14159265358979323846;
            // atan2 gives -180 to 180; the shift turns -90 into 270, so the angle runs on from 0
            // to 360.
            if (theta < 0) theta += 360;
            if (theta > 305) continue;
            // Alpha falls linearly with the angle: 255 at 0 degrees, 171 at 152.5 and 87 at 305.
            double t = std::clamp(theta / 305.0, 0.0, 1.0);
            // Default rounding mode: halves go to even.
            auto alpha = static_cast<uint32_t>(std::nearbyint(255.0 * (1.0 - 0.66 * t)));
            SetPixelSafe(tex, x, y, Rgba(255, 205, 78, alpha));
        }
    }
}

struct Picture {
    const char* name;
    void (*paint)(Texture&);
    std::shared_ptr<engine::Sprite> sprite;
};

Picture devicePicture{CloudSaveConflictVisuals::DeviceSpriteName, PaintDevice, nullptr};
Picture cloudPicture{CloudSaveConflictVisuals::CloudSpriteName, PaintCloud, nullptr};
Picture arrowPicture{CloudSaveConflictVisuals::OverwriteArrowSpriteName, PaintArrow, nullptr};
Picture spinnerPicture{CloudSaveConflictVisuals::BusySpinnerSpriteName, PaintSpinner, nullptr};

// Drawn once per process; put back into the registry when an engine reset emptied it.
const std::shared_ptr<engine::Sprite>& Get(Picture& picture) {
    if (!picture.sprite) {
        constexpr int n = CloudSaveConflictVisuals::PictureSize;
        auto tex = Texture::CreateDeferred(n, n, picture.paint);
        tex->name = picture.name;
        tex->filterMode = engine::FilterMode::Bilinear;
        picture.sprite = engine::Sprite::Create(tex, {0.5f, 0.5f}, 100.0f, picture.name);
    }
    // Compared by identity, so a different sprite found under the name is replaced too, not just a
    // missing one.
    if (engine::SpriteRegistry::Get(picture.name) != picture.sprite)
        engine::SpriteRegistry::Register(picture.name, picture.sprite);
    return picture.sprite;
}

// --- widgets ---------------------------------------------------------------------------

engine::RectTransform* AddRect(engine::GameObject* go) {
    auto* rect = engine::RectTransform::Of(go);
    return rect ? rect : go->AddComponent<engine::RectTransform>();
}

engine::Image* CreateImage(engine::Transform* parent, const std::string& name) {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetParent(parent, false);
    AddRect(go);
    return go->AddComponent<engine::Image>();
}

// Unity-style line spacing (extra hundredths of an em) as a line-height multiplier.
float LineSpacing(float extra) { return 1.0f + extra / 100.0f; }

engine::Label* CreateText(engine::Transform* parent, const std::string& name, float fontSize, bool bold, Color color) {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetParent(parent, false);
    AddRect(go);
    auto* label = go->AddComponent<engine::Label>();
    label->fontSize = fontSize;
    label->bold = bold;
    label->color = color;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->wordWrap = true;
    label->overflow = engine::TextOverflow::Ellipsis;
    label->autoSize = true;
    // The size may shrink by 8 but not below 14: 27 gives a range of 19 to 27, while 18 gives 14
    // to 18. Text that still does not fit ends in an ellipsis.
    label->fontSizeMin = std::max(fontSize - 8.0f, 14.0f);
    label->fontSizeMax = fontSize;
    label->raycastTarget = false;
    return label;
}

constexpr Color DetailsColor{0.96f, 0.91f, 0.78f, 1};
constexpr Color MetaColor{0.78f, 0.73f, 0.62f, 1};
constexpr Color BadgeTextColor{0.1f, 0.08f, 0.04f, 1};
constexpr Color CardColor{0.075f, 0.066f, 0.052f, 0.96f};


}  // namespace

// --- cards -------------------------------------------------------------------------------

CloudSaveVisualCard CloudSaveConflictVisuals::CreateCard(engine::Transform* parent, const std::string& name,
                                                         CloudSaveVisualKind kind) {
    // Children are created back to front, as later siblings draw over earlier ones. The background
    // is the one graphic here that leaves raycastTarget at its default; the rest switch it off, so
    // they do not catch presses meant for the card.
    CloudSaveVisualCard card;
    auto* root = engine::GameObject::Create(name);
    root->transform().SetParent(parent, false);
    AddRect(root);
    auto* background = root->AddComponent<engine::Image>();
    background->color = CardColor;
    engine::Transform* at = &root->transform();

    auto* icon = CreateImage(at, "Icon");
    icon->spriteName = Get(kind == CloudSaveVisualKind::Device ? devicePicture : cloudPicture)->name();
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    SetRect(engine::RectTransform::Of(icon->gameObject()), {0.5f, 1}, {0.5f, 1}, {-46, -86}, {46, -10});

    auto* title = CreateText(at, "Title", 27, true, Color(1, 1, 1, 1));
    SetRect(engine::RectTransform::Of(title->gameObject()), {0, 1}, {1, 1}, {18, -126}, {-18, -88});

    // Icon and title hang at fixed distances from the top edge, but details and meta take
    // fractions of the height. The title ends 126 below the top and the details begin at 0.62 of
    // the height, so the two overlap on cards lower than about 332 units (126 / 0.38).
    auto* details = CreateText(at, "Details", 22, false, DetailsColor);
    details->lineSpacing = LineSpacing(5);
    SetRect(engine::RectTransform::Of(details->gameObject()), {0, 0.28f}, {1, 0.62f}, {18, 0}, {-18, 0});

    auto* meta = CreateText(at, "Meta", 27, false, MetaColor);
    meta->lineSpacing = LineSpacing(5);
    SetRect(engine::RectTransform::Of(meta->gameObject()), {0, 0}, {1, 0.24f}, {18, 10}, {-18, -2});

    auto* plate = CreateImage(at, "Badge");
    plate->color = Color(0.82f, 0.64f, 0.28f, 0.95f);
    plate->raycastTarget = false;
    plate->transform().SetAsLastSibling();
    SetRect(engine::RectTransform::Of(plate->gameObject()), {1, 1}, {1, 1}, {-102, -40}, {-12, -12});
    auto* badge = CreateText(&plate->transform(), "Label", 18, true, BadgeTextColor);
    SetRect(engine::RectTransform::Of(badge->gameObject()), {0, 0}, {1, 1}, {0, 0}, {0, 0});

    // Created last, so it covers everything, the badge included.
    auto* overlay = CreateImage(at, "OverwriteOverlay");
    overlay->color = Color(0, 0, 0, 0.66f);
    overlay->raycastTarget = false;
    SetRect(engine::RectTransform::Of(overlay->gameObject()), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* mark = CreateText(&overlay->transform(), "Mark", 112, true, Color(1, 0.2f, 0.12f, 0.9f));
    mark->fontSizeMin = 86;
    mark->fontSizeMax = 128;
    mark->SetText("X");
    SetRect(engine::RectTransform::Of(mark->gameObject()), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    overlay->gameObject()->SetActive(false);

    card.Root = root;
    card.Background = background;
    card.Icon = icon;
    card.Title = title;
    card.Details = details;
    card.Meta = meta;
    card.Badge = badge;
    card.BadgeBackground = plate;
    card.OverwriteOverlay = overlay->gameObject();
    card.OverwriteMark = mark;
    return card;
}

// Sets the card's texts and colours afresh, so one card can be configured repeatedly; widgets that
// are gone are skipped. It ends by hiding the overwrite overlay, so SetOverwriteOverlay(card,
// true) has to come after it. dimmed changes alphas only and leaves the wording alone; keyCount
// has no effect.
void CloudSaveConflictVisuals::ConfigureCard(CloudSaveVisualCard* card, const std::string& title, bool hasData,
                                             int keyCount, const std::optional<std::string>& updatedText,
                                             const std::optional<std::string>& details, bool newer, bool dimmed) {
    (void)keyCount;
    if (!card) return;
    if (auto* root = card->Root.get()) root->SetActive(true);
    const float f = dimmed ? 0.48f : 1.0f;
    if (auto* t = card->Title.get()) {
        t->SetText(title);
        t->color = Color(1, 1, 1, f);
    }
    // hasData is tested first, so details passed along with an empty save are not shown; missing
    // or blank details fall back to a fixed text. The meta line follows the same order.
    if (auto* d = card->Details.get()) {
        if (!hasData)
            d->SetText("Empty");
        else if (!details || IsBlank(*details))
            d->SetText("Progress markers unknown");
        else
            d->SetOutsideText(engine::OutsideText(*details));
        d->color = DetailsColor.WithAlpha(f);
    }
    if (auto* m = card->Meta.get()) {
        if (!hasData)
            m->SetText("No save found");
        else if (!updatedText || IsBlank(*updatedText))
            m->SetText("updated unknown");
        else
            m->SetOutsideText(engine::OutsideText(*updatedText));
        m->color = MetaColor.WithAlpha(f);
    }
    // newer decides first: it yields "Recent" and a green plate whatever hasData says.
    if (auto* b = card->Badge.get()) {
        b->SetText(newer ? "Recent" : hasData ? "Save" : "Empty");
        b->color = BadgeTextColor.WithAlpha(dimmed ? 0.7f : 1.0f);
    }
    if (auto* bg = card->Background.get())
        bg->color = hasData ? CardColor.WithAlpha(dimmed ? 0.72f : 0.96f) : Color(0.05f, 0.047f, 0.044f, 0.76f);
    if (auto* icon = card->Icon.get()) icon->color = Color(1, 1, 1, f);
    if (auto* plate = card->BadgeBackground.get()) {
        plate->color = newer ? Color(0.48f, 0.76f, 0.52f, dimmed ? 0.62f : 0.95f)
                             : Color(0.82f, 0.64f, 0.28f, dimmed ? 0.55f : 0.95f);
    }
    SetOverwriteOverlay(card, false);
}

void CloudSaveConflictVisuals::SetOverwriteOverlay(CloudSaveVisualCard* card, bool visible) {
    if (!card) return;
    auto* overlay = card->OverwriteOverlay.get();
    if (!overlay) return;
    overlay->SetActive(visible);
    // CreateCard already puts the overlay last, but siblings added since then would draw over it
    // without this.
    if (visible) overlay->transform().SetAsLastSibling();
}

// --- arrow -------------------------------------------------------------------------------

engine::GameObject* CloudSaveConflictVisuals::CreateOverwriteArrow(engine::Transform* parent, const std::string& name) {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetParent(parent, false);
    AddRect(go);
    auto* image = go->AddComponent<engine::Image>();
    image->spriteName = Get(arrowPicture)->name();
    image->preserveAspect = true;
    image->color = ArrowTint;
    image->raycastTarget = false;
    auto* shadow = go->AddComponent<engine::Shadow>();
    shadow->effectColor = Color(0, 0, 0, 0.72f);
    shadow->effectDistance = {4, -4};
    shadow->useGraphicAlpha = true;
    PositionOverwriteArrow(go);
    go->SetActive(false);
    return go;
}

void CloudSaveConflictVisuals::PositionOverwriteArrow(engine::GameObject* arrow) {
    if (!arrow) return;
    SetRect(engine::RectTransform::Of(arrow), {0.5f, 0.5f}, {0.5f, 0.5f}, {-58, -30}, {58, 30});
}

// --- spinner -----------------------------------------------------------------------------

engine::GameObject* CloudSaveConflictVisuals::CreateBusySpinner(engine::Transform* parent, const std::string& name,
                                                                float size) {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetParent(parent, false);
    auto* rect = AddRect(go);
    auto* image = go->AddComponent<engine::Image>();
    image->spriteName = Get(spinnerPicture)->name();
    image->preserveAspect = true;
    image->color = SpinnerTint;
    image->raycastTarget = false;
    auto* shadow = go->AddComponent<engine::Shadow>();
    shadow->effectColor = Color(0, 0, 0, 0.62f);
    shadow->effectDistance = {3, -3};
    shadow->useGraphicAlpha = true;
    // The pivot must sit in the middle, where the ring is centred, or RotateBusySpinner would
    // swing the ring around instead of turning it in place.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = {size, size};
    go->SetActive(false);
    return go;
}

void CloudSaveConflictVisuals::PositionBusySpinner(engine::GameObject* spinner, float x, float y, float size) {
    if (!spinner) return;
    auto* rect = engine::RectTransform::Of(spinner);
    if (!rect) return;
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = {x, y};
    rect->sizeDelta = {size, size};
}

// Adds one step per call, so it needs calling with the deltaTime of each frame. A destroyed
// spinner is skipped, as is a hidden one, which resumes from its last angle when shown. fmod keeps
// the sign: 370 becomes 10 and -370 becomes -10.
void CloudSaveConflictVisuals::RotateBusySpinner(engine::RectTransform* spinnerRect, float deltaTime) {
    if (!spinnerRect || !spinnerRect->IsAlive() || !spinnerRect->gameObject()->activeInHierarchy()) return;
    auto& t = spinnerRect->gameObject()->transform();
    // Wrapped so a spinner left turning for hours keeps its precision.
    t.SetLocalRotationZ(std::fmod(t.localRotationZ() + BusySpinnerDegreesPerSecond * deltaTime, 360.0f));
}

// --- texts -------------------------------------------------------------------------------

std::string CloudSaveConflictVisuals::BuildChoiceIntro(const CloudSaveAccountPreview* preview) {
    // The tests take the four combinations in turn, so the last line is reached only with a device
    // save and no cloud save. DecisionHint is used only when both sides hold data, and a blank one
    // gives the same text as no preview.
    if (!preview) return "Choose the save to keep.";
    if (!preview->LocalHasData && preview->RemoteHasData) return "Device is empty. Use cloud or start new.";
    if (!preview->LocalHasData && !preview->RemoteHasData) return "No save found. Start a new Cloud Save?";
    if (preview->LocalHasData && preview->RemoteHasData)
        return IsBlank(preview->DecisionHint) ? "Choose the save to keep." : preview->DecisionHint;
    return "Cloud is empty. Upload this device save?";
}

// What is at stake is the side not chosen: with local data and an empty cloud, UseLocal answers
// false and the other choice true. Any value but UseLocal counts as taking the remote save, here
// and in BuildOverwriteConfirmText.
bool CloudSaveConflictVisuals::WouldOverwrite(const CloudSaveAccountPreview* preview, CloudSaveConflictChoice choice) {
    if (!preview) return false;
    return choice == CloudSaveConflictChoice::UseLocal ? preview->RemoteHasData : preview->LocalHasData;
}

std::string CloudSaveConflictVisuals::BuildOverwriteConfirmText(CloudSaveConflictChoice choice) {
    return std::string("This will overwrite ") +
           (choice == CloudSaveConflictChoice::UseLocal ? "the cloud save" : "this device save") + ".\nContinue?";
}

// Offsets are measured from the anchors. The card icon, anchored to the top centre with offsets
// (-46, -86) and (46, -10), is 92 x 76 and hangs 10 below the top edge; the title's anchors span
// the width, so 18 and -18 make it 36 narrower than its parent.
void CloudSaveConflictVisuals::SetRect(engine::RectTransform* rect, Vector2 anchorMin, Vector2 anchorMax,
                                       Vector2 offsetMin, Vector2 offsetMax) {
    if (!rect) return;
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->SetOffsetMin(offsetMin);
    rect->SetOffsetMax(offsetMax);
}

// --- pictures ----------------------------------------------------------------------------

std::shared_ptr<engine::Sprite> CloudSaveConflictVisuals::DeviceSprite() { return Get(devicePicture); }
std::shared_ptr<engine::Sprite> CloudSaveConflictVisuals::CloudSprite() { return Get(cloudPicture); }
std::shared_ptr<engine::Sprite> CloudSaveConflictVisuals::OverwriteArrowSprite() { return Get(arrowPicture); }
std::shared_ptr<engine::Sprite> CloudSaveConflictVisuals::BusySpinnerSprite() { return Get(spinnerPicture); }

// Each sign is a cross product telling on which side of one edge p lies; p is inside unless the
// signs disagree. Testing for disagreement accepts either winding and counts points on an edge as
// inside. For (0, 0), (4, 0), (0, 4) the point (1, 1) gives 4, 8, 4 and is inside; (5, 5) gives
// 20, -24, 20 and is not.
bool CloudSaveConflictVisuals::PointInTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    auto sign = [](Vector2 p1, Vector2 p2, Vector2 p3) {
        return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
    };
    float d1 = sign(p, a, b), d2 = sign(p, b, c), d3 = sign(p, c, a);
    bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
    bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(hasNeg && hasPos);
}
