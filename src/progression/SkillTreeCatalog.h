#pragma once
// The skill-tree nodes the game ships, read once from data/skillTreePassiveSkills.json.
//
// The nodes live for the whole process, like loaded assets: the tree screen's layout mode
// may move a node in memory and the next scene sees it moved. Prerequisites name other
// nodes by asset name; an unknown name is dropped with a warning. Each node's icon is a
// generated sprite "skill_<asset name>".
#include <memory>
#include <string_view>
#include <vector>

#include "progression/PassiveSkill.h"

class SkillTreeCatalog {
public:
    static constexpr std::string_view FileName = "skillTreePassiveSkills.json";

    // The nodes in file order (loaded on first use).
    static const std::vector<PassiveSkill*>& All();
    // Replaces the nodes (tests); the catalogue takes ownership.
    static void Use(std::vector<std::unique_ptr<PassiveSkill>> nodes);
    static void Reset();
};
