#include "engine/ui/Canvas.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/core/Screen.h"
#include "engine/ui/UiLayout.h"

namespace engine {
namespace {

struct Registry {
    std::vector<Canvas*> canvases;
    uint64_t nextSequence = 1;
};

Registry& R() {
    static Registry r;
    return r;
}

ResetHook canvasReset("Canvas.Reset", [] { R() = Registry{}; });

Canvas* CanvasOn(const GameObject* g) {
    auto* rt = RectTransform::Of(g);
    return rt ? rt->parts().canvas : g->GetComponent<Canvas>();
}

Canvas* WalkToParentCanvas(const GameObject* g) {
    for (Transform* t = g->transform().parent(); t; t = t->parent())
        if (auto* c = CanvasOn(t->gameObject()); c && c->enabled()) return c;
    return nullptr;
}

// Canvases switched on or off so far: with the hierarchy's version, what a shown
// canvas's parent canvas is stays known. Every health bar is a canvas under an enemy,
// asked for its root and batch several times a frame, and each walk searched every
// component of the enemy's objects.
uint64_t switches = 0;
struct KnownParent {
    uint64_t hierarchy = 0, switches = 0;
    bool known = false;
    Canvas* parent = nullptr;
};
std::unordered_map<const GameObject*, KnownParent>& KnownParents() {
    static std::unordered_map<const GameObject*, KnownParent> known;
    return known;
}
ResetHook knownReset("Canvas.KnownParents", [] { KnownParents().clear(); });

Canvas* ParentCanvas(const GameObject* g) {
    // Below a hidden object a canvas switched on or off reports nothing: walk there.
    if (!g->activeInHierarchy()) return WalkToParentCanvas(g);
    auto& table = KnownParents();
    if (table.size() > 4096) table.clear();  // objects come and go: a missing entry is only a walk
    KnownParent& k = table[g];
    const uint64_t hierarchy = Transform::HierarchyVersion();
    if (!k.known || k.hierarchy != hierarchy || k.switches != switches) {
        k.parent = WalkToParentCanvas(g);
        k.hierarchy = hierarchy;
        k.switches = switches;
        k.known = true;
    }
    return k.parent;
}

}  // namespace

Canvas::Canvas(const Canvas& o)
    : Cloneable(o),
      renderMode(o.renderMode),
      sortingOrder(o.sortingOrder),
      overrideSorting(o.overrideSorting),
      sortingLayerName(o.sortingLayerName) {}

void Canvas::Awake() {
    if (!RectTransform::Of(gameObject())) gameObject()->AddComponent<RectTransform>();
}

// A canvas on or off changes which trees there are and where nested ones draw.
void Canvas::OnEnable() {
    ++switches;
    sequence_ = R().nextSequence++;
    R().canvases.push_back(this);
    UiLayout::MarkChanged(gameObject());
}

void Canvas::OnDisable() {
    // In the list once (enable and disable come in pairs), and the list is in enable order,
    // so by sequence: found by halving. Every enemy's health bar is a canvas, hidden on its
    // death, and a walk along a crowded field's bars cost each kill.
    ++switches;
    auto& list = R().canvases;
    const auto it = std::lower_bound(list.begin(), list.end(), sequence_,
                                     [](const Canvas* c, uint64_t s) { return c->sequence_ < s; });
    if (it != list.end() && *it == this) list.erase(it);
    UiLayout::MarkChanged(gameObject());
}

const std::vector<Canvas*>& Canvas::All() { return R().canvases; }

RectTransform* Canvas::rectTransform() const { return RectTransform::Of(gameObject()); }

bool Canvas::isRootCanvas() const { return ParentCanvas(gameObject()) == nullptr; }

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* p = ParentCanvas(c->gameObject())) c = p;
    return const_cast<Canvas*>(c);
}

bool Canvas::isSortingRoot() const { return isRootCanvas() || overrideSorting; }

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode != RenderMode::ScreenSpaceOverlay) return 1;
    auto* rt = RectTransform::Of(root->gameObject());
    auto* scaler = rt ? rt->parts().scaler : root->GetComponent<CanvasScaler>();
    return scaler && scaler->enabled() ? scaler->ComputeScaleFactor(Screen::size()) : 1.0f;
}

int Canvas::clampedSortingOrder() const { return std::clamp(sortingOrder, -32768, 32767); }

void Canvas::ForceUpdateCanvases() { UiLayout::Run(); }

}  // namespace engine
