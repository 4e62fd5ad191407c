#pragma once
// The one-time store rating prompt. For now it only records that a moment worth asking
// came (the first orb a player equips); the prompt itself is shown elsewhere later.
class StoreReviewPromptController {
public:
    // Queues the prompt unless it was asked after an orb, rated or dismissed before.
    static void NotifyOrbEquippedByPlayer();
    static bool IsPromptQueued() { return queued_; }
    static void ClearQueuedPrompt() { queued_ = false; }

private:
    static inline bool queued_ = false;
};
