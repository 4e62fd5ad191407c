// The summon frame holds two screens, the event portals and the pets: two tabs at its top
// right show one of them at a time (the portals first).
#include <array>
#include <string>

#include "app/boot/SceneParts.h"
#include "app/ui/ButtonHighlightManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace {

constexpr int kSummonIndex = 5;
constexpr engine::Color kOn{0.36f, 0.22f, 0.62f, 1}, kOff{0.2f, 0.18f, 0.26f, 1};

// Keeps the two tabs' clicks and shows one screen at a time.
class SummonFrameTabs : public engine::Behaviour<SummonFrameTabs> {
public:
    engine::Ref<engine::GameObject> screens[2];
    engine::Ref<engine::Image> faces[2];
    engine::Subscription clicks[2];
    void Show(int which) {
        for (int i = 0; i < 2; ++i) {
            if (screens[i]) screens[i]->SetActive(i == which);
            if (faces[i]) faces[i]->color = i == which ? kOn : kOff;
        }
    }
    void OnDestroy() override {
        for (auto& c : clicks) c.Reset();
    }
};

// After the pet screen (73) and the event portals (205).
MyGame::ScenePart summonTabs("TD", 206, "SummonFrameTabs", [](engine::Scene&) {
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    engine::RectTransform* frame = bar ? bar->MainPanelContent(kSummonIndex) : nullptr;
    if (!frame) return;
    engine::Transform* portals = frame->transform().FindDeep("SummonPanel");
    engine::Transform* pets = frame->transform().FindDeep("PetScreen");
    if (!portals || !pets) return;  // one screen alone needs no tabs
    auto* tabs = frame->gameObject()->AddComponent<SummonFrameTabs>();
    tabs->screens[0] = portals->gameObject();
    tabs->screens[1] = pets->gameObject();
    const std::array<const char*, 2> names = {"SummonTabPortals", "SummonTabPets"};
    const std::array<const char*, 2> labels = {"PORTALS", "PETS"};
    for (int i = 0; i < 2; ++i) {
        engine::Button* tab = engine::UiFactory::CreateButton(names[static_cast<size_t>(i)], &frame->transform(),
                                                              labels[static_cast<size_t>(i)]);
        auto* rt = engine::RectTransform::Of(tab->gameObject());
        rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
        rt->anchoredPosition = {-16 - static_cast<float>(1 - i) * 170, -12};
        rt->sizeDelta = {160, 52};
        if (auto* face = tab->gameObject()->GetComponent<engine::Image>()) {
            face->spriteName = "rounded_box";
            tabs->faces[i] = face;
        }
        if (auto* label = tab->gameObject()->GetComponentInChildren<engine::Label>(true)) {
            label->fontSize = 24;
            label->bold = true;
        }
        engine::Ref<SummonFrameTabs> owner = tabs;
        tabs->clicks[i] = tab->onClick.Subscribe([owner, i] {
            if (owner) owner->Show(i);
        });
    }
    // The frame's soul-shard balance was placed in this corner before the tabs came: it
    // moves left of them, or the tabs would cover all of it but a sliver between them.
    if (engine::Transform* shards = frame->transform().FindDeep("SummonSoulShards"))
        if (auto* rt = engine::RectTransform::Of(shards->gameObject())) rt->anchoredPosition = {-16 - 2 * 170 - 10, -10};
    tabs->Show(0);
});

}  // namespace
