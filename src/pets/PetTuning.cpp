/*
 * Supplies the default bond cost curve and reads the wall figures' numbers from the data file over
 * their built-in defaults.
 */
#include "pets/PetTuning.h"

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"

engine::AnimationCurve PetTuning::DefaultUpgradeCostCurve() {
    // The cost climbs faster at higher keys: 25 at 0, 125 at 10, 350 at 20, 750 at 30 and 2000 at
    // 50.
    return engine::AnimationCurve({{0, 25, 0, 0}, {10, 125, 0, 0}, {20, 350, 0, 0}, {30, 750, 0, 0}, {50, 2000, 0, 0}});
}

PetWallTuning ReadPetWallTuning(const MyGame::DataFile& data) {
    PetWallTuning t;
    using Table = MyGame::TuningTable<PetWallTuning>;
    // Built once, on the first call, and shared by later ones. Each entry names a key, its member
    // and the bounds of its range. Zero is within range for the deer's walk range and speed, and
    // either one at zero turns the walk off in PetWallFigures.
    static const Table table{
        Table::Field("worldSpawnSpacing", &PetWallTuning::worldSpawnSpacing, 0.0f, 10.0f),
        Table::Field("wispIdleMinCount", &PetWallTuning::wispIdleMinCount, 1, 4),
        Table::Field("wispIdleRadiusX", &PetWallTuning::wispIdleRadiusX, 0.0f, 5.0f),
        Table::Field("wispIdleRadiusY", &PetWallTuning::wispIdleRadiusY, 0.0f, 5.0f),
        Table::Field("wispIdleAngularSpeed", &PetWallTuning::wispIdleAngularSpeed, 0.0f, 50.0f),
        Table::Field("wispVisualScaleMultiplier", &PetWallTuning::wispVisualScaleMultiplier, 0.01f, 10.0f),
        Table::Field("deerIdleWalkRangeX", &PetWallTuning::deerIdleWalkRangeX, 0.0f, 5.0f),
        Table::Field("deerIdleWalkSpeed", &PetWallTuning::deerIdleWalkSpeed, 0.0f, 50.0f),
        Table::Field("deerIdleAnimationSpeed", &PetWallTuning::deerIdleAnimationSpeed, 0.0f, 10.0f),
    };
    MyGame::ApplyTuning(data, table, t, "field.");
    return t;
}
