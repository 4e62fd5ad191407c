#pragma once
// The root of a widget tree.
//
// A screen-space overlay canvas covers the screen (its box is the screen
// divided by the canvas scale) and draws above the world, lower
// sortingOrder first. A world-space canvas is an object in the scene: its
// RectTransform's sizeDelta is its size in canvas units and its transform
// places, turns and scales it; it is drawn among the world's sprites by
// sortingLayerName / sortingOrder (health bars over enemies).
//
// A canvas under another canvas draws inline with its parent unless
// overrideSorting is set, in which case it sorts by its own order.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas final : public Cloneable<Canvas> {
public:
    Canvas() = default;
    Canvas(const Canvas& other);

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;            // clamped to -32768..32767 when sorting
    bool overrideSorting = false;    // nested canvases only
    std::string sortingLayerName = "Default";

    RectTransform* rectTransform() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // Whether this canvas is drawn as its own batch (roots and override-sorting ones).
    bool isSortingRoot() const;
    // Canvas units to pixels: the root's CanvasScaler result (1 without one).
    float scaleFactor() const;
    int clampedSortingOrder() const;

    // Runs the layout pass now for every canvas.
    static void ForceUpdateCanvases();
    // Enabled canvases, in the order they were enabled.
    static const std::vector<Canvas*>& All();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    uint64_t enableSequence() const { return sequence_; }

private:
    uint64_t sequence_ = 0;
};

}  // namespace engine
