#pragma once
// A one-line text field the player types into.
//
// A press on it focuses it (one field at a time, whatever the event system has
// selected); a press anywhere else lets go. While focused it takes this frame's typed text (UTF-8,
// in order with the keys: Input::QueueText), Backspace removes the last
// character, Enter raises onSubmit with the text and lets go. At most
// characterLimit characters (code points; 0: no limit) are kept. The text label
// shows what was typed as typed (never read as markup) with a blinking caret at
// its end while focused; the placeholder label shows while the text is empty.
//
//   InputField* field = UiFactory::CreateInputField("Code", panel, "Enter code");
//   field->characterLimit = 16;
//   field->onSubmit.Subscribe([](const std::string& text) { ... });
//   field->text();  field->SetText("");
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace engine {

class InputField final : public Cloneable<InputField, Selectable> {
public:
    InputField() = default;
    InputField(const InputField& other);

    int characterLimit = 0;
    // Seconds of real time the caret stays on, then off.
    float caretBlinkSeconds = 0.5f;

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onSubmit;

    const std::string& text() const { return text_; }
    // Cut to characterLimit; raises no event.
    void SetText(std::string text);
    bool focused() const;
    void Focus();
    void Blur();

    Label* textLabel() const { return textLabel_.get(); }
    Label* placeholder() const { return placeholder_.get(); }
    void SetTextLabel(Label* label);
    void SetPlaceholder(Label* label);

    // Code points in a UTF-8 text (a stray continuation byte is not one).
    static size_t CharacterCount(std::string_view utf8);

    void OnPointerDown(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCloned(const CloneMap& map) override;

private:
    // Typing matters headless too: this Update is never skipped.
    unsigned ShownOnlyPhases() const override { return 0; }
    void Insert(std::string_view typed);
    void RemoveLast();
    void Show();

    std::string text_;
    Ref<Label> textLabel_;
    Ref<Label> placeholder_;
    int pressedFrame_ = -1;
    bool caretOn_ = false;
    bool wasFocused_ = false;
    float caretSince_ = 0;
};

}  // namespace engine
