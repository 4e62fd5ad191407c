#pragma once
// The layout pass: a pure function of the widget trees and the screen size.
//
// For each root canvas it folds direct transform moves into anchored
// positions, runs layout groups and content-size fitters (horizontal, then
// vertical), then writes every widget's transform position and caches its
// canvas matrix and box for renderers and hit tests. The frame loop runs it
// in the UI layout phase for the trees whose inputs changed since their last
// pass (RunChanged); pointer routing and explicit calls lay out every tree.
#include <cstdint>

namespace engine {

class RectTransform;

class UiLayout {
public:
    static void Run();
    // Lays out only the trees whose inputs differ from their last pass: a walk
    // over each tree compares a signature of everything layout reads (boxes,
    // transforms, which children are on, groups, fitters, layout elements,
    // label texts and settings, the canvas scale and the screen).
    static void RunChanged();
    // Trees laid out so far (diagnostics and tests).
    static uint64_t treeCount();
    // Lays out the tree holding rt now (its root canvas, or its top box).
    static void ForceRebuildLayoutImmediate(RectTransform* rt);
    static uint64_t passCount();

private:
    static void RunAll(bool onlyChanged);
    static void RunTree(RectTransform* top, bool onlyChanged);
};

}  // namespace engine
