#pragma once
// A ribbon behind a moving object: it drops a point whenever the object has
// moved minVertexDistance, and each point fades out over `time` seconds of
// game time. Colour and width run from the head (0) to the tail (1).
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Gradient.h"
#include "engine/render/Renderer2D.h"

namespace engine {

class TrailRenderer : public Cloneable<TrailRenderer, Renderer2D> {
public:
    float time = 0.5f;  // point lifetime, seconds
    float minVertexDistance = 0.05f;
    float startWidth = 0.1f;
    float endWidth = 0.0f;
    Gradient colorGradient;
    bool emitting = true;

    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }

    // Drops expired points and records the position (the cosmetic pass calls it).
    void Tick(double now);

    Rect bounds() const override;
    void Emit(DrawList& out) const override;

    // The enabled trails on active objects, in no order: each ticks on its own.
    static const std::vector<TrailRenderer*>& Enabled();

protected:
    void SetRegistered(bool joined) override;

private:
    Slot trailSlot_;
    struct Point {
        Vector2 position;
        double born;
    };
    std::vector<Point> points_;
    double now_ = 0;
};

}  // namespace engine
