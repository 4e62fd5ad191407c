// The scene's links: each reads as none once the object it names is gone, so a manager that
// outlives a screen or another room never calls into a freed one.
#include <gtest/gtest.h>

#include "armory/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "pets/PetSceneLinks.h"
#include "spells/SpellManager.h"
#include "src/pets/PetsTestSupport.h"

namespace {

class PetSceneLinksRefs : public pettest::PetsTest {};

TEST_F(PetSceneLinksRefs, ALinkToAnObjectThatWentReadsAsNone) {
    PetSceneLinks links;
    EXPECT_EQ(links.Levels(), nullptr);
    EXPECT_EQ(links.UpgradeButton(), nullptr);
    auto* levels = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    auto* button = engine::GameObject::Create("PetLevelUp")->AddComponent<engine::Button>();
    links.SetLevels(levels);
    links.SetUpgradeButton(button);
    EXPECT_EQ(links.Levels(), levels);
    EXPECT_EQ(links.LevelsRef().get(), levels) << "the roll reads the same reference";
    EXPECT_EQ(links.UpgradeButton(), button);

    engine::DestroyImmediate(button->gameObject());
    EXPECT_EQ(links.UpgradeButton(), nullptr);
    EXPECT_EQ(links.Levels(), levels) << "the others stay";
    links.SetLevels(nullptr);
    EXPECT_EQ(links.Levels(), nullptr);
}

}  // namespace
