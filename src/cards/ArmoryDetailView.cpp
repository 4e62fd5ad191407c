#include "cards/ArmoryDetailView.h"

#include "app/pools/PoolUtils.h"
#include "cards/ArmoryEquippedSlots.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

void ArmoryDetailView::SetView(engine::GameObject* view, engine::RectTransform* container) {
    view_ = view;
    container_ = container;
}

bool ArmoryDetailView::Visible() const { return view_ && view_->activeInHierarchy(); }

void ArmoryDetailView::SetInstance(engine::GameObject* instance) { instance_ = instance; }

void ArmoryDetailView::ClearInstance() {
    if (instance_) PoolUtils::DespawnOrDestroy(instance_.get());
    instance_ = nullptr;
}

engine::GameObject* ArmoryDetailView::ShownCardView() const {
    if (!container_ || container_->transform().childCount() == 0) return nullptr;
    return container_->transform().GetChild(0)->gameObject();
}

void ArmoryDetailView::SetEquippedRoot(engine::GameObject* root) { equippedRoot_ = root; }

void ArmoryDetailView::FindEquippedRoot(const ArmoryEquippedSlots& slots) {
    if (equippedRoot_) return;
    for (int i = 0; i < slots.HolderCount(); ++i)
        if (engine::RectTransform* slot = slots.Holder(i))
            if (engine::Transform* parent = slot->transform().parent()) {
                equippedRoot_ = parent->gameObject();
                break;
            }
    if (!equippedRoot_ && view_)
        if (engine::Transform* parent = view_->transform().parent())
            for (int i = 0; i < parent->childCount(); ++i) {
                engine::GameObject* g = parent->GetChild(i)->gameObject();
                if (g->name() == "EquipedView" || g->name() == "EquippedView") {
                    equippedRoot_ = g;
                    break;
                }
            }
}
