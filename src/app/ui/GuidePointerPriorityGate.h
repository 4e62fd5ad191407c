#pragma once
// One onboarding pointer at a time. Each feature asks before showing its
// pointer and gives it up when done; a feature of higher priority takes it
// over without telling the one it replaced, so every feature checks IsOwner
// before it shows or moves its pointer and hides it once it no longer owns it.
// Lives for the whole app run, across scene loads; nothing is saved.
class GuidePointerPriorityGate {
public:
    enum class PointerOwner { None = 0, SkillTree = 1, Flask = 2, Boss = 3, Milestone = 4 };

    static bool Request(PointerOwner owner);
    static bool IsOwner(PointerOwner owner) { return owner == currentOwner_; }
    static void Release(PointerOwner owner);
    // SkillTree 50, Flask 100, Boss 200, Milestone 300; anything else 0.
    static int GetPriority(PointerOwner owner);
    static PointerOwner CurrentOwner() { return currentOwner_; }

    static void ResetStatics() { currentOwner_ = PointerOwner::None; }

private:
    static inline PointerOwner currentOwner_ = PointerOwner::None;
};
