/*
 * Drives a yes/no dialog through simulated clicks and stepped frames, on a canvas the fixture
 * builds with two coloured buttons, a message label and a panel group. Callbacks passed to the
 * panel append words to one shared list, so a test can tell which answer ran and how often. The
 * panel delivers an answer from a later update, so tests that answer a dialog step a frame before
 * they read the list. The rest check that a new dialog clears what the last one left behind:
 * hidden button, label text, colours, countdown and callbacks.
 */
#include "app/ui/ConfirmationPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/UiTestDriver.h"

namespace {

using engine::Color;
using engine::UiTestDriver;
using Style = ConfirmationPanel::DialogButtonStyle;

const Color kYes{0.2f, 0.7f, 0.3f, 1}, kNo{0.8f, 0.2f, 0.2f, 1}, kLabel{1, 0.9f, 0.1f, 1};

class Dialog : public vtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto* canvas = PixelCanvas("Dialogs");
        auto* root = Node("Dialog", &canvas->transform(), {600, 400});
        // The object stays inactive while its parts are added and wired, so the panel first wakes
        // at the end of SetUp with its buttons, label and group already in place.
        root->gameObject()->SetActive(false);
        auto* group = root->gameObject()->AddComponent<engine::PanelGroup>();
        yes = Button(root, "Yes", {-120, -100}, kYes);
        no = Button(root, "No", {120, -100}, kNo);
        message = engine::UiFactory::CreateLabel("Message", &root->transform(), "");
        panel = root->gameObject()->AddComponent<ConfirmationPanel>();
        panel->yesButton = yes;
        panel->noButton = no;
        panel->messageText = message;
        panel->canvasGroup = group;
        root->gameObject()->SetActive(true);  // wakes and hides itself
    }
    static engine::Button* Button(engine::RectTransform* parent, const char* text, engine::Vector2 at, Color c) {
        engine::Button* b = engine::UiFactory::CreateButton(text, &parent->transform(), text);
        engine::RectTransform::Of(b->gameObject())->anchoredPosition = at;
        auto* image = b->GetComponent<engine::Image>();
        // ImageOf casts the target graphic to an Image without checking, so the button's own image
        // has to be the target.
        b->SetTargetGraphic(image);
        image->color = c;
        b->GetComponentInChildren<engine::Label>(true)->color = kLabel;
        return b;
    }
    static std::string LabelOf(engine::Button* b) { return b->GetComponentInChildren<engine::Label>(true)->text(); }
    static Color ImageOf(engine::Button* b) { return static_cast<engine::Image*>(b->targetGraphic())->color; }
    static Color TextColorOf(engine::Button* b) { return b->GetComponentInChildren<engine::Label>(true)->color; }
    bool Shown() const { return panel->gameObject()->activeSelf(); }

    ConfirmationPanel* panel = nullptr;
    engine::Button *yes = nullptr, *no = nullptr;
    engine::Label* message = nullptr;
    std::vector<std::string> calls;
};

TEST_F(Dialog, StartsHiddenAndShowsOnTheTweenSystemsNextUpdate) {
    EXPECT_FALSE(Shown());
    panel->Show("Sure?", [this] { calls.push_back("yes"); }, [this] { calls.push_back("no"); });
    EXPECT_TRUE(Shown());
    // Show activates the object at once but leaves it transparent; one default frame is enough to
    // take the alpha from 0 to 1.
    EXPECT_FLOAT_EQ(panel->canvasGroup->alpha, 0);
    Frame();
    EXPECT_FLOAT_EQ(panel->canvasGroup->alpha, 1);
    EXPECT_EQ(message->text(), "Sure?");
}

TEST_F(Dialog, TheAnswerRunsAfterThePanelIsDeactivatedNotInsideTheClick) {
    // Starts as true, so the later check for false passes only if the callback ran and found the
    // panel inactive.
    bool activeWhenCalled = true;
    panel->Show("Go?", [&] {
        calls.push_back("yes");
        activeWhenCalled = panel->gameObject()->activeSelf();
    }, nullptr);
    Frame();
    ASSERT_TRUE(UiTestDriver::Click(yes->gameObject()));
    // The click frame's tween update may already have run; either way it ran only once and after hiding.
    Frame();
    ASSERT_EQ(calls, std::vector<std::string>{"yes"});
    EXPECT_FALSE(activeWhenCalled);
    panel->Show("Again?", [&] { calls.push_back("yes2"); }, nullptr);
    // Calling the handler directly lets no frame pass before the count is read: it is still 1 from
    // the first dialog, and "yes2" arrives with the next frame.
    panel->OnYesClicked();
    EXPECT_EQ(calls.size(), 1u);  // not inside the call
    Frame();
    EXPECT_EQ(calls.back(), "yes2");
}

TEST_F(Dialog, WithoutAYesActionOneOkButtonClosesAndCallsTheNoAction) {
    panel->Show("Title", "Note", nullptr, [this] { calls.push_back("no"); });
    Frame();
    EXPECT_FALSE(yes->gameObject()->activeSelf());
    EXPECT_EQ(LabelOf(no), "OK");
    ASSERT_TRUE(UiTestDriver::Click(no->gameObject()));
    Frame();
    EXPECT_EQ(calls, std::vector<std::string>{"no"});
    EXPECT_FALSE(Shown());
    // The next dialog has both buttons and the scene's texts back.
    panel->Show("Sure?", [] {}, [] {});
    EXPECT_TRUE(yes->gameObject()->activeSelf());
    EXPECT_EQ(LabelOf(no), "No");
}

TEST_F(Dialog, NeutralStyleGreysBothButtonsAndTheNextDefaultRestoresTheSceneColours) {
    panel->Show("Sure?", [] {}, [] {}, Style::Neutral);
    for (engine::Button* b : {yes, no}) {
        EXPECT_EQ(ImageOf(b), (Color{0.42f, 0.45f, 0.5f, 1}));
        EXPECT_EQ(TextColorOf(b), (Color{0.97f, 0.97f, 0.97f, 1}));
    }
    // The neutral dialog is still open here, so the scene's colours can't be taken from what the
    // buttons show at this moment.
    panel->Show("Sure?", [] {}, [] {}, Style::Default);
    EXPECT_EQ(ImageOf(yes), kYes);
    EXPECT_EQ(ImageOf(no), kNo);
    EXPECT_EQ(TextColorOf(yes), kLabel);
}

TEST_F(Dialog, ACountdownShowsWholeSecondsThenTheSceneText) {
    panel->ShowWithTimer("", "Wait", 3.5f, [] {}, [] {});
    // Seconds are rounded up, so 3.5 reads "4" straight away. The loop adds a label when it
    // changes, and its 50 frames of 0.1 s outlast the 3.5 s, which leaves the scene's "Yes" as the
    // last entry.
    std::vector<std::string> seen{LabelOf(yes)};
    EXPECT_FALSE(yes->interactable);
    for (int i = 0; i < 5 * 10; ++i) {
        Frame(0.1f);
        if (LabelOf(yes) != seen.back()) seen.push_back(LabelOf(yes));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"4", "3", "2", "1", "Yes"}));
    EXPECT_TRUE(yes->interactable);
}

TEST_F(Dialog, ASecondShowDropsTheFirstDialogsCallbacksAndItsCountdown) {
    panel->ShowWithTimer("", "First", 5, [this] { calls.push_back("first"); }, [this] { calls.push_back("first-no"); });
    // About 0.3 s of the 5 s have passed when the second dialog replaces the first. The 20 frames
    // after it add 2 s, a span in which the old countdown would still be writing numbers.
    Frames(3, 0.1f);
    panel->Show("Second", [this] { calls.push_back("second"); }, nullptr);
    EXPECT_TRUE(yes->interactable);
    EXPECT_EQ(LabelOf(yes), "Yes");
    Frames(20, 0.1f);
    EXPECT_EQ(LabelOf(yes), "Yes");
    panel->OnNoClicked();
    Frame();
    EXPECT_TRUE(calls.empty());  // the second dialog has no no action; the first's are gone
}

}  // namespace
