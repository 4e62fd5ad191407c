// The run's manual events and the bonus goblin in the game scene: the event enemy
// kinds, their tuning, the scene tint and the bar toggle an event switches on, all
// from data/events.json.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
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

// A missing key keeps the fallback, but a key that names an unknown kind returns null after the
// warning. A misspelt kind in the data therefore empties the slot instead of leaving the earlier
// template in it.
GameObject* Kind(const DataFile& data, const std::string& key, GameObject* fallback) {
    if (!data.Has(key)) return fallback;
    const std::string id = data.Get<std::string>(key, std::string());
    GameObject* t = EnemyCatalog::GetTemplate(id);
    if (!t) data.Warn(key, "unknown enemy kind \"" + id + "\"; left empty");
    return t;
}

// Fits Kind to the reader shape Table::Read is given in this file: data, key and current value in,
// new value out. The current Ref serves as the fallback, so a missing key writes back what was
// there.
engine::Ref<GameObject> KindOr(const DataFile& data, const std::string& key, const engine::Ref<GameObject>& fallback) {
    return Kind(data, key, fallback.get());
}

// A range as two numbers; any other count keeps the default.
engine::Vector2 PairOr(const DataFile& data, const std::string& key, float lo, float hi, engine::Vector2 fallback) {
    // The two numbers keep their order in the data: [0.2, 0.8] gives x = 0.2 and y = 0.8, while a
    // list of one or three numbers returns the fallback whole.
    auto v = data.Numbers<float>(key, lo, hi);
    return v.size() == 2 ? engine::Vector2{v[0], v[1]} : fallback;
}
// A reader passed to Table::Read gets no limits from the table row, so this wrapper supplies them:
// 0 to 60 for both ends of the delay.
engine::Vector2 DelayRangeOr(const DataFile& data, const std::string& key, const engine::Vector2& fallback) {
    return PairOr(data, key, 0.0f, 60.0f, fallback);
}
// The lower limit is 0.01 and not 0, because these are speed multipliers and a zero would leave a
// lootbox standing still.
engine::Vector2 SpeedRangeOr(const DataFile& data, const std::string& key, const engine::Vector2& fallback) {
    return PairOr(data, key, 0.01f, 20.0f, fallback);
}

// All four channels are needed. Three numbers without an alpha do not make a colour here, and the
// fallback stays.
engine::Color ColourOr(const DataFile& data, const std::string& key, const engine::Color& fallback) {
    auto v = data.Numbers<float>(key, 0.0f, 1.0f);
    return v.size() == 4 ? engine::Color{v[0], v[1], v[2], v[3]} : fallback;
}

// Writes only the fields it lists, so the caller must start from the spawner's current tuning and
// not from a fresh struct. The paths count from the root of the data file, since runEvents applies
// the table without a prefix.
const MyGame::TuningTable<SpawnerTuning>& EventTable() {
    using Table = MyGame::TuningTable<SpawnerTuning>;
    static const Table table{
        Table::Read("templates.eventBigGoblinEnemyPrefab", &SpawnerTuning::eventBigGoblinEnemyPrefab, KindOr),
        Table::Read("templates.eventEliteSkullbreakerPrefab", &SpawnerTuning::eventEliteSkullbreakerPrefab, KindOr),
        Table::Read("templates.eventEldrynoxPrefab", &SpawnerTuning::eventEldrynoxPrefab, KindOr),
        Table::Read("templates.eventSmallEvilLootboxPrefab", &SpawnerTuning::eventSmallEvilLootboxPrefab, KindOr),
        Table::Read("templates.eventNormalEnemyPrefab", &SpawnerTuning::eventNormalEnemyPrefab, KindOr),
        Table::Read("templates.eventBigEnemyPrefab", &SpawnerTuning::eventBigEnemyPrefab, KindOr),
        Table::Read("templates.eventChaosTrollPrefab", &SpawnerTuning::eventChaosTrollPrefab, KindOr),
        Table::Field("chaos.eventMultiplier", &SpawnerTuning::eventMultiplier, 0.0f, 100.0f),
        Table::Field("chaos.eventDuration", &SpawnerTuning::eventDuration, 0.0f, 3600.0f),
        Table::Field("treasureChest.treasureChestImmediateLootboxCount",
                     &SpawnerTuning::treasureChestImmediateLootboxCount, 0, 30),
        Table::Read("treasureChest.treasureChestLootboxSpawnDelayRange",
                    &SpawnerTuning::treasureChestLootboxSpawnDelayRange, DelayRangeOr),
        Table::Read("treasureChest.treasureChestLootboxMoveSpeedMultiplierRange",
                    &SpawnerTuning::treasureChestLootboxMoveSpeedMultiplierRange, SpeedRangeOr),
        Table::Read("eventColor", &SpawnerTuning::eventColor, ColourOr),
        Table::Field("eventToggleIndex", &SpawnerTuning::eventToggleIndex, 0, 16),
        Table::Field("goblin.goblinCheckInterval", &SpawnerTuning::goblinCheckInterval, 0.1f, 3600.0f),
        Table::Field("goblin.goblinChanceIncreaseInterval", &SpawnerTuning::goblinChanceIncreaseInterval, 0.1f,
                     3600.0f),
    };
    return table;
}

// After the portals (201): the spawner exists and its goblin template is set.
// The goblin's first chance to appear, over the spawner's own default.
struct GoblinChance {
    // The chance lives in the spawner's goblin part and not in SpawnerTuning, so this small struct
    // gives the table a field to write to. runEvents fills it with the live chance first, which
    // replaces this initial value.
    float goblinSpawnChance = BonusGoblinOdds::InitialChance;
};
const MyGame::TuningTable<GoblinChance>& GoblinChanceTable() {
    using Table = MyGame::TuningTable<GoblinChance>;
    static const Table table{Table::Field("goblin.goblinSpawnChance", &GoblinChance::goblinSpawnChance, 0.0f, 1.0f)};
    return table;
}

// Order 202 matters for the tuning as well: RunPortals may already have put a chaos troll from
// spawn.json into it, and that template is the fallback when events.json has no entry of its own.
MyGame::ScenePart runEvents("TD", 202, "RunEvents", [](engine::Scene&) {
    EnemySpawnerBody* spawner = EnemySpawnerBody::Running();
    if (!spawner) return;
    const DataFile data("events.json");
    // Works on a copy: nothing read from the file reaches the spawner until SetTuning hands the
    // whole struct back.
    SpawnerTuning t = spawner->Tuning();
    MyGame::ApplyTuning(data, EventTable(), t);
    spawner->SetTuning(t);
    GoblinChance goblin{spawner->goblin.Chance()};
    MyGame::ApplyTuning(data, GoblinChanceTable(), goblin);
    spawner->goblin.SetChance(goblin.goblinSpawnChance);
    // Follows SetChance, so the chance from the data is already in place when this runs.
    spawner->goblin.BeginFromBase();
    spawner->events.SetBottomBar(engine::FindObjectOfType<ButtonHighlightManager>(true));
    // The chaos event tints the sky and the light under the archer.
    if (GameObject* sky = GameObject::Find("BackgroundImageSKY"))
        spawner->events.Tint().SetSprite(0, sky->GetComponent<engine::SpriteRenderer>());
    if (GameObject* spot = GameObject::Find("ArcherSpotlight")) spawner->events.Tint().SetLight(0, spot->GetComponent<engine::Light2D>());
    // Has to come after the sky and the light are handed over, since their present colours are the
    // ones to remember.
    spawner->events.RememberColours();
    // The milestone guide points at FIGHT BOSS where the run would put its own hand.
    MilestoneManager::SetHook(&MilestoneManager::Hooks::firstBossPointerPlacement, [](engine::RectTransform*& anchor, engine::Vector2& offset,
                                                           GuidePointer::PointDirection& direction) {
        // Looked up again at each call instead of capturing the pointer above: the hook stays
        // registered after this function ends, and the spawner may be another one, or gone, by
        // then.
        EnemySpawnerBody* run = EnemySpawnerBody::Running();
        engine::GameObject* at = nullptr;
        if (!run || !run->TryGetFirstBossPointerPlacement(at, offset, direction)) return false;
        // The run may accept and still leave the target null, or name an object without a
        // RectTransform. Both end with a null anchor, and the hook then answers false although
        // offset and direction may have been written.
        anchor = at ? engine::RectTransform::Of(at) : nullptr;
        return anchor != nullptr;
    });
});

}  // namespace
