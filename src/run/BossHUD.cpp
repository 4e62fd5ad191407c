#include "run/BossHUD.h"

#include <algorithm>

#include "app/format/NumberFormatter.h"
#include "app/ui/OptionsManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyRegistry.h"
#include "engine/data/TextFormat.h"
#include "run/EnemySpawner.h"

namespace {

bool IsLive(const EnemyMovement* e) { return e && e->isActiveAndEnabled() && !e->isDead; }

}  // namespace

void BossHUD::Awake() {
    if (!spawner) spawner = EnemySpawner::Instance;
    SetPanelShown(false);
}

void BossHUD::OnEnable() { loop = StartRoutine(MainLoop()); }

void BossHUD::OnDisable() {
    StopRoutine(loop);
    loop = {};
    boss = nullptr;
    SetPanelShown(false);
}

engine::Routine BossHUD::MainLoop() {
    const float interval = std::max(0.0f, updateInterval);
    for (;;) {
        Refresh();
        co_await engine::WaitForSeconds(interval);
    }
}

void BossHUD::Refresh() {
    if (!spawner) spawner = EnemySpawner::Instance;
    if (!OptionsManager::isBossHudEnabled) {
        SetPanelShown(false);
        return;
    }
    const bool eternal = spawner && spawner->IsPrestigeBoost();
    SetPanelShown(eternal);
    if (!eternal) return;
    if (!IsLive(boss.get())) {
        EnemyMovement* current = spawner->GetCurrentBoss();
        boss = current ? current : FindFirstActiveBoss();
    }
    if (IsLive(boss.get())) UpdateTexts(boss.get());
    else ShowPreviewOrPlaceholders();
}

EnemyMovement* BossHUD::FindFirstActiveBoss() {
    if (spawner)
        if (EnemyMovement* listed = spawner->FindFirstActiveBossFromList()) return listed;
    EnemyRegistry::GetActiveEnemies(&enemyScratch, false);
    for (EnemyMovement* e : enemyScratch)
        if (e && e->isBoss && IsLive(e)) return e;
    return nullptr;
}

void BossHUD::UpdateTexts(EnemyMovement* shown) {
    if (!shown) return;
    Write(bossDmgText.get(), dmgLabel + " " + NumberFormatter::FormatStat(shown->CalculateDamage(), 1));
    Write(bossHpText.get(), hpLabel + " " + NumberFormatter::FormatStat(shown->bossHealth, 1));
}

void BossHUD::ShowPreviewOrPlaceholders() {
    if (!spawner) {
        ShowPlaceholders();
        return;
    }
    engine::BigDouble hp, dmg;
    bool special = false;
    int world = 1;
    spawner->TryGetUpcomingBossPreview(hp, dmg, special, world);
    Write(bossDmgText.get(), dmgLabel + " " + NumberFormatter::FormatStat(dmg, 1));
    Write(bossHpText.get(), hpLabel + " " + NumberFormatter::FormatStat(hp, 1) + "  W" +
                                engine::text::FormatInt(world) + (special ? " (Special)" : ""));
}

void BossHUD::ShowPlaceholders() {
    Write(bossDmgText.get(), dmgLabel + " " + placeholder);
    Write(bossHpText.get(), hpLabel + " " + placeholder);
}

void BossHUD::SetPanelShown(bool shown) {
    if (panel && panel->activeSelf() != shown) panel->SetActive(shown);
}

// Written only when it changes: the refresh runs every second whatever the values.
void BossHUD::Write(engine::Label* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}
