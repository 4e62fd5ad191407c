#pragma once
// A pickup the player collects by touching it on the field (a coin, a chest, a
// sandglass, the bonus goblin). CollectorInput finds the collider under the
// finger and hands its object's first collectable component the tap.
class ICollectable {
public:
    virtual ~ICollectable() = default;
    virtual void OnCollectedByTouch() = 0;
};
