/*
 * Paints a ring-shaped sprite once, registers it under a shared name and builds UI objects that
 * show it. A new spinner starts inactive and does not turn by itself: its owner activates it and
 * calls RotateBusySpinner every frame with the elapsed time. Positioning is separate and can be
 * repeated, for instance after a layout change.
 */
#include "app/ui/BusySpinner.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/Texture.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

// White ring arc whose alpha fades towards its tail; the image tints it.
// The bright head sits at angle 0 and the tail trails anticlockwise, so a
// clockwise turn leads with the head. Painted the first time it is drawn (never
// headless), so a boot pays nothing for it.
void PaintSpinner(engine::Texture& tex) {
    const int size = tex.width();
    // Centre in pixel coordinates: for 128 pixels, 63.5, midway between pixels 63 and 64. The ring
    // then runs from radius 39.68 to 58.88.
    const float c = (size - 1) * 0.5f;
    const float outer = size * 0.46f;
    const float inner = size * 0.31f;
    const float sweep = 300.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = x - c, dy = y - c;
            float r = std::sqrt(dx * dx + dy * dy);
            // Distance to the nearer rim plus half a pixel, which smooths both rims: a pixel right
            // on a rim gets coverage 0.5, and one half a pixel outside gets none.
            float edge = std::min(r - inner, outer - r) + 0.5f;
            if (edge <= 0) continue;
            float deg = std::atan2(dy, dx) * engine::Mathf::Rad2Deg;
            // atan2 gives -180 to 180; shifted to 0 to 360, the angles beyond the sweep form a
            // single 60 degree gap.
            if (deg < 0) deg += 360.0f;
            if (deg > sweep) continue;
            // Alpha falls from 1 at the head through 0.575 at 150 degrees to 0.15 at the tail.
            float along = 1.0f - 0.85f * (deg / sweep);
            float coverage = engine::Mathf::Clamp01(edge);
            tex.SetPixel(x, y, engine::Color(1, 1, 1, coverage * along));
        }
    }
}

std::shared_ptr<engine::Texture> DrawSpinnerTexture(int size) {
    auto tex = engine::Texture::CreateDeferred(size, size, PaintSpinner);
    tex->name = BusySpinner::BusySpinnerSpriteName;
    return tex;
}

}  // namespace

void BusySpinner::EnsureSpinnerSprite() {
    // Spinners share one sprite, so repeated calls cost only this lookup.
    if (engine::SpriteRegistry::Has(BusySpinnerSpriteName)) return;
    constexpr int kPixels = 128;
    engine::SpriteRegistry::Register(BusySpinnerSpriteName,
                                     engine::Sprite::Create(DrawSpinnerTexture(kPixels), {0.5f, 0.5f}, kPixels,
                                                            BusySpinnerSpriteName));
}

engine::GameObject* BusySpinner::CreateBusySpinner(engine::Transform* parent, const std::string& name,
                                                                float size) {
    EnsureSpinnerSprite();
    auto* go = engine::GameObject::Create(name, parent);
    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {size, size};
    auto* image = go->AddComponent<engine::Image>();
    image->spriteName = BusySpinnerSpriteName;
    image->color = Amber;
    image->preserveAspect = true;
    // The spinner must not catch taps meant for what lies under it.
    image->raycastTarget = false;
    auto* shadow = go->AddComponent<engine::Shadow>();
    shadow->effectColor = engine::Color(0, 0, 0, 0.55f);
    shadow->effectDistance = {3, -3};
    go->SetActive(false);
    return go;
}

void BusySpinner::PositionBusySpinner(engine::GameObject* spinner, float x, float y, float size) {
    if (!spinner) return;
    auto* rect = engine::RectTransform::Of(spinner);
    if (!rect) return;
    rect->anchorMin = {0.5f, 0.5f};
    rect->anchorMax = {0.5f, 0.5f};
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = {x, y};
    rect->sizeDelta = {size, size};
}

void BusySpinner::RotateBusySpinner(engine::RectTransform* spinnerRect, float deltaTime) {
    if (!spinnerRect || !spinnerRect->IsAlive() || !spinnerRect->gameObject()->activeInHierarchy()) return;
    // The wrap keeps the sign: from -350, a 0.1 s step gives -376, stored as -16.
    auto& t = spinnerRect->gameObject()->transform();
    // Wrapped so a spinner left turning for hours keeps its precision.
    t.SetLocalRotationZ(std::fmod(t.localRotationZ() + BusySpinnerDegreesPerSecond * deltaTime, 360.0f));
}

void BusySpinner::SetRect(engine::RectTransform* rect, engine::Vector2 anchorMin,
                                       engine::Vector2 anchorMax, engine::Vector2 offsetMin,
                                       engine::Vector2 offsetMax) {
    // Unlike PositionBusySpinner, this leaves the pivot as it is.
    if (!rect) return;
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->SetOffsetMin(offsetMin);
    rect->SetOffsetMax(offsetMax);
}
