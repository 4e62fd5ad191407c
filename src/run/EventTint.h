#pragma once
// The chaos event's tint over the scene: the sky and lights it colours (handed by the
// run's events scene part), their colours as the run woke, and one step of a fade toward
// the event's colour or back. The spawner runs the fades. Included only by the run's own
// sources (and their tests).
#include <cstddef>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {
class Light2D;
class SpriteRenderer;
}  // namespace engine

class EventTint {
public:
    static constexpr size_t SpriteSlots = 5;
    static constexpr size_t LightSlots = 4;

    void SetSprite(size_t slot, engine::SpriteRenderer* sprite);
    void SetLight(size_t slot, engine::Light2D* light);
    void SetGlobalLight(engine::Light2D* light);
    // The colours the fades start from and return to.
    void Remember();
    // `k` of the way from the remembered colours to `eventColor` (`toEvent`), or back.
    void Apply(engine::Color eventColor, float k, bool toEvent);

private:
    std::vector<engine::Ref<engine::SpriteRenderer>> sprites_ = std::vector<engine::Ref<engine::SpriteRenderer>>(SpriteSlots);
    std::vector<engine::Ref<engine::Light2D>> lights_ = std::vector<engine::Ref<engine::Light2D>>(LightSlots);
    engine::Ref<engine::Light2D> globalLight_;
    std::vector<engine::Color> originalSprites_, originalLights_;
    engine::Color originalGlobal_ = engine::Color::White();
};
