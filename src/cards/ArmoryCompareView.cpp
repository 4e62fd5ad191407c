#include "cards/ArmoryCompareView.h"

#include "cards/Card.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

void ArmoryCompareView::SetView(engine::GameObject* view, engine::RectTransform* container) {
    view_ = view;
    container_ = container;
}

engine::GameObject* ArmoryCompareView::FindChildRecursive(engine::GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->name() == name) return root;
    engine::Transform& t = root->transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (engine::GameObject* found = FindChildRecursive(t.GetChild(i)->gameObject(), name)) return found;
    return nullptr;
}

void ArmoryCompareView::FindViews(engine::GameObject* cardView) {
    if (!view_) view_ = FindChildRecursive(cardView, "CompareView");
    if (view_ && !container_) {
        if (auto* scroll = view_->GetComponentInChildren<engine::ScrollView>(true); scroll && scroll->content())
            container_ = scroll->content();
        else
            container_ = engine::RectTransform::Of(view_.get());
    }
}

bool ArmoryCompareView::Visible() const { return view_ && view_->activeSelf(); }

void ArmoryCompareView::Hide() const {
    if (view_) view_->SetActive(false);
}

bool ArmoryCompareView::Open(engine::GameObject* cardTemplate, const ItemRef& equipped) {
    view_->SetActive(true);
    engine::GameObject* copy = cardTemplate ? engine::Instantiate(cardTemplate, &container_->transform(), false) : nullptr;
    Card* view = copy ? copy->GetComponent<Card>() : nullptr;
    if (!view) {
        if (copy) engine::Destroy(copy);
        return false;
    }
    copy->SetActive(true);
    instance_ = copy;
    view->SetStatsFromItem(equipped);
    view->suppressSoulPowerDisplay = true;
    view->ShowCardImmediately();
    return true;
}

void ArmoryCompareView::CloseView() {
    if (view_) view_->SetActive(false);
    if (instance_) engine::Destroy(instance_.get());
    instance_ = nullptr;
}
