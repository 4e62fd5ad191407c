/*
 * Covers the building blocks of a dialog that lets a player choose between a device save and a
 * cloud save: cards, overwrite marks, arrow, spinner, wording and the drawn pictures. Cards are
 * created under a parent node and then filled by ConfigureCard, which may be called repeatedly on
 * the same card. Pictures are drawn in code and reached through the sprite registry by name, so
 * cards of one kind share a drawing. The picture tests read raw pixels, and a change to a drawing
 * shows up there as a different pixel count or checksum.
 */
#include "app/ui/CloudSaveConflictVisuals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/Texture.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFixture.h"

namespace {

using engine::Color;
using V = CloudSaveConflictVisuals;

// Compares channel by channel with a small tolerance, since blended or scaled float colours need
// not match exactly. The text in what tells which part of a card failed.
void ExpectColor(Color actual, Color expected, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

// Each byte is xored in before the multiplication, so the result depends on byte order as well as
// content. Overflow simply wraps, as unsigned arithmetic defines, and empty input gives back the
// starting value.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Four bytes per pixel with alpha last. In a 96 wide picture, pixel (72, 48) has its alpha at (48
// * 96 + 72) * 4 + 3 = 18723. The cast makes the whole index computation run in size_t.
uint8_t Alpha(const engine::Texture& tex, int x, int y) { return tex.data()[(static_cast<size_t>(y) * tex.width() + x) * 4 + 3]; }

class Cards : public vtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        parent = Node("Cards", &PixelCanvas()->transform(), {800, 400});
    }
    engine::RectTransform* parent = nullptr;
};

TEST_F(Cards, EmptyDimmedCardReadsEmptyWithDimmedColours) {
    auto card = V::CreateCard(&parent->transform(), "DeviceSaveCard", CloudSaveVisualKind::Device);
    // The overlay is switched on first so that the last check proves ConfigureCard hides it again.
    // A caller that wants the cross must therefore call SetOverwriteOverlay after configuring.
    V::SetOverwriteOverlay(&card, true);
    V::ConfigureCard(&card, "This Device", false, 0, std::nullopt, std::nullopt, false, true);
    EXPECT_TRUE(card.Root->activeSelf());
    EXPECT_EQ(card.Title->text(), "This Device");
    EXPECT_EQ(card.Details->text(), "Empty");
    EXPECT_EQ(card.Meta->text(), "No save found");
    EXPECT_EQ(card.Badge->text(), "Empty");
    ExpectColor(card.Background->color, {0.05f, 0.047f, 0.044f, 0.76f}, "background");
    EXPECT_FLOAT_EQ(card.Title->color.a, 0.48f);
    EXPECT_FLOAT_EQ(card.Details->color.a, 0.48f);
    EXPECT_FLOAT_EQ(card.Meta->color.a, 0.48f);
    EXPECT_FLOAT_EQ(card.Icon->color.a, 0.48f);
    // Dimming does not use one alpha for everything: the texts and icon drop to 0.48, while the
    // badge text keeps 0.7 and its plate 0.55, so the word \"Empty\" stays easier to read.
    EXPECT_FLOAT_EQ(card.Badge->color.a, 0.7f);
    ExpectColor(card.BadgeBackground->color, {0.82f, 0.64f, 0.28f, 0.55f}, "plate");
    EXPECT_FALSE(card.OverwriteOverlay->activeSelf());
}

TEST_F(Cards, TextsAndBadgeFollowDataAndNewer) {
    struct Case {
        bool hasData;
        std::optional<std::string> updated, details;
        bool newer;
        const char* meta;
        const char* detailsText;
        const char* badge;
        Color plate;
    };
    // A string of blanks counts as missing, just like nullopt, and gets the same fallback wording
    // for both the time and the details.
    const Case cases[] = {
        {true, std::nullopt, std::string("   "), false, "updated unknown", "Progress markers unknown", "Save",
         {0.82f, 0.64f, 0.28f, 0.95f}},
        {true, std::string(" \t"), std::nullopt, false, "updated unknown", "Progress markers unknown", "Save",
         {0.82f, 0.64f, 0.28f, 0.95f}},
        {true, std::string("updated 2 min ago"), std::string("World 12 - Wave 3"), true, "updated 2 min ago",
         "World 12 - Wave 3", "Recent", {0.48f, 0.76f, 0.52f, 0.95f}},
        // Newer wins over having no data: the plate is green, the texts still say empty.
        {false, std::string("x"), std::string("y"), true, "No save found", "Empty", "Recent",
         {0.48f, 0.76f, 0.52f, 0.95f}},
    };
    // One card goes through all the cases, so ConfigureCard has to reset what the previous one
    // left behind. The last case follows one with real texts and must still end up with the empty
    // wording.
    auto card = V::CreateCard(&parent->transform(), "CloudSaveCard", CloudSaveVisualKind::Cloud);
    for (const auto& c : cases) {
        V::ConfigureCard(&card, "Cloud", c.hasData, 5, c.updated, c.details, c.newer, false);
        EXPECT_EQ(card.Meta->text(), c.meta);
        EXPECT_EQ(card.Details->text(), c.detailsText);
        EXPECT_EQ(card.Badge->text(), c.badge);
        ExpectColor(card.BadgeBackground->color, c.plate, c.badge);
        EXPECT_FLOAT_EQ(card.Title->color.a, 1.0f);
    }
    // A null card is accepted by both calls and does nothing.
    V::ConfigureCard(nullptr, "x", true, 1, std::nullopt, std::nullopt, false, false);
    V::SetOverwriteOverlay(nullptr, true);
}

TEST_F(Cards, SaveTextsAreShownAsTypedNotAsMarkup) {
    auto card = V::CreateCard(&parent->transform(), "CloudSaveCard", CloudSaveVisualKind::Cloud);
    V::ConfigureCard(&card, "Cloud", true, 3, std::string("<color=red>now</color>"), std::string("<b>World 9</b>"),
                     false, false);
    // Times and details come from save data, so tags in them must appear as plain characters and
    // not change how the card looks.
    EXPECT_FALSE(card.Details->readsMarkup());
    EXPECT_FALSE(card.Meta->readsMarkup());
    EXPECT_EQ(card.Details->plainText(), "<b>World 9</b>");
}

TEST_F(Cards, CardLayoutAndOverlayOrder) {
    auto card = V::CreateCard(&parent->transform(), "DeviceSaveCard", CloudSaveVisualKind::Device);
    auto* root = card.Root.get();
    EXPECT_EQ(root->transform().parent(), &parent->transform());
    ExpectColor(card.Background->color, {0.075f, 0.066f, 0.052f, 0.96f}, "fresh card");
    auto* icon = engine::RectTransform::Of(card.Icon->gameObject());
    // The offsets are edges relative to the anchors: -46 to 46 makes the icon 92 wide, and -86 to
    // -10 makes it 76 high. The badge plate works out at 90 by 28 in the same way.
    EXPECT_EQ(icon->offsetMin(), (engine::Vector2{-46, -86}));
    EXPECT_EQ(icon->offsetMax(), (engine::Vector2{46, -10}));
    auto* plate = engine::RectTransform::Of(card.BadgeBackground->gameObject());
    EXPECT_EQ(plate->offsetMin(), (engine::Vector2{-102, -40}));
    EXPECT_EQ(plate->offsetMax(), (engine::Vector2{-12, -12}));
    EXPECT_FLOAT_EQ(card.Title->fontSizeMin, 19.0f);
    EXPECT_FLOAT_EQ(card.Badge->fontSizeMin, 14.0f);  // never below 14
    EXPECT_EQ(card.OverwriteMark->text(), "X");
    // The mark is only drawn and takes no touches, leaving them to whatever lies beneath.
    EXPECT_FALSE(card.OverwriteMark->raycastTarget);
    // The overlay covers the badge and comes to the front when shown.
    auto& kids = root->transform();
    EXPECT_EQ(kids.GetChild(kids.childCount() - 1), &card.OverwriteOverlay->transform());
    // Moving another child to the end takes the overlay off the top, so the next check shows that
    // SetOverwriteOverlay itself brings it forward and does not rely on creation order.
    card.Details->transform().SetAsLastSibling();
    V::SetOverwriteOverlay(&card, true);
    EXPECT_TRUE(card.OverwriteOverlay->activeSelf());
    EXPECT_EQ(kids.GetChild(kids.childCount() - 1), &card.OverwriteOverlay->transform());
}

TEST_F(Cards, TwoCardsOfOneKindShareOneIcon) {
    auto a = V::CreateCard(&parent->transform(), "A", CloudSaveVisualKind::Device);
    // Kept as a pointer so that later lookups can be compared by identity: equal names alone would
    // not show that the drawing was shared and not made twice.
    auto picture = engine::SpriteRegistry::Get(a.Icon->spriteName);
    ASSERT_NE(picture, nullptr);
    auto b = V::CreateCard(&parent->transform(), "B", CloudSaveVisualKind::Device);
    auto c = V::CreateCard(&parent->transform(), "C", CloudSaveVisualKind::Cloud);
    EXPECT_EQ(b.Icon->spriteName, a.Icon->spriteName);
    EXPECT_EQ(engine::SpriteRegistry::Get(b.Icon->spriteName), picture);
    EXPECT_NE(c.Icon->spriteName, a.Icon->spriteName);
    EXPECT_EQ(V::DeviceSprite(), picture);
    // An engine reset empties the registry; the same drawing comes back.
    engine::SpriteRegistry::Reset();
    // Creating a card puts the existing drawing back into the registry. Without that, the name on
    // the icon would find nothing after a reset.
    auto d = V::CreateCard(&parent->transform(), "D", CloudSaveVisualKind::Device);
    EXPECT_EQ(engine::SpriteRegistry::Get(d.Icon->spriteName), picture);
}

TEST_F(Cards, ArrowAndSpinnerPlacement) {
    auto* arrow = V::CreateOverwriteArrow(&parent->transform(), "OverwriteArrow");
    // Both the arrow and the spinner start hidden, so whoever creates them must activate them when
    // needed.
    EXPECT_FALSE(arrow->activeSelf());
    auto* rect = engine::RectTransform::Of(arrow);
    EXPECT_EQ(rect->offsetMin(), (engine::Vector2{-58, -30}));
    EXPECT_EQ(rect->offsetMax(), (engine::Vector2{58, 30}));
    auto* image = arrow->GetComponent<engine::Image>();
    EXPECT_EQ(image->spriteName, V::OverwriteArrowSpriteName);
    EXPECT_FALSE(image->raycastTarget);
    EXPECT_EQ(arrow->GetComponent<engine::Shadow>()->effectDistance, (engine::Vector2{4, -4}));

    auto* spinner = V::CreateBusySpinner(&parent->transform(), "Spin", 96);
    EXPECT_FALSE(spinner->activeSelf());
    auto* spin = spinner->GetComponent<engine::Image>();
    ExpectColor(spin->color, {0.98f, 0.74f, 0.25f, 0.98f}, "spinner tint");
    auto* shadow = spinner->GetComponent<engine::Shadow>();
    ExpectColor(shadow->effectColor, {0, 0, 0, 0.62f}, "spinner shadow");
    EXPECT_EQ(shadow->effectDistance, (engine::Vector2{3, -3}));
    EXPECT_EQ(engine::RectTransform::Of(spinner)->sizeDelta, (engine::Vector2{96, 96}));

    // Positioning also resizes: the spinner was made 96 wide and ends up 28 by 28.
    V::PositionBusySpinner(spinner, 172, -4, 28);
    auto* srect = engine::RectTransform::Of(spinner);
    EXPECT_EQ(srect->anchoredPosition, (engine::Vector2{172, -4}));
    EXPECT_EQ(srect->sizeDelta, (engine::Vector2{28, 28}));
    // Hidden: it stays put; shown: 260 degrees a second clockwise.
    V::RotateBusySpinner(srect, 0.5f);
    EXPECT_FLOAT_EQ(spinner->transform().localRotationZ(), 0.0f);
    spinner->SetActive(true);
    V::RotateBusySpinner(srect, 0.5f);
    // 260 degrees a second for 0.5 s is 130, negative because positive angles turn anticlockwise.
    // The earlier call on the hidden spinner added nothing, otherwise this would read -260.
    EXPECT_NEAR(spinner->transform().localRotationZ(), -130.0f, 1e-3f);
    // Null targets are ignored by the helpers that move, turn or lay out a node.
    V::RotateBusySpinner(nullptr, 1.0f);
    V::PositionBusySpinner(nullptr, 0, 0, 1);
    V::PositionOverwriteArrow(nullptr);
    V::SetRect(nullptr, {}, {}, {}, {});
}

TEST(CloudSaveChoiceTexts, IntroOverwriteAndConfirm) {
    auto preview = [](bool local, bool remote, std::string hint = {}) {
        CloudSaveAccountPreview p;
        p.LocalHasData = local;
        p.RemoteHasData = remote;
        p.DecisionHint = std::move(hint);
        return p;
    };
    // With no preview at all the general question is used, the same wording that a blank hint
    // falls back to.
    EXPECT_EQ(V::BuildChoiceIntro(nullptr), "Choose the save to keep.");
    struct Case {
        CloudSaveAccountPreview p;
        const char* intro;
        bool overwriteUseLocal, overwriteUseCloud;
    };
    // A choice overwrites something only when the side it gives up holds data: UseLocal depends on
    // RemoteHasData and UseCloud on LocalHasData. With a device save and an empty cloud, UseLocal
    // is therefore false and UseCloud true. A decision hint replaces the standard question unless
    // it is blank.
    const Case cases[] = {
        {preview(false, true), "Device is empty. Use cloud or start new.", true, false},
        {preview(false, false), "No save found. Start a new Cloud Save?", false, false},
        {preview(true, true, "  "), "Choose the save to keep.", true, true},
        {preview(true, true, "Cloud save is further ahead."), "Cloud save is further ahead.", true, true},
        {preview(true, false), "Cloud is empty. Upload this device save?", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(V::BuildChoiceIntro(&c.p), c.intro);
        EXPECT_EQ(V::WouldOverwrite(&c.p, CloudSaveConflictChoice::UseLocal), c.overwriteUseLocal) << c.intro;
        EXPECT_EQ(V::WouldOverwrite(&c.p, CloudSaveConflictChoice::UseCloud), c.overwriteUseCloud) << c.intro;
    }
    // Without a preview nothing is known to be lost, so neither choice counts as an overwrite.
    EXPECT_FALSE(V::WouldOverwrite(nullptr, CloudSaveConflictChoice::UseLocal));
    EXPECT_FALSE(V::WouldOverwrite(nullptr, CloudSaveConflictChoice::UseCloud));
    // The text names the side that is lost, which is the opposite of the side passed in.
    EXPECT_EQ(V::BuildOverwriteConfirmText(CloudSaveConflictChoice::UseLocal),
              "This will overwrite the cloud save.\nContinue?");
    EXPECT_EQ(V::BuildOverwriteConfirmText(CloudSaveConflictChoice::UseCloud),
              "This will overwrite this device save.\nContinue?");
}

TEST(CloudSavePictures, SpinnerRingPixels) {
    auto sprite = V::BusySpinnerSprite();
    const engine::Texture& tex = *sprite->texture();
    ASSERT_EQ(tex.width(), 96);
    ASSERT_EQ(tex.height(), 96);
    // The centre lies between pixels at 47.5, so rows 48 and 47 sit half a pixel on either side of
    // the +x axis. That is where the ring's brightest and emptiest ends meet, and swapping the
    // turning direction would swap these two values.
    EXPECT_EQ(Alpha(tex, 72, 48), 254);  // just above +x: the bright head
    EXPECT_EQ(Alpha(tex, 72, 47), 0);    // just below it: the gap
    // The same pixel as above, now read for its colour: red, green and blue precede the alpha.
    const uint8_t* head = &tex.data()[(48 * 96 + 72) * 4];
    EXPECT_EQ(head[0], 255);
    EXPECT_EQ(head[1], 205);
    EXPECT_EQ(head[2], 78);
    int outsideLit = 0;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            // Measured from the middle of a grid running from 0 to 95. Pixels nearer than 24 or
            // farther than 39 must be fully transparent, which bounds the ring without fixing how
            // its edges are smoothed.
            double d = std::hypot(x - 47.5, y - 47.5);
            if ((d < 24 || d > 39) && Alpha(tex, x, y) != 0) ++outsideLit;
        }
    }
    EXPECT_EQ(outsideLit, 0);
    EXPECT_EQ(sprite->pivot(), (engine::Vector2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 100.0f);
}

TEST(CloudSavePictures, PointOnATriangleEdgeIsInside) {
    // The same triangle as the arrow's head. Edges and corners count as inside, so x = 53 is in
    // and 52.9 is out.
    engine::Vector2 a{53, 23}, b{82, 48}, c{53, 73};
    EXPECT_TRUE(V::PointInTriangle({53, 48}, a, b, c));    // on the left edge
    EXPECT_TRUE(V::PointInTriangle({53, 23}, a, b, c));    // a corner
    EXPECT_TRUE(V::PointInTriangle({60, 48}, a, b, c));
    EXPECT_FALSE(V::PointInTriangle({52.9f, 48}, a, b, c));
    EXPECT_FALSE(V::PointInTriangle({83, 48}, a, b, c));
    // The arrow's head reaches its left column: pixel 53's centre is 53.5, inside.
    const auto& arrow = *V::OverwriteArrowSprite()->texture();
    // Pixels are tested at their centres. In row 30 the triangle spans from 53 to about 61.7, so
    // column 53 (centre 53.5) is filled and column 52 (centre 52.5) is not.
    EXPECT_EQ(Alpha(arrow, 53, 30), 255);
    EXPECT_EQ(Alpha(arrow, 52, 30), 0);
}

// Checksums of the four drawings (FNV-1a over RGBA, bottom row first), pinned against a
// separate rendition of the same fills.
TEST(CloudSavePictures, DrawingsMatchTheirPinnedChecksums) {
    struct Case {
        const char* name;
        std::shared_ptr<engine::Sprite> (*get)();
        uint64_t checksum;
        int litPixels;
    };
    const Case cases[] = {
        {"device", V::DeviceSprite, 0xbcbc341b87529bc5ull, 3956},
        {"cloud", V::CloudSprite, 0x9b3e88717cf2fa41ull, 2847},
        {"arrow", V::OverwriteArrowSprite, 0x07c902ef36301cddull, 1392},
        {"spinner", V::BusySpinnerSprite, 0x7c55d45a3527e201ull, 2530},
    };
    for (const auto& c : cases) {
        const auto& tex = *c.get()->texture();
        int lit = 0;
        // Starts at the first alpha byte and steps a pixel at a time, adding one for each pixel
        // that is not fully transparent.
        for (size_t i = 3; i < tex.data().size(); i += 4) lit += tex.data()[i] != 0;
        EXPECT_EQ(lit, c.litPixels) << c.name;
        // Covers all the bytes, including the colour stored under transparent pixels, so a picture
        // can look unchanged and still fail here. A deliberate change to a drawing needs a new
        // checksum, and a new count if its outline moves.
        EXPECT_EQ(Fnv1a(tex.data()), c.checksum) << c.name;
    }
}

}  // namespace
