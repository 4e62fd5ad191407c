/*
 * Turns fractional soul shares into whole souls, with carry_ holding the rest between calls.
 */
#include "flask/FlaskSoulEventCarry.h"

#include <cmath>

int FlaskSoulEventCarry::Plain() {
    carry_ = 0;
    return 1;
}

int FlaskSoulEventCarry::Take(float share) {
    carry_ += share;
    const int grant = static_cast<int>(std::floor(carry_));
    if (grant < 1) return 0;
    // Two shares of 0.75 give 0, then 1 with 0.5 still carried.
    carry_ -= static_cast<float>(grant);
    return grant;
}
