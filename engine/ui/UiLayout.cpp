#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

uint64_t passes = 0;

FrameHook layoutHook(FramePhase::UILayout, "UiLayout.Run", [] { UiLayout::Run(); });

struct Node {
    RectTransform* rt;
    int parent;
    LayoutGroup* group;
    ContentSizeFitter* fitter;
};

void Collect(RectTransform* rt, int parent, std::vector<Node>& out) {
    GameObject* g = rt->gameObject();
    auto* group = rt->parts().group;
    auto* fitter = rt->parts().fitter;
    out.push_back({rt, parent, group && group->enabled() ? group : nullptr, fitter && fitter->enabled() ? fitter : nullptr});
    int self = static_cast<int>(out.size()) - 1;
    const Transform& t = g->transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject* child = t.GetChild(i)->gameObject();
        if (!child->activeSelf()) continue;
        if (auto* crt = RectTransform::Of(child)) Collect(crt, self, out);
    }
}

}  // namespace

uint64_t UiLayout::passCount() { return passes; }

void UiLayout::Run() {
    ++passes;
    std::vector<RectTransform*> tops;
    for (Canvas* c : Canvas::All()) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        auto* rt = c->rectTransform();
        if (!rt) continue;
        auto* top = const_cast<RectTransform*>(rt->TopRect());
        if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
    }
    for (auto* top : tops) RunTree(top);
}

void UiLayout::ForceRebuildLayoutImmediate(RectTransform* rt) {
    if (!rt || !rt->gameObject()->activeInHierarchy()) return;
    ++passes;
    RunTree(const_cast<RectTransform*>(rt->TopRect()));
}

void UiLayout::RunTree(RectTransform* top) {
    // Nothing but layout runs in here, so widgets' component lists hold still.
    RectTransform::TrustedScope trust;
    std::vector<Node> nodes;
    Collect(top, -1, nodes);

    // Code that moved a widget's transform meant to move the widget.
    for (size_t i = 1; i < nodes.size(); ++i) {
        RectTransform* rt = nodes[i].rt;
        Vector3 lp = rt->transform().localPosition();
        if (rt->wrotePosition_ && (lp.x != rt->writtenPosition_.x || lp.y != rt->writtenPosition_.y))
            rt->anchoredPosition += Vector2{lp.x - rt->writtenPosition_.x, lp.y - rt->writtenPosition_.y};
    }

    for (int axis = 0; axis < 2; ++axis) {
        for (size_t i = nodes.size(); i-- > 0;)
            if (nodes[i].group) nodes[i].group->CalculateLayoutInput(axis);
        for (auto& n : nodes) {
            if (n.fitter) n.fitter->SetLayout(axis);
            if (n.group) n.group->SetLayout(axis);
        }
    }

    // Cache boxes and matrices top-down and write transform positions.
    top->computedRect_ = top->rect();
    top->matrix_ = top->ComputeCanvasMatrix();
    if (auto* c = top->parts().canvas;
        c && c->renderMode == RenderMode::ScreenSpaceOverlay && !top->transform().parent()) {
        Transform& t = top->transform();
        float k = c->scaleFactor();
        t.SetLocalPosition({top->matrix_.tx, top->matrix_.ty, t.localPosition().z});
        t.SetLocalScale({k, k, 1});
        t.SetLocalRotationZ(0);
    }
    for (size_t i = 1; i < nodes.size(); ++i) {
        RectTransform* rt = nodes[i].rt;
        RectTransform* parent = nodes[nodes[i].parent].rt;
        Vector2 pos = rt->PivotWithin(parent->computedRect_);
        rt->computedRect_ = rt->RectWithin(parent->computedRect_);
        rt->matrix_ = parent->matrix_ * rt->LocalMatrix(pos);
        Transform& t = rt->transform();
        Vector3 written{pos.x, pos.y, t.localPosition().z};
        t.SetLocalPosition(written);
        rt->writtenPosition_ = written;
        rt->wrotePosition_ = true;
    }
}

}  // namespace engine
