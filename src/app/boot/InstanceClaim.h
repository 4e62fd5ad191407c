#pragma once
// What a one-of component learnt from its one-instance claim (SingletonSlot::ClaimInstance)
// as it woke, and whether it is being torn down. A component that lost the claim is a second
// copy whose object is already going, so its later lifecycle calls leave the game alone; one
// that never woke has neither won nor lost, which some rooms treat as the winner's state and
// some as the loser's, so both questions are kept apart.
//
//   void FlaskManagerBody::Awake() {
//       if (!claim_.Record(ClaimInstance())) return;
//       ...
//   }
//   void FlaskManagerBody::Start() { if (claim_.Lost()) return; ... }
class InstanceClaim {
public:
    // Keeps the claim's outcome and hands it back.
    bool Record(bool won) {
        outcome_ = won ? Outcome::Held : Outcome::Lost;
        return won;
    }
    bool Held() const { return outcome_ == Outcome::Held; }
    bool Lost() const { return outcome_ == Outcome::Lost; }

    // From the first line of its teardown on, readers see the component as going.
    void BeginTearDown() { tearingDown_ = true; }
    bool TearingDown() const { return tearingDown_; }

private:
    enum class Outcome : unsigned char { Untried, Held, Lost };
    Outcome outcome_ = Outcome::Untried;
    bool tearingDown_ = false;
};
