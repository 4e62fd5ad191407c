#pragma once
// The boss display of the eternal run: the boss's hit and health, those of the
// boss on the field while there is one, else a prediction for the current
// world's boss with the world number. Shown only with the options' boss display
// switch on and the eternal-run flag set; refreshed once every updateInterval.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Label.h"

class EnemyMovement;
class EnemySpawner;

class BossHUD : public engine::Behaviour<BossHUD> {
public:
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Label> bossDmgText;
    engine::Ref<engine::Label> bossHpText;
    std::string dmgLabel = "Boss DMG:";
    std::string hpLabel = "Boss HP:";
    float updateInterval = 1.0f;
    std::string placeholder = "\u2014";
    engine::Ref<EnemySpawner> spawner;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // One pass of the refresh loop.
    void Refresh();
    void ShowPreviewOrPlaceholders();
    void ShowPlaceholders();
    EnemyMovement* FindFirstActiveBoss();
    void UpdateTexts(EnemyMovement* shown);

private:
    engine::Routine MainLoop();
    void SetPanelShown(bool shown);
    static void Write(engine::Label* label, const std::string& text);

    engine::Ref<EnemyMovement> boss;
    engine::RoutineHandle loop;
    std::vector<EnemyMovement*> enemyScratch;
};
