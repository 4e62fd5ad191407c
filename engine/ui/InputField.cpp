/*
 * Runs a one-line text field fed directly from the frame's input events. One shared reference
 * names the field that holds focus: a press on a field takes it, and Update gives it up when a
 * press lands elsewhere, then applies the frame's text and keys in order. Edits and focus changes
 * end in Show, which rewrites the text label and switches the placeholder.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The one field that takes typing (a bottom bar may keep the event system's selection on its tab).
Ref<InputField>& Focused() {
    static Ref<InputField> focused;
    return focused;
}

bool PressedThisFrame() {
    for (const InputEvent& e : Input::FrameEvents())
        if ((e.type == InputEvent::Type::MouseButton && e.down) ||
            (e.type == InputEvent::Type::Touch && e.phase == TouchPhase::Began))
            return true;
    return false;
}

}  // namespace

// Event listeners, focus and caret state are not copied.
InputField::InputField(const InputField& o)
    : Cloneable(o),
      characterLimit(o.characterLimit),
      caretBlinkSeconds(o.caretBlinkSeconds),
      text_(o.text_),
      textLabel_(o.textLabel_),
      placeholder_(o.placeholder_) {}

void InputField::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    // Until remapped, the clone's references still name the source's labels, and Show would write
    // into them.
    textLabel_ = map.Map(textLabel_);
    placeholder_ = map.Map(placeholder_);
}

size_t InputField::CharacterCount(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += Continuation(c) ? 0 : 1;
    return n;
}

void InputField::SetText(std::string text) {
    text_.clear();
    // Goes through the same filter and limit as typing.
    Insert(text);
    Show();
}

// A field that stops being interactable keeps its place in Focused() but takes no typing
// meanwhile.
bool InputField::focused() const { return isActiveAndEnabled() && IsInteractable() && Focused().get() == this; }

void InputField::Focus() {
    InputField* before = Focused().get();
    // Switched before the old field redraws, because its Show asks focused() and would otherwise
    // still draw a caret.
    Focused() = this;
    if (before && before != this) before->Show();
    Show();
}

void InputField::Blur() {
    // Only the holder may clear the reference, so blurring another field leaves the focus alone.
    if (Focused().get() == this) Focused() = nullptr;
    Show();
}

void InputField::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    // Tells Update that this frame's press was on this field, so it doesn't let go.
    pressedFrame_ = Time::frameCount();
    Focus();
}

void InputField::SetTextLabel(Label* label) {
    textLabel_ = label;
    Show();
}

void InputField::SetPlaceholder(Label* label) {
    placeholder_ = label;
    Show();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    Show();
}

void InputField::OnDisable() {
    Blur();
    Selectable::OnDisable();
}

// Whole characters only: a piece of one that would pass the limit is not kept, and
// control bytes (a pasted newline, a tab) never enter a one-line field.
void InputField::Insert(std::string_view typed) {
    size_t count = CharacterCount(text_);
    size_t i = 0;
    while (i < typed.size()) {
        const auto lead = static_cast<unsigned char>(typed[i]);
        size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A sequence cut short by the end of the input is dropped, not kept for the next event.
        if (i + len > typed.size()) break;
        bool whole = true;
        for (size_t k = 1; k < len; ++k) whole &= Continuation(static_cast<unsigned char>(typed[i + k]));
        const bool control = lead < 0x20 || lead == 0x7F;
        if (!whole || control || Continuation(lead) || (len == 1 && lead >= 0x80)) {
            // Moves one byte in either case, since a whole sequence rejected here has length 1.
            // Valid characters after a bad byte are still read.
            i += whole ? len : 1;
            continue;
        }
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
        text_.append(typed.substr(i, len));
        ++count;
        i += len;
    }
}

void InputField::RemoveLast() {
    if (text_.empty()) return;
    // Backs up to the lead byte, so a three-byte character goes in one step.
    size_t end = text_.size() - 1;
    while (end > 0 && Continuation(static_cast<unsigned char>(text_[end]))) --end;
    text_.erase(end);
}

void InputField::Update() {
    Selectable::Update();
    // Pointer routing ran before this Update: a press this frame that was not on this field lets go.
    if (Focused().get() == this && pressedFrame_ != Time::frameCount() && PressedThisFrame()) Blur();
    const bool focus = focused();
    // Also catches changes made outside Update, such as a call to Focus() or a switch of
    // interactability, and restarts the blink.
    if (focus != wasFocused_) {
        wasFocused_ = focus;
        caretSince_ = Time::unscaledTime();
        Show();
    }
    if (!focus) return;
    const std::string before = text_;
    bool submit = false;
    for (const InputEvent& e : Input::FrameEvents()) {
        if (e.type == InputEvent::Type::Text) {
            Insert(e.text);
        } else if (e.type == InputEvent::Type::Key && e.down) {
            if (e.key == KeyCode::Backspace) RemoveLast();
            if (e.key == KeyCode::Return) {
                submit = true;
                // Later events of this frame are not applied to the field.
                break;
            }
        }
    }
    // Compares the net result: a character typed and deleted within one frame raises nothing.
    if (text_ != before) {
        caretSince_ = Time::unscaledTime();  // the caret shows while typing
        Show();
        onValueChanged.Raise(text_);
    }
    // Even intervals show the caret. With 0.5 seconds, 0.7 elapsed gives 1 (off) and 1.2 gives 2
    // (on).
    const bool caret = caretBlinkSeconds <= 0 ||
                       static_cast<int>((Time::unscaledTime() - caretSince_) / caretBlinkSeconds) % 2 == 0;
    if (caret != caretOn_) Show();
    if (submit) {
        // Lets go before raising, so a listener that calls Focus() keeps the focus.
        Blur();
        const std::string submitted = text_;  // a listener may clear the field
        onSubmit.Raise(submitted);
    }
}

void InputField::Show() {
    const bool focus = focused();
    caretOn_ = focus && (caretBlinkSeconds <= 0 ||
                         static_cast<int>((Time::unscaledTime() - caretSince_) / caretBlinkSeconds) % 2 == 0);
    if (Label* label = textLabel_.get()) {
        // What the player typed is shown as typed: a '<' opens no tag.
        label->SetOutsideText(OutsideText(caretOn_ ? text_ + "|" : text_));
    }
    // The hint is hidden during focus even while the text is empty.
    if (Label* hint = placeholder_.get()) hint->gameObject()->SetActive(text_.empty() && !focus);
}

}  // namespace engine
