/*
 * Checks how placeholders in a skill's description turn into coloured text for a given level. Each
 * table row builds a node, formats it and compares the whole string, tags included. Current values
 * are green, and previews of the next level are grey and vanish at the maximum level. One test
 * replaces the skill tree's static hooks and must put them back.
 */
#include "progression/SkillDescriptionFormatter.h"

#include <gtest/gtest.h>

#include "progression/PassiveSkill.h"
#include "progression/SkillTreeManager.h"
#include "support/EngineFixture.h"

namespace {

using Kind = EffectType;

// Sets just the fields the formatter tests vary; the node is a local value, and its address is
// passed to the formatter for the length of one call.
PassiveSkill Node(std::string description, int maxLevel, std::vector<SkillEffect> effects) {
    PassiveSkill n;
    n.assetName = n.skillName = "Node";
    n.description = std::move(description);
    n.maxLevel = maxLevel;
    n.effects = std::move(effects);
    return n;
}

const std::string G = "<color=#00FF00>";
const std::string Grey = "<color=#999999>";
const std::string E = "</color>";

class Formatter : public vtest::EngineTest {};

// The auto-cast time starts at 5 s and loses the effect value per level: 0.25 at level 1 leaves
// 4.75, shown as 4.8s, and zero reads "continuously". Thorns start at 15 s and stop at 1 s, so 4
// per level at level 4 shows 1s and not -1s. Hops use "time" for one and "times" for any other
// number.
TEST_F(Formatter, SpecialPlaceholders) {
    struct Case {
        const char* text;
        int maxLevel;
        std::vector<SkillEffect> effects;
        int level;
        std::string expected;
    } cases[] = {
        {"{POINTS} pts", 5, {}, 3, G + "3" + E + " pts"},
        {"{COOLDOWN_TEXT}", 5, {{Kind::UnlockAutoCast, 1}}, 2, "activates every " + G + "3s" + E + Grey + " (next: 2s)" + E},
        {"{COOLDOWN_TEXT}", 5, {{Kind::UnlockAutoCast, 1}}, 4,
         "activates every " + G + "1s" + E + Grey + " (next: continuously)" + E},
        {"{COOLDOWN_TEXT}", 5, {{Kind::UnlockAutoCast, 1}}, 5, "activates " + G + "continuously" + E},
        {"{COOLDOWN_TEXT}", 10, {{Kind::UnlockAutoCast, 0.25f}}, 1,
         "activates every " + G + "4.8s" + E + Grey + " (next: 4.5s)" + E},
        {"{THORNS_TEXT}", 5, {{Kind::ReduceThornsCooldown, 2}}, 3,
         "generates a stack every " + G + "9s" + E + " " + Grey + "(next: 7s)" + E},
        {"{THORNS_TEXT}", 5, {{Kind::ReduceThornsCooldown, 4}}, 4,
         "generates a stack every " + G + "1s" + E + " " + Grey + "(next: 1s)" + E},
        {"{HOPS_TEXT}", 3, {{Kind::IncreaseTargetHopDepth, 1}}, 1, G + "1 time" + E + " " + Grey + "(next: 2 times)" + E},
        {"{HOPS_TEXT}", 3, {{Kind::IncreaseTargetHopDepth, 1}}, 0, G + "0 times" + E + " " + Grey + "(next: 1 time)" + E},
        {"{HOPS_TEXT}", 3, {{Kind::IncreaseTargetHopDepth, 1}}, 3, G + "3 times" + E},
        {"{CHAIN_LIGHTNING_TARGETS}", 3, {{Kind::IncreaseChainLightningChains, 1}}, 1, G + "9" + E + " " + Grey + "(next: 10)" + E},
        {"{CHAIN_LIGHTNING_TARGETS}", 3, {}, 0, G + "8" + E},
    };
    for (const Case& c : cases) {
        PassiveSkill n = Node(c.text, c.maxLevel, c.effects);
        EXPECT_EQ(SkillDescriptionFormatter::Format(&n, c.level), c.expected) << c.text << " at " << c.level;
    }
}

// The offline effect is in hours and shown in minutes: 0.5 at level 2 is 60min, with 30min more to
// come. A known form of placeholder whose effect the node lacks becomes "?", while one in mixed
// case is not treated as a placeholder and stays as written.
TEST_F(Formatter, EffectPlaceholdersAndLeftovers) {
    struct Case {
        const char* text;
        int maxLevel;
        std::vector<SkillEffect> effects;
        int level;
        std::string expected;
    } cases[] = {
        {"{INCREASEDAMAGE%}", 5, {{Kind::IncreaseDamage, 0.05f}}, 2, G + "10%" + E + " " + Grey + "(+5%)" + E},
        {"{INCREASEHEALTH}", 5, {{Kind::IncreaseHealth, 0.05f}}, 1, G + "5%" + E + " " + Grey + "(+5%)" + E},
        {"{INCREASEGOBLINSPAWNCHANCE%}", 1, {{Kind::IncreaseGoblinSpawnChance, 0.0005f}}, 1, G + "5%" + E},
        {"{INCREASEMAXOFFLINETIME}", 6, {{Kind::IncreaseMaxOfflineTime, 0.5f}}, 2, G + "60min" + E + " " + Grey + "(+30min)" + E},
        {"{INCREASEACCURACY}", 5, {{Kind::IncreaseAccuracy, 12.3456f}}, 1, G + "12.346" + E + " " + Grey + "(+12.346)" + E},
        {"{INCREASECRIT%} and {INCREASECRIT%}", 2, {{Kind::IncreaseCrit, 0.01f}}, 2, G + "2%" + E + " and " + G + "2%" + E},
        {"{FOO}", 5, {}, 1, "?"},
        {"{INCREASECRIT}", 5, {{Kind::IncreaseDamage, 0.1f}}, 1, "?"},
        {"{THORNS_TEXT}", 5, {}, 1, "?"},
        {"{IncreaseDamage}", 5, {{Kind::IncreaseDamage, 0.1f}}, 1, "{IncreaseDamage}"},
        {"plain", 5, {}, 0, "plain"},
    };
    for (const Case& c : cases) {
        PassiveSkill n = Node(c.text, c.maxLevel, c.effects);
        EXPECT_EQ(SkillDescriptionFormatter::Format(&n, c.level), c.expected) << c.text << " at " << c.level;
    }
}

TEST_F(Formatter, ChainTargetsCountTheSpellsBaseAndOtherExtras) {
    SkillTreeManager::Hooks.baseChainLightningAmount = [] { return 5; };
    SkillTreeManager::Hooks.totalChainLightningExtraChains = [] { return 3; };  // 2 of them from this node
    PassiveSkill n = Node("{CHAIN_LIGHTNING_TARGETS}", 3, {{Kind::IncreaseChainLightningChains, 1}});
    // The base of 5 plus all 3 extra chains gives 8. The node's own 2 are already among those 3,
    // so adding them again would show 10.
    EXPECT_EQ(SkillDescriptionFormatter::Format(&n, 2), G + "8" + E + " " + Grey + "(next: 9)" + E);
    // The hooks are static, so without this reset the two lambdas would go on feeding 5 and 3 into
    // later tests.
    SkillTreeManager::Hooks = {};
}

}  // namespace
