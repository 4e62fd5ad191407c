#include "pets/PetTuning.h"

#include "app/data/DataFile.h"

engine::AnimationCurve PetTuning::DefaultUpgradeCostCurve() {
    return engine::AnimationCurve({{0, 25, 0, 0}, {10, 125, 0, 0}, {20, 350, 0, 0}, {30, 750, 0, 0}, {50, 2000, 0, 0}});
}

PetWallTuning ReadPetWallTuning(const MyGame::DataFile& data) {
    PetWallTuning t;
    t.worldSpawnSpacing = data.Get("field.worldSpawnSpacing", t.worldSpawnSpacing, 0.0f, 10.0f);
    t.wispIdleMinCount = data.Get("field.wispIdleMinCount", t.wispIdleMinCount, 1, 4);
    t.wispIdleRadiusX = data.Get("field.wispIdleRadiusX", t.wispIdleRadiusX, 0.0f, 5.0f);
    t.wispIdleRadiusY = data.Get("field.wispIdleRadiusY", t.wispIdleRadiusY, 0.0f, 5.0f);
    t.wispIdleAngularSpeed = data.Get("field.wispIdleAngularSpeed", t.wispIdleAngularSpeed, 0.0f, 50.0f);
    t.wispVisualScaleMultiplier = data.Get("field.wispVisualScaleMultiplier", t.wispVisualScaleMultiplier, 0.01f, 10.0f);
    t.deerIdleWalkRangeX = data.Get("field.deerIdleWalkRangeX", t.deerIdleWalkRangeX, 0.0f, 5.0f);
    t.deerIdleWalkSpeed = data.Get("field.deerIdleWalkSpeed", t.deerIdleWalkSpeed, 0.0f, 50.0f);
    t.deerIdleAnimationSpeed = data.Get("field.deerIdleAnimationSpeed", t.deerIdleAnimationSpeed, 0.0f, 10.0f);
    return t;
}
