#pragma once
// Damage dealt per source during a fight. The meter's panel builds on these totals.
#include <map>
#include <string>

#include "combat/feedback/DamageEvent.h"
#include "engine/core/Component.h"

class DamageMeterManager : public engine::Behaviour<DamageMeterManager> {
public:
    static inline DamageMeterManager* Instance = nullptr;

    void ReportDamage(const DamageEvent& event);
    void ResetMeter();
    engine::BigDouble TotalFor(const std::string& sourceId) const;
    int EventCount() const { return eventCount_; }

    void Awake() override;
    void OnDestroy() override;

private:
    std::map<std::string, engine::BigDouble> totals_;
    int eventCount_ = 0;
};
