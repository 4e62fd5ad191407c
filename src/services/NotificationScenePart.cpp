// The local notifications' manager, kept across loads, the options' hooks to it, the
// permission prompt of each start, and the notification icons.
#include "app/boot/SceneParts.h"
#include "app/ui/OptionsManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "services/NotificationManager.h"
#include "services/NotificationPromptManager.h"

namespace {

// Before the options (15) read their notification switch.
MyGame::ScenePart notifications("TD", 14, "NotificationManager", [](engine::Scene&) {
    NotificationManager::EnsureInstance();
    // The notifications' small and large icons: a bow mark and the game's round badge.
    using engine::Color;
    using engine::ShapeSpec;
    if (!engine::SpriteRegistry::Has("icon_0"))
        engine::SpriteRegistry::RegisterGenerated(
            "icon_0", ShapeSpec::Circle(Color::White(), 48).Outlined(Color::FromBytes(60, 60, 60), 4));
    if (!engine::SpriteRegistry::Has("icon_1"))
        engine::SpriteRegistry::RegisterGenerated(
            "icon_1", ShapeSpec::RoundedBox(Color::FromBytes(92, 60, 160), 128, 128, 0.25f)
                          .Outlined(Color::FromBytes(250, 210, 90), 6));
});

// After the options it asks through.
MyGame::ScenePart prompt("TD", 16, "NotificationPromptManager", [](engine::Scene&) {
    auto* g = engine::GameObject::Create("NotificationPromptManager");
    g->SetActive(false);
    auto* p = g->AddComponent<NotificationPromptManager>();
    p->optionsManager = engine::FindObjectOfType<OptionsManager>(true);
    p->notificationManager = NotificationManager::Instance;
    g->SetActive(true);
});

}  // namespace
