#pragma once
// The scene objects the run loop drives: built by the run's scene parts and handed to the
// spawner as one record (EnemySpawner::SetSceneRefs); any of them may be absent.
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Collider2D;
class Button;
class Toggle;
class Label;
class Image;
class Animator;
}  // namespace engine

class LifeManager;

struct SpawnerSceneRefs {
    // Root under which spawned enemies and field objects live.
    engine::Ref<engine::GameObject> fieldRoot;
    engine::Ref<LifeManager> lifeManager;
    engine::Ref<engine::Collider2D> spawnPanel;
    engine::Ref<engine::Collider2D> portalSpawnPanel;
    engine::Ref<engine::Collider2D> overflowPortalSpawnPanel;
    engine::Ref<engine::Button> spawnBossButton;
    engine::Ref<engine::Toggle> autoProgressToggle;
    engine::Ref<engine::Label> bossTimerText;
    engine::Ref<engine::GameObject> bossTimerBackground;
    engine::Ref<engine::Image> bossTimerFillImage;
    engine::Ref<engine::Label> worldStageText;
    engine::Ref<engine::Label> stageText;
    engine::Ref<engine::Label> waveText;
    engine::Ref<engine::Label> victoryText;
    engine::Ref<engine::GameObject> BossFightScreen;
    engine::Ref<engine::Label> bossFightScreenTitle;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> prestigeBoostEffect;
    engine::Ref<engine::GameObject> firstBossPointerPrefab;
    engine::Ref<engine::GameObject> firstBossPointerAnchor;
};
