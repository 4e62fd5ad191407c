/*
 * Looks assets up by path and compares the result with the very object that was registered or that
 * the registries hold. A path is tried as a registered asset or alias, then by its last part as a
 * registry name.
 */
#include "engine/render/Resources.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/SpriteRegistry.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ResourcesTest : public vtest::EngineTest {};

TEST_F(ResourcesTest, PathsResolveToRegisteredAssetsThenToRegistryNamesAndWarnOnceWhenMissing) {
    // Made before the first lookup so that it catches the warnings. The missing path is asked for
    // twice and must be logged once.
    LogCapture logs;
    auto art = Sprite::Create(Texture::Create(8, 8, Color::Red()));
    Resources::Register("Sprites/Icons/gem", art);
    Resources::Alias("Sprites/Units/hero", "archer");
    EXPECT_EQ(Resources::LoadSprite("Sprites/Icons/gem"), art);
    EXPECT_EQ(Resources::LoadSprite("Sprites/Units/hero"), SpriteRegistry::Get("archer"));
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/Shapes/circle"), SpriteRegistry::Get("circle")) << "by its last part";
    EXPECT_EQ(Resources::LoadClip("Sounds/coin"), AudioClips::Get("coin"));
    auto clip = AudioClip::Create("boom", {0.1f, 0.2f});
    Resources::Register("Sounds/Big/boom", clip);
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Big/boom"), clip);

    EXPECT_EQ(Resources::LoadSprite("Sprites/nothing"), nullptr);
    EXPECT_EQ(Resources::LoadSprite("Sprites/nothing"), nullptr);
    EXPECT_EQ(logs.Count("'Sprites/nothing'"), 1);
    // An asset does exist at this path, but a lookup for one type must not return another.
    EXPECT_EQ(Resources::LoadClip("Sprites/Icons/gem"), nullptr) << "a sprite path is no sound";
}

}  // namespace
