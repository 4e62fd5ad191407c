/*
 * Fills a skill's description template with values for a given level and wraps them in colour
 * tags. Format first handles the placeholders that need their own wording, then matches the
 * remaining ones against effect type names, and last turns what is still unfilled into a question
 * mark. That order matters, because a special placeholder left in the text would end up as the
 * question mark. It keeps no state of its own between calls, but the chain-lightning total is read
 * from the skill tree manager or its hooks.
 */
#include "progression/SkillDescriptionFormatter.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <vector>

#include "engine/data/TextFormat.h"
#include "engine/math/Mathf.h"
#include "progression/PassiveSkill.h"
#include "progression/SkillTreeManager.h"

namespace {

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    // An empty search string matches at each position, so the loop below would not end.
    if (what.empty()) return;
    size_t pos = 0;
    while ((pos = text.find(what, pos)) != std::string::npos) {
        text.replace(pos, what.size(), with);
        // Moves past the inserted text, so a replacement that contains the placeholder is not
        // expanded again.
        pos += with.size();
    }
}

std::string Times(int n) { return std::to_string(n) + (n == 1 ? " time" : " times"); }

}  // namespace

std::string SkillDescriptionFormatter::Colorize(std::string_view text) {
    return "<color=#00FF00>" + std::string(text) + "</color>";
}

std::string SkillDescriptionFormatter::ColorizeIncrement(std::string_view text) {
    return "<color=#999999>" + std::string(text) + "</color>";
}

std::string SkillDescriptionFormatter::FormatNumber(double value, int maxDecimals) {
    return engine::text::FormatPattern(value, maxDecimals <= 0 ? "0" : "0." + std::string(static_cast<size_t>(maxDecimals), '#'));
}

std::string SkillDescriptionFormatter::FormatSeconds(float seconds) {
    return FormatNumber(static_cast<double>(std::max(seconds, 0.0f)), 1) + "s";
}

std::string SkillDescriptionFormatter::Format(const PassiveSkill* skill, int level) {
    if (!skill) return std::string();
    std::string text = skill->description;
    const bool belowCap = level < skill->maxLevel;
    const float lv = static_cast<float>(level);

    ReplaceAll(text, "{POINTS}", Colorize(std::to_string(level)));

    if (text.find("{COOLDOWN_TEXT}") != std::string::npos) {
        if (const SkillEffect* e = skill->FindEffect(EffectType::UnlockAutoCast)) {
            float s = SkillTreeManager::CalculateAutoCastCooldownSeconds(level, e->value);
            std::string out;
            // At the cap the wording is "continuously" whatever interval was calculated; below it,
            // an interval of zero or less reads the same way.
            if (level >= skill->maxLevel || s <= 0) {
                out = "activates " + Colorize("continuously");
            } else {
                float n = SkillTreeManager::CalculateAutoCastCooldownSeconds(level + 1, e->value);
                // The preview follows the same rule one level ahead: at level 4 of 5 the next step
                // reaches the cap and reads "continuously".
                std::string next = level + 1 >= skill->maxLevel || n <= 0 ? "continuously" : FormatSeconds(n);
                out = "activates every " + Colorize(FormatSeconds(s)) + ColorizeIncrement(" (next: " + next + ")");
            }
            ReplaceAll(text, "{COOLDOWN_TEXT}", out);
        }
    }

    if (text.find("{THORNS_TEXT}") != std::string::npos) {
        if (const SkillEffect* e = skill->FindEffect(EffectType::ReduceThornsCooldown)) {
            // Kept at one second or more. With a value of 2 at level 3 the interval is 15 - 6 = 9,
            // and the preview takes off one more step to give 7.
            int interval = std::max(THORNS_BASE_CD - engine::Mathf::RoundToInt(e->value * lv), 1);
            std::string out = "generates a stack every " + Colorize(std::to_string(interval) + "s");
            if (belowCap) {
                int next = std::max(interval - engine::Mathf::RoundToInt(e->value), 1);
                out += " " + ColorizeIncrement("(next: " + std::to_string(next) + "s)");
            }
            ReplaceAll(text, "{THORNS_TEXT}", out);
        }
    }

    if (text.find("{HOPS_TEXT}") != std::string::npos) {
        if (const SkillEffect* e = skill->FindEffect(EffectType::IncreaseTargetHopDepth)) {
            // Rounded per level before multiplying, so the total grows by the same whole step each
            // time: a step of 1 at level 1 reads "1 time", next "2 times".
            int per = engine::Mathf::RoundToInt(e->value);
            int total = level * per;
            std::string out = Colorize(Times(total));
            if (belowCap) out += " " + ColorizeIncrement("(next: " + Times(total + per) + ")");
            ReplaceAll(text, "{HOPS_TEXT}", out);
        }
    }

    if (text.find("{CHAIN_LIGHTNING_TARGETS}") != std::string::npos) {
        const auto& hooks = SkillTreeManager::Hooks;
        // A hook supplies the base when one is set; otherwise it is 8. The extra chains come from
        // their own hook, else from the live manager, else stay 0.
        int base = hooks.baseChainLightningAmount ? std::max(0, hooks.baseChainLightningAmount()) : 8;
        int extra = 0;
        if (hooks.totalChainLightningExtraChains) extra = hooks.totalChainLightningExtraChains();
        else if (SkillTreeManager::Instance) extra = SkillTreeManager::Instance->chainLightningAdditionalChains;
        const SkillEffect* e = skill->FindEffect(EffectType::IncreaseChainLightningChains);
        int own = e ? engine::Mathf::RoundToInt(e->value * lv) : 0;
        // Splits this skill's share from the rest so that the next level can be worked out. Base
        // 8, extra 5, value 2 and level 1 give own 2 and others 11: 13 now, 15 next. The clamp
        // covers an extra total smaller than the own share.
        int others = base + std::max(extra - own, 0);
        std::string out = Colorize(std::to_string(others + own));
        // A skill without the effect still shows the total, but has no gain to preview.
        if (e && belowCap) {
            int next = others + engine::Mathf::RoundToInt(e->value * static_cast<float>(level + 1));
            out += " " + ColorizeIncrement("(next: " + std::to_string(next) + ")");
        }
        ReplaceAll(text, "{CHAIN_LIGHTNING_TARGETS}", out);
    }

    static const std::regex effectPattern(R"(\{([A-Z_]+)(%?)\})");
    // The matches hold iterators into the text, so it must stay unchanged until their replacements
    // have been built as separate strings.
    std::vector<std::smatch> matches;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), effectPattern); it != std::sregex_iterator(); ++it)
        matches.push_back(*it);
    std::vector<std::pair<std::string, std::string>> replacements;
    for (const std::smatch& m : matches) {
        std::optional<EffectType> kind = EffectTypeFromName(m[1].str());
        if (!kind) continue;
        const SkillEffect* e = skill->FindEffect(*kind);
        if (!e) continue;
        const float v = e->value;
        std::string current, step;
        // Health reads as a percentage even without the percent sign. A value of 0.05 at level 3
        // gives 15% with a step of 5%; the goblin spawn chance is multiplied by 10000 instead of
        // 100.
        if (m[2].str() == "%" || *kind == EffectType::IncreaseHealth) {
            float factor = *kind == EffectType::IncreaseGoblinSpawnChance ? 10000.0f : 100.0f;
            current = FormatNumber(static_cast<double>(v * lv * factor), 1) + "%";
            step = FormatNumber(static_cast<double>(factor * v), 1) + "%";
        } else if (*kind == EffectType::IncreaseMaxOfflineTime) {
            // Multiplied by 60 for minutes: 0.5 at level 2 reads 60min, with a step of 30min.
            current = FormatNumber(static_cast<double>(v * lv * 60.0f), 1) + "min";
            step = FormatNumber(static_cast<double>(v * 60.0f), 1) + "min";
        } else {
            current = FormatNumber(static_cast<double>(v * lv), 3);
            step = FormatNumber(static_cast<double>(v), 3);
        }
        std::string out = Colorize(current);
        if (belowCap) out += " " + ColorizeIncrement("(+" + step + ")");
        replacements.emplace_back(m[0].str(), std::move(out));
    }
    // A placeholder used twice has two equal entries; the first replaces both places and the
    // second finds nothing.
    for (const auto& [placeholder, out] : replacements) ReplaceAll(text, placeholder, out);

    static const std::regex leftover(R"(\{[A-Z_]+%?\})");
    return std::regex_replace(text, leftover, "?");
}
