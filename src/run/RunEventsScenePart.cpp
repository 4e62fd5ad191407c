// The run's manual events and the bonus goblin in the game scene: the event enemy
// kinds, their tuning, the scene tint and the bar toggle an event switches on, all
// from data/events.json.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/ui/ButtonHighlightManager.h"
#include "combat/enemy/EnemyCatalog.h"
#include "rewards/MilestoneManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "run/EnemySpawnerBody.h"

namespace {

using engine::GameObject;
using MyGame::DataFile;

GameObject* Kind(const DataFile& data, const std::string& key, GameObject* fallback) {
    if (!data.Has(key)) return fallback;
    const std::string id = data.Get<std::string>(key, std::string());
    GameObject* t = EnemyCatalog::GetTemplate(id);
    if (!t) data.Warn(key, "unknown enemy kind \"" + id + "\"; left empty");
    return t;
}

void ApplyEventTuning(SpawnerTuning& s, const DataFile& d) {
    const std::string t = "templates.";
    s.eventBigGoblinEnemyPrefab = Kind(d, t + "eventBigGoblinEnemyPrefab", s.eventBigGoblinEnemyPrefab.get());
    s.eventEliteSkullbreakerPrefab = Kind(d, t + "eventEliteSkullbreakerPrefab", s.eventEliteSkullbreakerPrefab.get());
    s.eventEldrynoxPrefab = Kind(d, t + "eventEldrynoxPrefab", s.eventEldrynoxPrefab.get());
    s.eventSmallEvilLootboxPrefab = Kind(d, t + "eventSmallEvilLootboxPrefab", s.eventSmallEvilLootboxPrefab.get());
    s.eventNormalEnemyPrefab = Kind(d, t + "eventNormalEnemyPrefab", s.eventNormalEnemyPrefab.get());
    s.eventBigEnemyPrefab = Kind(d, t + "eventBigEnemyPrefab", s.eventBigEnemyPrefab.get());
    s.eventChaosTrollPrefab = Kind(d, t + "eventChaosTrollPrefab", s.eventChaosTrollPrefab.get());

    const std::string c = "chaos.";
    s.eventMultiplier = d.Get(c + "eventMultiplier", s.eventMultiplier, 0.0f, 100.0f);
    s.eventDuration = d.Get(c + "eventDuration", s.eventDuration, 0.0f, 3600.0f);
    const std::string h = "treasureChest.";
    s.treasureChestImmediateLootboxCount =
        d.Get(h + "treasureChestImmediateLootboxCount", s.treasureChestImmediateLootboxCount, 0, 30);
    if (auto v = d.Numbers<float>(h + "treasureChestLootboxSpawnDelayRange", 0.0f, 60.0f); v.size() == 2)
        s.treasureChestLootboxSpawnDelayRange = {v[0], v[1]};
    if (auto v = d.Numbers<float>(h + "treasureChestLootboxMoveSpeedMultiplierRange", 0.01f, 20.0f); v.size() == 2)
        s.treasureChestLootboxMoveSpeedMultiplierRange = {v[0], v[1]};
    if (auto v = d.Numbers<float>("eventColor", 0.0f, 1.0f); v.size() == 4) s.eventColor = {v[0], v[1], v[2], v[3]};
    s.eventToggleIndex = d.Get("eventToggleIndex", s.eventToggleIndex, 0, 16);

    const std::string g = "goblin.";
    s.goblinCheckInterval = d.Get(g + "goblinCheckInterval", s.goblinCheckInterval, 0.1f, 3600.0f);
    s.goblinChanceIncreaseInterval = d.Get(g + "goblinChanceIncreaseInterval", s.goblinChanceIncreaseInterval, 0.1f, 3600.0f);
}

// After the portals (201): the spawner exists and its goblin template is set.
MyGame::ScenePart runEvents("TD", 202, "RunEvents", [](engine::Scene&) {
    EnemySpawnerBody* spawner = EnemySpawnerBody::Running();
    if (!spawner) return;
    const DataFile data("events.json");
    SpawnerTuning t = spawner->Tuning();
    ApplyEventTuning(t, data);
    spawner->SetTuning(t);
    spawner->goblinSpawnChance = data.Get("goblin.goblinSpawnChance", spawner->goblinSpawnChance, 0.0f, 1.0f);
    spawner->currentGoblinSpawnChance = spawner->goblinSpawnChance;
    spawner->buttonHighlightManager = engine::FindObjectOfType<ButtonHighlightManager>(true);
    // The chaos event tints the sky and the light under the archer.
    if (GameObject* sky = GameObject::Find("BackgroundImageSKY"))
        spawner->eventSprites[0] = sky->GetComponent<engine::SpriteRenderer>();
    if (GameObject* spot = GameObject::Find("ArcherSpotlight")) spawner->eventLights[0] = spot->GetComponent<engine::Light2D>();
    spawner->RememberEventColours();
    // The milestone guide points at FIGHT BOSS where the run would put its own hand.
    MilestoneManager::hooks.firstBossPointerPlacement = [](engine::RectTransform*& anchor, engine::Vector2& offset,
                                                           GuidePointer::PointDirection& direction) {
        EnemySpawnerBody* run = EnemySpawnerBody::Running();
        engine::GameObject* at = nullptr;
        if (!run || !run->TryGetFirstBossPointerPlacement(at, offset, direction)) return false;
        anchor = at ? engine::RectTransform::Of(at) : nullptr;
        return anchor != nullptr;
    };
});

}  // namespace
