#pragma once
// On the archer's animated child: hands the attack animation's release event
// to the archer among its parents.
#include <string_view>

#include "engine/core/Component.h"

class Archer;

class ArcherAnimationEventRelay : public engine::Behaviour<ArcherAnimationEventRelay> {
public:
    engine::Ref<Archer> archer;  // found among the parents when not set
    bool forwardEvents = true;

    void FireArrow();

    void Awake() override;
    bool OnAnimationEvent(std::string_view method, std::string_view argument) override;
    void OnCloned(const engine::CloneMap& map) override;
};
