#pragma once
// Where a new card's stat may roll in a world, and the grade letter of a rolled value.
// Grades are relative to the world: the same value grades lower later on.
#include <string>
#include <utility>

#include "cards/SoulCardTypes.h"

class StatRollConfig {
public:
    // (min, max) for the world; (0, 0) with an error logged for a stat without a range.
    static std::pair<float, float> GetRange(StatType stat, int world);
    // "E" … "SS" by eighths of the range; "E" when the range is empty.
    static std::string Grade(float value, StatType stat, int world);
};
