#include "eternal/EternalRunModifierIconLibrary.h"

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRegistry.h"
#include "support/EngineFixture.h"

namespace {

using Lib = EternalRunModifierIconLibrary;
using Id = EternalRunModifierId;

Lib::IconCanvas Draw(Id id) {
    Lib::IconCanvas c;
    Lib::DrawIcon(c, id);
    return c;
}

TEST(EternalRunModifierIcons, PrimitivesCoverPixelsByTheirCentres) {
    Lib::IconCanvas rect;
    rect.FillRect(58, 58, 12, 12);
    EXPECT_EQ(rect.CoveredCount(), 13 * 13) << "a 12 x 12 rectangle covers 13 x 13 pixels";
    EXPECT_TRUE(rect.At(58, 58));
    EXPECT_TRUE(rect.At(70, 70));
    EXPECT_FALSE(rect.At(71, 70));

    // A ring of width 7 about radius 21: centres 17.5 .. 24.5 from its middle.
    Lib::IconCanvas ring;
    ring.DrawCircle(52, 78, 21, 7);
    EXPECT_TRUE(ring.At(52 + 20, 78)) << "20.5 from the centre";
    EXPECT_FALSE(ring.At(52 + 25, 78)) << "25.5 from the centre";
    EXPECT_FALSE(ring.At(52, 78)) << "the middle stays clear";

    // Shapes past the border are clipped.
    Lib::IconCanvas edge;
    edge.FillCircle(0, 0, 10);
    edge.DrawLine(-50, 127, 200, 127, 2);
    EXPECT_TRUE(edge.At(0, 0));
    EXPECT_TRUE(edge.At(127, 127));
    EXPECT_FALSE(edge.At(-1, 0));
}

TEST(EternalRunModifierIcons, PictogramsAsDrawn) {
    // The heavy-armour shield: a clear hole of radius 19 at (64, 69), crossed by its line.
    const Lib::IconCanvas shield = Draw(Id::HeavyArmor);
    EXPECT_FALSE(shield.At(55, 69)) << "inside the hole, off the line";
    EXPECT_TRUE(shield.At(64, 69)) << "the line drawn after the hole";
    EXPECT_TRUE(shield.At(40, 60)) << "the shield around it";

    // None, and 7 which names no modifier, are the crossed-out circle; the two ids without a
    // catalogue entry still have pictures of their own.
    const Lib::IconCanvas none = Draw(Id::None);
    const Lib::IconCanvas seven = Draw(static_cast<Id>(7));
    for (int y = 0; y < Lib::IconSize; ++y)
        for (int x = 0; x < Lib::IconSize; ++x) ASSERT_EQ(none.At(x, y), seven.At(x, y)) << x << "," << y;
    EXPECT_TRUE(none.At(64, 64)) << "the stroke through the middle";
    EXPECT_GT(Draw(Id::EliteParade).CoveredCount(), 0);
    EXPECT_NE(Draw(Id::TwinThreat).CoveredCount(), none.CoveredCount());
}

class EternalRunModifierIconSprites : public vtest::EngineTest {};

TEST_F(EternalRunModifierIconSprites, OneNamedSpritePerIdDrawnOnce) {
    auto gold = Lib::GetIcon(Id::GoldRush);
    ASSERT_TRUE(gold);
    EXPECT_EQ(gold->name(), "EternalModifierIcon_GoldRush");
    EXPECT_EQ(Lib::GetIcon(Id::GoldRush), gold) << "the same sprite twice";
    EXPECT_EQ(engine::SpriteRegistry::Get("EternalModifierIcon_GoldRush"), gold) << "images find it by name";
    EXPECT_EQ(Lib::IconName(static_cast<Id>(7)), "EternalModifierIcon_7");
    EXPECT_EQ(gold->texture()->GetPixel(52 + 20, 78), engine::Color::White());
    EXPECT_EQ(gold->texture()->GetPixel(52, 78), engine::Color::Clear());

    // A fresh world empties the registry; the kept icon is found by its name again.
    engine::Application::ResetForTests();
    EXPECT_EQ(Lib::GetIcon(Id::GoldRush), gold);
    EXPECT_EQ(engine::SpriteRegistry::Get("EternalModifierIcon_GoldRush"), gold);
}

}  // namespace
