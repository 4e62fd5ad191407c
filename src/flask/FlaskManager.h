#pragma once
// The soul flask as the combat field feeds it: boss souls, full draw charges and
// the soul-particle chance of a kill. The flask's draws and display are its own.
#include <optional>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class LifeManager;

class FlaskManager : public SingletonBehaviour<FlaskManager> {
public:

    int chargeCapacity = 100;     // souls in one draw charge
    int soulBankCapacity = 300;   // souls the bank holds
    bool hasSoulBank = true;
    int bankedSouls = 0;
    int fullDrawChargesGranted = 0;

    // Adds the souls (capped by the bank) and counts the display up over 1.42 s.
    engine::Routine AnimateAddSouls(int amount);
    // Souls for a boss kill: capacity x (50 % less 1 % per world after the first, at least 1 %).
    int GetBossSoulRewardForCurrentWorld() const;
    void GrantFullDrawChargeReward();

    static float CalculateEffectiveSoulParticleChance(float baseChance, const LifeManager* life, float maxBeforeFlask,
                                                      std::optional<float> flaskMultiplierOverride);

    void Awake() override;
    void OnDestroy() override;
};
