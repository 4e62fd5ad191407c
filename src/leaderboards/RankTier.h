#pragma once
// The six league tiers a standard board placement falls into, best last. The rank screen
// (rewards/ranks) names its tiers with these and the board client keeps its page's tier.
enum class RankTier { Bronze = 0, Silver = 1, Gold = 2, Platinum = 3, Emerald = 4, Diamond = 5 };
