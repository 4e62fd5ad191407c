#pragma once
// The layout pass: a pure function of the widget trees and the screen size.
//
// For each root canvas it folds direct transform moves into anchored
// positions, runs layout groups and content-size fitters (horizontal, then
// vertical), then writes every widget's transform position and caches its
// canvas matrix and box for renderers and hit tests.
//
// The frame loop runs RunChanged in the UI layout phase: it lays out only what
// changed since the last pass. What layout reads marks its widget when it
// changes (the LayoutInput settings of boxes, labels, groups, elements and
// fitters; label texts; a widget's transform, children, activation and
// components), and a mark widens to the subtree the change can move: up
// through parents whose layout group reads their children. A tree whose screen,
// scale, font metrics or canvas matrix moved, or that the last pass did not lay
// out, is laid out whole. Pointer routing and explicit calls (Run) lay out every
// tree.
#include <cstdint>

namespace engine {

class Canvas;
class GameObject;
class RectTransform;

class UiLayout {
public:
    static void Run();
    static void RunChanged();
    // Trees laid out so far, whole or in part, and widgets laid out (diagnostics, tests).
    static uint64_t treeCount();
    static uint64_t nodeCount();
    // Lays out the tree holding rt now (its root canvas, or its top box).
    static void ForceRebuildLayoutImmediate(RectTransform* rt);
    static uint64_t passCount();

    // Something layout reads of this widget changed. While the headless step
    // skips the pass, marks are not kept and the next pass lays out everything.
    static void MarkChanged(RectTransform* rt);
    static void MarkChanged(const GameObject* widget);
    // Marks no pass has taken yet (or lost while headless).
    static bool HasPendingMarks();
    // A headless step with the marks already lost: any mark now changes nothing (the next
    // pass lays out everything anyway), so a caller may skip finding what to mark.
    static bool MarksLostWhileHeadless();
    // Of those, any that may touch the tree under top: one on a widget of that tree,
    // one whose widget is gone (it may have been anywhere), or marks lost.
    static bool HasPendingMarksIn(const RectTransform* top);
    // Kept draw lists, per canvas: a canvas's own list holds its widgets up to the
    // enabled canvases nested in it, which keep lists of their own. The version moves
    // when a pass lays out anything of that list (a nested canvas's own box counts for
    // the list above it, its place among its siblings is there), and adds the versions
    // of the canvases above, whose boxes and masks place and clip it.
    static uint64_t DrawListVersion(const Canvas& canvas);
    // Moves instead when a pass only moved widgets of the canvas's own list (same
    // widgets, same parts, no canvas nested and no mask among them): the kept list
    // holds, its items are placed again from their boxes (a bobbing arrow, a bar's fill).
    static uint64_t PlacementVersion(const Canvas& canvas);
    // A pass that moves nothing of a subtree and finds the same widgets and parts there
    // leaves the version alone. A widget switched on or off (which a pass may never see:
    // one switched off is not laid out) moves its list's version at once.
    static void DrawListMembershipChanged(const RectTransform* rt);
    // Marks not taken yet that may touch that list by the same rule, one whose widget
    // is gone (it may have been anywhere), or marks lost.
    static bool HasPendingMarksFor(const Canvas& canvas);
    // The widget's transform reports its changes from now on.
    static void WatchTransformOf(RectTransform* rt);

private:
    static void RunAll(bool onlyChanged);
    static void RunNodes(RectTransform* root);
};

}  // namespace engine
