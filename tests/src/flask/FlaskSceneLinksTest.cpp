// The flask's scene links: a button that went reads as none, so the flask neither locks
// nor anchors a tooltip on a freed object, and the tooltip falls back to the flask.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "flask/FlaskSceneLinks.h"
#include "src/flask/FlaskTestSupport.h"

namespace {

class FlaskSceneLinksTest : public flasktest::FlaskTest {};

TEST_F(FlaskSceneLinksTest, TheTapTargetLocksAndAnchorsUntilItGoes) {
    auto* flask = engine::GameObject::Create("Flask");
    FlaskSceneLinks links;
    EXPECT_EQ(links.TapTarget(), nullptr);
    links.SetTapInteractable(false);  // nothing to lock yet
    EXPECT_EQ(links.TooltipAnchor(flask->transform()), &flask->transform());

    auto* tap = engine::GameObject::Create("Bottle")->AddComponent<engine::Button>();
    links.SetTapTarget(tap);
    links.SetTapInteractable(false);
    EXPECT_FALSE(tap->interactable);
    links.SetTapInteractable(true);
    EXPECT_TRUE(tap->interactable);
    EXPECT_EQ(links.TooltipAnchor(flask->transform()), &tap->transform());

    engine::DestroyImmediate(tap->gameObject());
    EXPECT_EQ(links.TapTarget(), nullptr);
    links.SetTapInteractable(false);
    EXPECT_EQ(links.TooltipAnchor(flask->transform()), &flask->transform()) << "back to the flask once the bottle went";
}

TEST_F(FlaskSceneLinksTest, TheInventoryButtonReadsAsNoneOnceItWent) {
    FlaskSceneLinks links;
    auto* go = engine::GameObject::Create("Inventory");
    auto* rect = go->AddComponent<engine::RectTransform>();
    links.SetInventoryButton(rect);
    EXPECT_EQ(links.InventoryButton(), rect);
    engine::DestroyImmediate(go);
    EXPECT_EQ(links.InventoryButton(), nullptr);
}

// The flask takes the scene's bank when it wakes, and the tap target the scene part gave
// is the face's slider button.
TEST_F(FlaskSceneLinksTest, TheFlaskWakesOnTheScenesBankAndTapTarget) {
    SoulBank* bank = MakeBank();
    engine::Button* tap = nullptr;
    FlaskManagerBody* flask = MakeFlask(flasktest::DefaultLevels(), 0, [&](FlaskManagerBody& f) {
        tap = engine::GameObject::Create("Bottle")->AddComponent<engine::Button>();
        f.links.SetTapTarget(tap);
    });
    EXPECT_EQ(flask->links.Bank(), bank);
    EXPECT_EQ(flask->SliderButton(), tap);
}

}  // namespace
