/*
 * Shows its button only while an eternal wave is active and passes a tap on to the spawner.
 */
#include "run/ReturnToNormalButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "run/EnemySpawner.h"
#include "state/RunView.h"

void ReturnToNormalButton::Awake() {
    if (!button) button = GetComponent<engine::Button>();
    if (!button) return;
    button->onClick.Clear();
    click_ = button->onClick.Subscribe([this] { OnClickReturn(); });
}

void ReturnToNormalButton::RefreshVisibility() {
    if (button) button->gameObject()->SetActive(RunView::IsEternalWaveActive());
}

void ReturnToNormalButton::OnClickReturn() {
    // A spawner set on the component wins over the global one; with neither, the tap does nothing.
    EnemySpawner* spawner = enemySpawner ? enemySpawner.get() : EnemySpawner::Instance;
    if (spawner) spawner->ReturnToNormalRun();
}
