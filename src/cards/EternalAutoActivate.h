#pragma once
// The player's switch for taking arriving eternal cards at once ("EternalAutoActivateCards",
// one for both slots; off until the player turns it on). Owned by the soul armory, which shows the
// switch in the eternal slot and takes the cards; included only by the soul cards' own
// sources (and their tests).
//
//   autoActivate.Load();
//   if (autoActivate.Enabled()) ...take the card...
class EternalAutoActivate {
public:
    // The stored choice; nothing stored keeps the current value.
    void Load();
    // Stored at once.
    void Set(bool enabled);
    bool Enabled() const { return enabled_; }

private:
    bool enabled_ = false;
};
