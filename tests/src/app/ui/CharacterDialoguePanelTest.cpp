/*
 * Tests a one-line dialogue box with a portrait: how the portrait is cropped, and how the box
 * opens, closes and reports back. Callers go through the static ShowArcherLine, which works on one
 * shared Instance whose state the fixture's helpers read. A line passes through opening, open and
 * closing, and IsOpen holds during all three. Taps count only once opening is over, and the
 * callback runs after the box has been hidden.
 */
#include "app/ui/CharacterDialoguePanel.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/render/Resources.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/UiTestDriver.h"

namespace {

using engine::Rect;
using engine::UiTestDriver;

TEST(CharacterDialoguePortrait, CropsPaintingsAndSheetsAndKeepsOthersWhole) {
    struct Case {
        Rect source;
        Rect expected;
    } cases[] = {
        // a painting (ratio 1.5): a square of min(0.66 h, 0.44 w) from (0.29 w, 0.27 h)
        {{0, 0, 1536, 1024}, {445.44f, 276.48f, 675.84f, 675.84f}},
        {{0, 0, 900, 600}, {261, 162, 396, 396}},
        // a 4 x 4 sheet: its top-left cell
        {{0, 0, 1024, 1024}, {0, 768, 256, 256}},
        // ratio exactly 1.35 is neither
        {{0, 0, 1215, 900}, {0, 0, 1215, 900}},
        {{0, 0, 256, 256}, {0, 0, 256, 256}},
        // a sprite's rect inside a larger texture is cropped from its own corner
        {{100, 50, 1536, 1024}, {545.44f, 326.48f, 675.84f, 675.84f}},
    };
    // For 1536x1024 both limits meet: 0.66 * 1024 and 0.44 * 1536 are 675.84, with the corner at
    // 0.29 * 1536 = 445.44 and 0.27 * 1024 = 276.48. The 256x256 case has the same ratio as the
    // 1024 sheet yet stays whole, so being square is not enough to count as a sheet.
    for (const Case& c : cases) {
        const Rect r = CharacterDialoguePanel::PortraitSourceRect(c.source);
        EXPECT_NEAR(r.x, c.expected.x, 0.01f) << c.source.width << "x" << c.source.height;
        EXPECT_NEAR(r.y, c.expected.y, 0.01f) << c.source.width << "x" << c.source.height;
        EXPECT_NEAR(r.width, c.expected.width, 0.01f) << c.source.width << "x" << c.source.height;
        EXPECT_NEAR(r.height, c.expected.height, 0.01f) << c.source.width << "x" << c.source.height;
    }
}

class Dialogue : public vtest::UiTest {
protected:
    static engine::PanelGroup* Group() { return CharacterDialoguePanel::Instance->canvasGroup.get(); }
    static bool Active() { return CharacterDialoguePanel::Instance->gameObject()->activeSelf(); }
    // Real time passes; the game may be paused.
    static void RealSeconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

TEST_F(Dialogue, OpensIgnoresEarlyTapsClosesOnATapAndCallsBackOnceAfterwards) {
    engine::Time::SetTimeScale(0);  // also while the game is paused
    int calls = 0;
    // Starts as true so that the later check for false can pass only if the callback ran and found
    // the panel already inactive.
    bool activeAtCallback = true;
    ASSERT_TRUE(CharacterDialoguePanel::ShowArcherLine("Use souls to summon cards.", [&] {
        ++calls;
        activeAtCallback = Active();
    }));
    EXPECT_TRUE(CharacterDialoguePanel::IsOpen());
    EXPECT_EQ(UiTestDriver::Text("DialogueText"), "Use souls to summon cards.");
    EXPECT_FLOAT_EQ(Group()->alpha, 0);
    // Touches are blocked from the start, even while the box is still fully transparent, so
    // nothing behind it can be pressed during the fade.
    EXPECT_TRUE(Group()->blocksRaycasts);

    Frames(3);
    UiTestDriver::Click("Dimmer");  // opening: ignored
    Frames(6);                      // 0.14 s have passed
    EXPECT_FLOAT_EQ(Group()->alpha, 1);
    EXPECT_FLOAT_EQ(CharacterDialoguePanel::Instance->panelRect->transform().localScale().x, 1);
    EXPECT_TRUE(CharacterDialoguePanel::Instance->canDismiss());
    EXPECT_EQ(calls, 0);

    EXPECT_TRUE(UiTestDriver::Click("PanelBorder"));  // the box closes it too
    EXPECT_TRUE(CharacterDialoguePanel::IsOpen());    // closing
    RealSeconds(0.2f);
    EXPECT_FALSE(CharacterDialoguePanel::IsOpen());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(activeAtCallback);
    // A tap after closing must not fire the finished line's callback again.
    UiTestDriver::Click("Dimmer");
    Frames(20);
    EXPECT_EQ(calls, 1);
}

TEST_F(Dialogue, ASecondLineWhileOneIsOpenIsDroppedWithItsCallback) {
    int first = 0, second = 0;
    CharacterDialoguePanel::ShowArcherLine("Choose your path.", [&] { ++first; });
    // The result is true although this line is dropped, so a caller cannot use it to learn whether
    // its own text is showing. The same call is tried during opening, when fully open and while
    // closing.
    EXPECT_TRUE(CharacterDialoguePanel::ShowArcherLine("Other", [&] { ++second; }));
    RealSeconds(0.3f);
    EXPECT_TRUE(CharacterDialoguePanel::ShowArcherLine("Other", [&] { ++second; }));
    EXPECT_EQ(UiTestDriver::Text("DialogueText"), "Choose your path.");
    CharacterDialoguePanel::Instance->HandleDismissPressed();
    EXPECT_TRUE(CharacterDialoguePanel::ShowArcherLine("Other", [&] { ++second; }));  // while closing
    RealSeconds(0.3f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(CharacterDialoguePanel::IsOpen());
}

TEST_F(Dialogue, ShowsThePortraitWhenTheResourceExistsAndNoneWithoutIt) {
    CharacterDialoguePanel::ShowArcherLine("Hi", nullptr);
    // This pointer is used again after the box has closed and reopened, which relies on the panel
    // being kept and not rebuilt for the next line.
    auto* image = CharacterDialoguePanel::Instance->portraitImage.get();
    EXPECT_FALSE(image->enabled());
    const engine::Rect textBox = CharacterDialoguePanel::Instance->dialogueText->rectTransform()->rect();
    // No frame has passed since the line was shown, so this press falls in the opening and is
    // ignored. The first wait lets the box open, the second press closes it and the second wait
    // lets the closing end, so the next line is accepted.
    CharacterDialoguePanel::Instance->HandleDismissPressed();
    RealSeconds(0.5f);
    CharacterDialoguePanel::Instance->HandleDismissPressed();
    RealSeconds(0.5f);

    auto sheet = engine::Texture::Create(1024, 1024);
    engine::Resources::Register(std::string(CharacterDialoguePanel::ArcherPortraitResourcePath),
                                engine::Sprite::Create(sheet));
    CharacterDialoguePanel::ShowArcherLine("Hi", nullptr);
    EXPECT_TRUE(image->enabled());
    auto shown = engine::SpriteRegistry::Get(image->spriteName);
    ASSERT_TRUE(shown);
    // The registered texture is a 1024 square, so the portrait is its top-left cell: 256 wide,
    // with y = 1024 - 256 = 768 as rows count from the bottom.
    EXPECT_EQ(shown->rect().width, 256);
    EXPECT_EQ(shown->rect().y, 768);
    // The width measured without a portrait must still hold with one, so the portrait takes no
    // room from the text.
    EXPECT_EQ(CharacterDialoguePanel::Instance->dialogueText->rectTransform()->rect().width, textBox.width);
}

}  // namespace
