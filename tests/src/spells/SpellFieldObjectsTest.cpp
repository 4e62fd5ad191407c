/*
 * Exercises the register of objects that spells leave on the field, kept as one list per kind.
 * Spells add and remove their own entries, while the clear calls empty whole groups of lists and
 * get rid of the objects in them. Lightning strikes have a clear of their own, so clearing the
 * projectiles must leave them alone. The register also keeps the chain link template, its jump
 * count and the thorned sprite.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "spells/SpellFieldObjects.h"
#include "support/EngineFixture.h"

namespace {

using Kind = SpellManager::FieldKind;

class SpellFieldObjectsTest : public vtest::EngineTest {
protected:
    SpellFieldObjects field;
    engine::GameObject* Listed(Kind kind, const char* name) {
        engine::GameObject* g = engine::GameObject::Create(name);
        field.Register(kind, g);
        return g;
    }
};

TEST_F(SpellFieldObjectsTest, EachKindKeepsItsOwnListAndTakesOutOneEntryACall) {
    engine::GameObject* boomerang = Listed(Kind::Boomerang, "Boomerang");
    Listed(Kind::Tornado, "Tornado");
    // Registering does not look for duplicates, so the object now has two entries. The single
    // removal at the end takes out one and leaves the other.
    field.Register(Kind::Boomerang, boomerang);  // listed twice
    // A null object is dropped on entry, so whoever walks the list meets no null from here.
    field.Register(Kind::Meteor, nullptr);
    EXPECT_EQ(field.Tracked(Kind::Boomerang).size(), 2u);
    EXPECT_EQ(field.Tracked(Kind::Tornado).size(), 1u);
    EXPECT_TRUE(field.Tracked(Kind::Meteor).empty());
    field.Unregister(Kind::Tornado, boomerang);
    EXPECT_EQ(field.Tracked(Kind::Tornado).size(), 1u) << "not of that kind";
    field.Unregister(Kind::Boomerang, boomerang);
    EXPECT_EQ(field.Tracked(Kind::Boomerang).size(), 1u);
}

TEST_F(SpellFieldObjectsTest, ClearingTheProjectilesLeavesTheStrikesAndEachClearEmptiesItsLists) {
    engine::GameObject* trap = Listed(Kind::FireTrap, "Trap");
    engine::GameObject* hole = Listed(Kind::BlackHole, "Hole");
    Listed(Kind::PiercingArrow, "Arrow");
    engine::GameObject* strike = Listed(Kind::LightningStrike, "Strike");
    // These references turn false once their object is destroyed. The plain pointers would be left
    // dangling after the frame and could not be tested.
    const engine::Ref<engine::GameObject> trapRef(trap), holeRef(hole), strikeRef(strike);
    field.ClearProjectiles();
    // Destroyed objects go at the end of the frame, so the references are read after one has run.
    Frame();
    for (Kind k : {Kind::FireTrap, Kind::BlackHole, Kind::PiercingArrow}) EXPECT_TRUE(field.Tracked(k).empty());
    EXPECT_FALSE(trapRef) << "a fire trap is destroyed";
    EXPECT_FALSE(holeRef) << "no pool to take it back: destroyed";
    ASSERT_EQ(field.Tracked(Kind::LightningStrike).size(), 1u);
    EXPECT_TRUE(strikeRef);
    field.ClearLightningStrikes();
    Frame();
    EXPECT_TRUE(field.Tracked(Kind::LightningStrike).empty());
    EXPECT_FALSE(strikeRef);
}

TEST_F(SpellFieldObjectsTest, KeepsTheChainLinkTemplateWithItsJumpsAndTheThornedSprite) {
    // Before anything is set, the jump count already has a default of 5 while the template is
    // null.
    EXPECT_EQ(field.ChainBaseAmount(), 5);
    EXPECT_EQ(field.ChainLinkTemplate(), nullptr);
    engine::GameObject* link = engine::GameObject::Create("Link");
    field.SetChainLightning(link, 7);
    field.SetThornedSprite("Thorns");
    EXPECT_EQ(field.ChainLinkTemplate(), link);
    EXPECT_EQ(field.ChainBaseAmount(), 7);
    EXPECT_EQ(field.ThornedSprite(), "Thorns");
}

}  // namespace
