/*
 * Keeps the flask's level and the draws made on it, mirrored in the store except in Set, which
 * changes memory only.
 */
#include "flask/FlaskLevel.h"

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "flask/FlaskSaveKeys.h"

void FlaskLevel::Load(int levelCount, bool eternal) {
    // The eternal slot plays at level 1 without touching the stored level. The inner max keeps the
    // clamp's bounds in order when levelCount is 0.
    level_ = eternal ? 1 : std::clamp(FlaskSaveKeys::PlayerLevel.Get(), 1, std::max(1, levelCount));
}

void FlaskLevel::LoadDrawCount(bool eternal) {
    drawsThisLevel_ = FlaskSaveKeys::SpawnCounterThisLevel.Get();
    if (eternal && drawsThisLevel_ != 0) {
        drawsThisLevel_ = 0;
        FlaskSaveKeys::SpawnCounterThisLevel.Set(0);
        MyGame::PPAdapter::Save();
    }
}

void FlaskLevel::CountDraw() {
    ++drawsThisLevel_;
    FlaskSaveKeys::SpawnCounterThisLevel.Set(drawsThisLevel_);
    MyGame::PPAdapter::Save();
}

void FlaskLevel::LevelUp(int levelCount) {
    // At the top level the level stays, yet the draws still restart from zero.
    level_ = std::min(level_ + 1, levelCount);
    FlaskSaveKeys::PlayerLevel.Set(level_);
    drawsThisLevel_ = 0;
    FlaskSaveKeys::SpawnCounterThisLevel.Set(0);
}

void FlaskLevel::ResetForPrestige() {
    level_ = 1;
    drawsThisLevel_ = 0;
    FlaskSaveKeys::PlayerLevel.Set(1);
    FlaskSaveKeys::SpawnCounterThisLevel.Set(0);
}

void FlaskLevel::Set(int level, int drawsThisLevel) {
    level_ = level;
    drawsThisLevel_ = drawsThisLevel;
}
