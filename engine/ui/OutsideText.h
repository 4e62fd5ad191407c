#pragma once
// Text the game did not write: other players' names and scores, messages from
// a server, deep links, file names from the disk. It reaches a label only as
// itself: Label::SetOutsideText shows it exactly as typed (that label
// reads no markup from then on), and Markup() escapes it for a place inside
// the game's own markup. There is no conversion to a plain string for labels.
//
//   OutsideText name(entry.playerName);
//   row->nameLabel->SetOutsideText(name);                            // as typed
//   header->SetText("<b>Rank 3</b> " + name.Markup());               // inside markup
#include <string>
#include <string_view>

#include "engine/ui/RichText.h"

namespace engine {

class OutsideText {
public:
    OutsideText() = default;
    explicit OutsideText(std::string text) : text_(std::move(text)) {}
    explicit OutsideText(std::string_view text) : text_(text) {}
    explicit OutsideText(const char* text) : text_(text ? text : "") {}

    // Markup that shows the text literally: its '<' can open no tag, its '&' starts no entity.
    std::string Markup() const { return RichText::Escape(text_); }
    // The bytes as received, for comparing, storing and logging; never a label's text.
    const std::string& Raw() const { return text_; }
    bool empty() const { return text_.empty(); }
    bool operator==(const OutsideText&) const = default;

private:
    std::string text_;
};

}  // namespace engine
