#pragma once
// Opens one configured target: a web address as it is, or an e-mail address as
// a mail link with an optional subject and body ("help@x.io" with the default
// subject opens "mailto:help@x.io?subject=Support").
#include <string>
#include <string_view>

#include "engine/core/Component.h"

class LinkOpener : public engine::Component {
public:
    std::string url;
    std::string emailSubject = "Support";
    std::string emailBody;

    // Builds the target and opens it with the platform's URL opener; a blank one is logged.
    void OpenLink() const;
    // "" for a blank text; a mail link for an e-mail address; anything else trimmed, as it is.
    std::string BuildOpenTarget(std::string_view rawInput) const;
    static bool IsAbsoluteUrl(std::string_view value);
    // Holds "@" and neither a space nor "/".
    static bool LooksLikeEmail(std::string_view value);
    std::string BuildMailTo(std::string_view emailAddress) const;
    // "subject=..&body=.." of the parts that are not blank, percent-encoded (RFC 3986 unreserved kept).
    std::string BuildMailQuery() const;
};
