/*
 * Keeps the essence count, its labels and its stored copy in step. Adding, deducting and resetting
 * change the number and then go through Changed, which redraws, saves and only then raises the
 * event. Start loads the count and redraws without raising, so a listener has to read the first
 * value itself.
 */
#include "economy/EssenceText.h"

#include <string>

#include "app/save/PPAdapter.h"
#include "economy/CurrencyBalance.h"
#include "economy/EconomySaveKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Label.h"

namespace {
}

void EssenceText::IncreaseValue(int amount) {
    essenceCount += amount;
    Changed();
}

bool EssenceText::DeductEssences(int amount) {
    // The check comes before any write, so a refusal neither saves nor raises. Holding 5, a cost
    // of 5 passes and leaves 0.
    if (essenceCount < amount) return false;
    essenceCount -= amount;
    Changed();
    return true;
}

void EssenceText::SetStartingEssences() {
    essenceCount = BASE_STARTING_ESSENCES;
    Changed();
}

void EssenceText::Changed() {
    UpdateText();
    SaveEssenceCount();
    OnEssenceChanged.Raise();
}

void EssenceText::UpdateText() {
    std::string text = std::to_string(essenceCount);
    if (textMesh) textMesh->SetText(text);
    // Moves the string away, so this has to stay its last use.
    if (skillTreeEssence) skillTreeEssence->SetText(std::move(text));
    if (pingSignal) pingSignal->SetActive(essenceCount > 9);
}

void EssenceText::SaveEssenceCount() {
    MyGame::PPAdapter::SetInt(EconomySaveKeys::EssenceCount, essenceCount);
    MyGame::PPAdapter::Save();
}

void EssenceText::Awake() {
    if (!ClaimInstance()) return;
    if (!textMesh) textMesh = GetComponent<engine::Label>();
}

void EssenceText::Start() {
    essenceCount = CurrencyBalance::Loaded(EconomySaveKeys::EssenceCount,
                                           MyGame::PPAdapter::GetInt(EconomySaveKeys::EssenceCount, BASE_STARTING_ESSENCES));
    UpdateText();
}

void EssenceText::OnDestroy() {
    ReleaseInstance();
}
