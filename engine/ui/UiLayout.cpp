#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

uint64_t passes = 0;
uint64_t trees = 0;

FrameHook layoutHook(FramePhase::UILayout, "UiLayout.Run", [] { UiLayout::RunChanged(); });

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

// What a tree's layout depends on, folded into one number.
class Signature {
public:
    void Add(uint64_t v) { h_ = (h_ ^ v) * 0x100000001b3ull; }
    void Add(float v) { Add(static_cast<uint64_t>(std::bit_cast<uint32_t>(v))); }
    void Add(bool v) { Add(static_cast<uint64_t>(v)); }
    void Add(int v) { Add(static_cast<uint64_t>(static_cast<uint32_t>(v))); }
    void Add(Vector2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(const void* p) { Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
    void Add(std::string_view text) {
        Add(static_cast<uint64_t>(text.size()));
        for (unsigned char c : text) h_ = (h_ ^ c) * 0x100000001b3ull;
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

void AddGroup(Signature& s, const LayoutGroup& g) {
    s.Add(g.padding.left);
    s.Add(g.padding.right);
    s.Add(g.padding.top);
    s.Add(g.padding.bottom);
    s.Add(static_cast<int>(g.childAlignment));
    if (auto* line = dynamic_cast<const HorizontalOrVerticalLayoutGroup*>(&g)) {
        s.Add(line->spacing);
        s.Add(line->childControlWidth);
        s.Add(line->childControlHeight);
        s.Add(line->childForceExpandWidth);
        s.Add(line->childForceExpandHeight);
    } else if (auto* grid = dynamic_cast<const GridLayoutGroup*>(&g)) {
        s.Add(grid->cellSize);
        s.Add(grid->spacing);
        s.Add(static_cast<int>(grid->startCorner));
        s.Add(static_cast<int>(grid->startAxis));
        s.Add(static_cast<int>(grid->constraint));
        s.Add(grid->constraintCount);
    }
}

void AddLabel(Signature& s, const Label& l) {
    s.Add(l.text());
    s.Add(l.fontSize);
    s.Add(l.autoSize);
    s.Add(l.fontSizeMin);
    s.Add(l.fontSizeMax);
    s.Add(l.bold);
    s.Add(static_cast<int>(l.alignment));
    s.Add(l.wordWrap);
    s.Add(static_cast<int>(l.overflow));
    s.Add(l.lineSpacing);
    s.Add(l.readsMarkup());
}

uint64_t TreeSignature(RectTransform* top, const std::vector<Node>& nodes) {
    Signature s;
    s.Add(static_cast<uint64_t>(Screen::width()));
    s.Add(static_cast<uint64_t>(Screen::height()));
    s.Add(FontMetrics::version());
    if (auto* c = top->parts().canvas) {
        s.Add(c->scaleFactor());
        s.Add(static_cast<int>(c->renderMode));
    }
    const UiAffine m = top->ComputeCanvasMatrix();
    s.Add(m.a);
    s.Add(m.b);
    s.Add(m.c);
    s.Add(m.d);
    s.Add(m.tx);
    s.Add(m.ty);
    for (const Node& n : nodes) {
        const RectTransform& rt = *n.rt;
        s.Add(&rt);
        s.Add(n.parent);
        s.Add(rt.anchorMin);
        s.Add(rt.anchorMax);
        s.Add(rt.pivot);
        s.Add(rt.anchoredPosition);
        s.Add(rt.sizeDelta);
        const Transform& t = rt.transform();
        s.Add(t.localPosition().x);
        s.Add(t.localPosition().y);
        s.Add(t.localScale().x);
        s.Add(t.localScale().y);
        s.Add(t.localRotationZ());
        s.Add(n.group);
        if (n.group) AddGroup(s, *n.group);
        s.Add(n.fitter);
        if (n.fitter) {
            s.Add(static_cast<int>(n.fitter->horizontalFit));
            s.Add(static_cast<int>(n.fitter->verticalFit));
        }
        const UiParts& parts = rt.parts();
        if (auto* e = parts.element; e && e->enabled()) {
            s.Add(e->ignoreLayout);
            s.Add(e->minWidth);
            s.Add(e->minHeight);
            s.Add(e->preferredWidth);
            s.Add(e->preferredHeight);
            s.Add(e->flexibleWidth);
            s.Add(e->flexibleHeight);
        }
        if (auto* l = parts.label; l && l->enabled()) AddLabel(s, *l);
    }
    return s.value();
}

// Each tree's signature after its last pass, by the top box's instance id, and
// whether that pass changed nothing (a tree is skipped only at such a fixed
// point, so skipping gives exactly what another pass would).
struct LastPass {
    int id;
    uint64_t after;
    bool settled;
};
std::vector<LastPass>& LastSignatures() {
    static std::vector<LastPass> last;
    return last;
}

ResetHook resetSignatures("UiLayout.Signatures", [] { LastSignatures().clear(); });

}  // namespace

uint64_t UiLayout::passCount() { return passes; }
uint64_t UiLayout::treeCount() { return trees; }

void UiLayout::Run() { RunAll(false); }
void UiLayout::RunChanged() { RunAll(true); }

void UiLayout::RunAll(bool onlyChanged) {
    ++passes;
    static std::vector<RectTransform*> tops;
    tops.clear();
    for (Canvas* c : Canvas::All()) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        auto* rt = c->rectTransform();
        if (!rt) continue;
        auto* top = const_cast<RectTransform*>(rt->TopRect());
        if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
    }
    // A tree's pass runs nothing but layout, so the list holds still meanwhile.
    for (auto* top : tops) RunTree(top, onlyChanged);
    // Forget trees that are gone (or off) once they outnumber the live ones.
    auto& last = LastSignatures();
    if (last.size() > 2 * tops.size() + 64)
        std::erase_if(last, [](const LastPass& e) {
            return std::none_of(tops.begin(), tops.end(), [&](RectTransform* t) { return t->GetInstanceID() == e.id; });
        });
}

void UiLayout::ForceRebuildLayoutImmediate(RectTransform* rt) {
    if (!rt || !rt->gameObject()->activeInHierarchy()) return;
    ++passes;
    RunTree(const_cast<RectTransform*>(rt->TopRect()), false);
}

void UiLayout::RunTree(RectTransform* top, bool onlyChanged) {
    // Nothing but layout runs in here, so widgets' component lists hold still.
    RectTransform::TrustedScope trust;
    // Kept between passes; a pass inside a pass (none today) gets its own list.
    static std::vector<Node> kept;
    static bool keptInUse = false;
    std::vector<Node> own;
    const bool useKept = !keptInUse;
    std::vector<Node>& nodes = useKept ? kept : own;
    keptInUse = true;
    struct Release {
        bool active;
        ~Release() {
            if (active) keptInUse = false;
        }
    } release{useKept};
    nodes.clear();
    Collect(top, -1, nodes);

    const uint64_t before = TreeSignature(top, nodes);
    auto& last = LastSignatures();
    const int id = top->GetInstanceID();
    auto entry = std::find_if(last.begin(), last.end(), [id](const LastPass& e) { return e.id == id; });
    if (onlyChanged && entry != last.end() && entry->settled && entry->after == before) return;
    ++trees;

    // Code that moved a widget's transform meant to move the widget, unless code
    // placed it by its anchored position since: that says where it goes, and a
    // reused view moved first and placed after must stay placed.
    for (size_t i = 1; i < nodes.size(); ++i) {
        RectTransform* rt = nodes[i].rt;
        Vector3 lp = rt->transform().localPosition();
        if (rt->wrotePosition_ && (lp.x != rt->writtenPosition_.x || lp.y != rt->writtenPosition_.y) &&
            rt->anchoredPosition == rt->writtenAnchored_)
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
        rt->writtenAnchored_ = rt->anchoredPosition;
        rt->wrotePosition_ = true;
    }

    // What the tree looks like now that it is laid out: the next pass skips it
    // while nothing differs from this.
    const uint64_t after = TreeSignature(top, nodes);
    entry = std::find_if(last.begin(), last.end(), [id](const LastPass& e) { return e.id == id; });
    if (entry != last.end())
        *entry = {id, after, after == before};
    else
        last.push_back({id, after, after == before});
}

}  // namespace engine
