// The hold before the first boss and its hand.
#include "run/FirstBossGuide.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "run/BossButton.h"
#include "run/EnemySpawner.h"
#include "run/RunFlow.h"
#include "run/RunNeighbours.h"
#include "run/SpawnerSceneRefs.h"
#include "run/SpawnerTuning.h"

// CanHold refuses while a hold is on or once the guide is done, so a second call changes nothing,
// not even the wave or the save.
void FirstBossGuide::TryEnterHold(Host& host) {
    if (!CanHold(host.IsEternalBoost(), host.CurrentWorld())) return;
    const SpawnerSceneRefs& refs = host.SceneObjects();
    // Set before ShowPointer runs, because Pointing answers false until active_ is true and no
    // hand would appear.
    active_ = true;
    host.Flow().SetBattleBoss(false);
    host.SetCurrentWave(4);
    if (refs.spawnBossButton) refs.spawnBossButton->interactable = true;
    BossButton::SetLabel(refs, EnemySpawner::BossButtonLabelFightBoss);
    host.RestoreBossButtonState();
    ShowPointer(host);
    // Saved last, so the record is written after the wave, the boss flag and the button are
    // settled.
    host.SaveRun();
}

bool FirstBossGuide::HasRequiredAttackLevel(const SpawnerTuning& tuning) {
    int level = RunNeighbours::AttackUpgradeLevel();
    // The floor of 1 means a tuned requirement of 0 or less still asks for one level; a
    // requirement of 3 refuses level 2 and accepts 3.
    return level >= 0 && level >= std::max(1, tuning.firstBossPointerRequiredAttackLevel);
}

bool FirstBossGuide::ShouldShowPointer(const Host& host) const {
    return Pointing(host.IsEternalBoost(), host.CurrentWorld()) && BossButton::IsVisible(host.SceneObjects()) &&
           HasRequiredAttackLevel(host.DesignerRecord());
}

bool FirstBossGuide::TryGetPointerPlacement(const Host& host, engine::GameObject*& anchor, engine::Vector2& offset,
                                            PointDirection& direction) {
    const SpawnerSceneRefs& refs = host.SceneObjects();
    const SpawnerTuning& tuning = host.DesignerRecord();
    // An anchor named by the scene wins over the boss button. With neither the anchor is null and
    // the result false, though all three outputs have been written by then.
    anchor = refs.firstBossPointerAnchor ? refs.firstBossPointerAnchor.get()
                                         : (refs.spawnBossButton ? refs.spawnBossButton->gameObject() : nullptr);
    offset = tuning.firstBossPointerOffset;
    direction = tuning.firstBossPointerDirection;
    return BossButton::IsVisible(refs) && anchor && anchor->activeInHierarchy();
}

void FirstBossGuide::ShowPointer(Host& host) {
    const SpawnerTuning& tuning = host.DesignerRecord();
    const SpawnerSceneRefs& refs = host.SceneObjects();
    if (!tuning.useLegacyFirstBossPointer) {
        // The milestone guide points at the button through the placement query.
        HidePointer();
        return;
    }
    // A hand that already exists is kept as it is, so repeated calls never stack a second one.
    if (!ShouldShowPointer(host) || pointer_ || !refs.firstBossPointerPrefab) return;
    engine::GameObject* anchor = nullptr;
    engine::Vector2 offset{};
    PointDirection direction = tuning.firstBossPointerDirection;
    if (!TryGetPointerPlacement(host, anchor, offset, direction)) return;
    if (!RunNeighbours::RequestBossGuidePointer() || !RunNeighbours::OwnsBossGuidePointer()) return;
    engine::GameObject* pointer = engine::Instantiate(refs.firstBossPointerPrefab.get(), &anchor->transform(), false);
    if (!pointer) return;
    // Both branches place the hand relative to the anchor, its parent: UI objects by anchored
    // position, others by local position.
    if (auto* rect = engine::RectTransform::Of(pointer)) rect->anchoredPosition = offset;
    else pointer->transform().SetLocalPosition({offset.x, offset.y, 0.0f});
    if (auto* hand = pointer->GetComponent<GuidePointer>()) hand->SetDirection(direction);
    pointer_ = pointer;
}

void FirstBossGuide::HidePointer() {
    // The claim on the pointer is released even when no hand was made.
    engine::GameObject* pointer = pointer_.get();
    pointer_ = nullptr;
    if (pointer) engine::Destroy(pointer);
    RunNeighbours::ReleaseBossGuidePointer();
}
