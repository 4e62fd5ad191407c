#pragma once
// Turns a node's description template into the info panel's rich text for a level: each
// value in green and, below the cap, the next level's gain in grey.
//
//   {POINTS}                   the level
//   {COOLDOWN_TEXT}            auto-cast interval (UnlockAutoCast)
//   {THORNS_TEXT}              thorns stack interval (ReduceThornsCooldown)
//   {HOPS_TEXT}                target hops (IncreaseTargetHopDepth)
//   {CHAIN_LIGHTNING_TARGETS}  chain-lightning jumps in total
//   {KIND} / {KIND%}           an effect kind's amount, plain or as a percentage
// Anything else in braces and capitals reads "?". Numbers use the invariant culture.
#include <string>
#include <string_view>

class PassiveSkill;

class SkillDescriptionFormatter {
public:
    static constexpr int THORNS_BASE_CD = 15;

    static std::string Format(const PassiveSkill* skill, int level);
    static std::string Colorize(std::string_view text);
    static std::string ColorizeIncrement(std::string_view text);
    static std::string FormatSeconds(float seconds);
    // The patterns "0.#" (1) and "0.###" (3).
    static std::string FormatNumber(double value, int maxDecimals);
};
