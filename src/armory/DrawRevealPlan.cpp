/*
 * Holds the reveal timings per tier: a higher tier has longer waits, larger scales and higher
 * pitches, while dimmedAlpha falls and endStepDelay stays 0.11.
 */
#include "armory/DrawRevealPlan.h"

namespace DrawReveal {

// Tiers outside 0 to 3 are clamped. Values are positional, so reordering Profile's fields shifts
// them.
Profile ForTier(int tier) {
    switch (std::clamp(tier, 0, 3)) {
        case 1:
            return {1.08f, 0.20f, 0.20f, 0.04f, 0.095f, 0.07f, 0.28f, 0.11f, 0.095f, 0.18f, 0.30f, 0.28f, 0.14f,
                    0.60f, 0.90f, 1.02f};
        case 2:
            return {1.10f, 0.18f, 0.21f, 0.045f, 0.10f, 0.075f, 0.30f, 0.11f, 0.10f, 0.20f, 0.32f, 0.30f, 0.15f,
                    0.61f, 0.93f, 1.06f};
        case 3:
            return {1.12f, 0.16f, 0.22f, 0.05f, 0.11f, 0.08f, 0.32f, 0.11f, 0.11f, 0.22f, 0.34f, 0.32f, 0.17f,
                    0.62f, 0.97f, 1.10f};
        default:
            return {1.06f, 0.24f, 0.19f, 0.035f, 0.09f, 0.065f, 0.26f, 0.11f, 0.09f, 0.16f, 0.28f, 0.26f, 0.12f,
                    0.58f, 0.84f, 0.98f};
    }
}

}  // namespace DrawReveal
