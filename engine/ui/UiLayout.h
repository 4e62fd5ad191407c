#pragma once
// The layout pass: a pure function of the widget trees and the screen size.
//
// For each root canvas it folds direct transform moves into anchored
// positions, runs layout groups and content-size fitters (horizontal, then
// vertical), then writes every widget's transform position and caches its
// canvas matrix and box for renderers and hit tests. The frame loop runs it
// in the UI layout phase; pointer routing runs it before hit testing.
#include <cstdint>

namespace engine {

class RectTransform;

class UiLayout {
public:
    static void Run();
    // Lays out the tree holding rt now (its root canvas, or its top box).
    static void ForceRebuildLayoutImmediate(RectTransform* rt);
    static uint64_t passCount();

private:
    static void RunTree(RectTransform* top);
};

}  // namespace engine
