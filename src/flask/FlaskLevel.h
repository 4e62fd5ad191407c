#pragma once
// The flask's level, the draws counted towards the next one, and the charges the level
// opened (the eternal slot plays at level 1 and counts nothing). The level and the count
// are saved as they change; the charges follow from the level. Owned by the flask;
// included only by the flask's own sources (and their tests).
//
//   level.Load(levelCount, eternal);  ...;  level.LoadDrawCount(eternal);
//   level.CountDraw();                                    // a dealt draw, saved
//   if (level.DrawsThisLevel() >= needed) level.LevelUp(levelCount);
class FlaskLevel {
public:
    int Current() const { return level_; }
    int DrawsThisLevel() const { return drawsThisLevel_; }
    int UnlockedCharges() const { return unlockedCharges_; }

    // The saved level within 1..levelCount; always 1 in the eternal slot.
    void Load(int levelCount, bool eternal);
    // The saved count; an eternal slot's count is put back to 0 (and saved).
    void LoadDrawCount(bool eternal);
    // A draw counted, written and saved.
    void CountDraw();
    // One level up (never past the last), the count back to 0; both written, not yet saved.
    void LevelUp(int levelCount);
    // Back to level 1 with no draws counted; written, not yet saved.
    void ResetForPrestige();
    // A level and a count from outside the store (a test's set-up); nothing written.
    void Set(int level, int drawsThisLevel);

    void SetUnlockedCharges(int charges) { unlockedCharges_ = charges; }
    void UnlockOneMoreCharge() { ++unlockedCharges_; }

private:
    int level_ = 1;
    int drawsThisLevel_ = 0;
    int unlockedCharges_ = 1;
};
