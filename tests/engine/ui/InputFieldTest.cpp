/*
 * Types into a one-line input field through queued key and text input and checks what it stores,
 * shows and submits. A field has to be clicked before it takes typing, and it loses focus on Enter
 * or on a press elsewhere. The stored text and the label are checked separately, since the label
 * also carries the caret.
 */
#include "engine/ui/InputField.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/UiTestDriver.h"

using namespace engine;

namespace {

class InputFieldTest : public vtest::UiTest {
protected:
    InputField* Field() {
        canvas_ = PixelCanvas();
        auto* field = UiFactory::CreateInputField("Code", &canvas_->transform(), "Enter code");
        field->caretBlinkSeconds = 0.5f;
        UiTestDriver::Step();
        return field;
    }
    Canvas* canvas_ = nullptr;
};

TEST_F(InputFieldTest, TakesTypedTextOnlyWhileFocusedAndSubmitsOnEnter) {
    InputField* field = Field();
    std::vector<std::string> submitted;
    auto sub = field->onSubmit.Subscribe([&](const std::string& text) {
        submitted.push_back(text);
        field->SetText("");  // a listener clearing the field does not change what was sent
    });

    UiTestDriver::Type("lost");
    EXPECT_EQ(field->text(), "") << "nothing is typed into a field that is not focused";
    ASSERT_TRUE(UiTestDriver::Click("Canvas/Code"));
    EXPECT_TRUE(field->focused());
    UiTestDriver::Type("Grüße");
    EXPECT_EQ(field->text(), "Grüße");
    UiTestDriver::PressKey(KeyCode::Backspace);
    // The two presses remove "e" and then "ß", which is two bytes in UTF-8.
    UiTestDriver::PressKey(KeyCode::Backspace);
    EXPECT_EQ(field->text(), "Grü") << "Backspace takes whole characters, not bytes";

    // Keys and text of one frame apply in the order they came.
    Input::QueueText("x");
    // The steps are "Grüx", "Grü", "Grün". Applying all the text before the key would leave
    // "Grüx", and the key before the text "Grxn", so either grouping would fail.
    Input::QueueKey(KeyCode::Backspace, true);
    Input::QueueKey(KeyCode::Backspace, false);
    Input::QueueText("n");
    UiTestDriver::Step();
    EXPECT_EQ(field->text(), "Grün");

    UiTestDriver::PressKey(KeyCode::Return);
    EXPECT_EQ(submitted, std::vector<std::string>{"Grün"});
    EXPECT_FALSE(field->focused()) << "Enter lets go";
    UiTestDriver::Type("more");
    EXPECT_EQ(field->text(), "");
}

TEST_F(InputFieldTest, KeepsWholeCharactersUpToItsLimitAndNoControlBytes) {
    struct Case {
        // The literal with a stray byte is written in two pieces because "b" is a hex digit and
        // would otherwise be read as part of the escape before it.
        const char* typed;
        // Counted in characters; 0 means no limit.
        int limit;
        const char* kept;
    } cases[] = {
        {"SPRING24", 5, "SPRIN"},
        {"abc\n\tdef", 0, "abcdef"},                  // a pasted newline or tab never enters a one-line field
        {"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t"},          // "été": counted in characters
        {"a\x80" "b\xC3", 0, "ab"},                     // a stray continuation byte, a cut-off lead byte
        {"\xF0\x9F\x8E\x81!", 1, "\xF0\x9F\x8E\x81"},  // four bytes, one character
    };
    InputField* field = Field();
    ASSERT_TRUE(UiTestDriver::Click("Canvas/Code"));
    for (const Case& c : cases) {
        field->SetText("");
        field->characterLimit = c.limit;
        UiTestDriver::Type(c.typed);
        EXPECT_EQ(field->text(), c.kept) << c.typed;
    }
    field->characterLimit = 3;
    field->SetText("ABCDE");
    EXPECT_EQ(field->text(), "ABC") << "SetText keeps the limit too";
}

TEST_F(InputFieldTest, ShowsTheTextAsTypedWithABlinkingCaretAndThePlaceholderWhenEmpty) {
    InputField* field = Field();
    GameObject* hint = field->placeholder()->gameObject();
    EXPECT_TRUE(hint->activeSelf());
    ASSERT_TRUE(UiTestDriver::Click("Canvas/Code"));
    UiTestDriver::Type("<b>1</b>");
    EXPECT_FALSE(hint->activeSelf());
    // The caret is a "|" added to the label only; text() does not contain it.
    EXPECT_EQ(field->textLabel()->text(), "<b>1</b>|") << "typed markup is shown, never read";
    EXPECT_FALSE(field->textLabel()->readsMarkup());
    // 31 steps carry the caret past its first half second and 30 more past the next, which turns
    // it on again.
    UiTestDriver::Step(31);
    EXPECT_EQ(field->textLabel()->text(), "<b>1</b>") << "the caret is off for the next half second";
    UiTestDriver::Step(30);
    EXPECT_EQ(field->textLabel()->text(), "<b>1</b>|");

    // A press elsewhere lets go: no caret, and the placeholder is back once emptied.
    UiTestDriver::ClickAt({790, 590});
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(field->textLabel()->text(), "<b>1</b>");
    field->SetText("");
    EXPECT_TRUE(hint->activeSelf());

    field->interactable = false;
    // The click gives no focus while the field is not interactable, so the typed text has nowhere
    // to go.
    UiTestDriver::Click("Canvas/Code");
    UiTestDriver::Type("x");
    EXPECT_EQ(field->text(), "") << "a field that cannot be worked takes no text";
}

}  // namespace
