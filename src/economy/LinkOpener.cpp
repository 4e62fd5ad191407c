/*
 * Turns the configured text into a target for the platform to open. Web addresses and mailto links
 * pass through, while a bare e-mail address becomes a mailto link with the encoded subject and
 * body. OpenLink logs a warning instead when nothing is left after trimming.
 */
#include "economy/LinkOpener.h"

#include <fmt/format.h>

#include "app/data/TextTrim.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"

namespace {

using MyGame::text::IsBlank;
using MyGame::text::StartsWithIgnoringCase;
using MyGame::text::Trim;

std::string Encode(std::string_view text) {
    std::string out;
    // Works on bytes, so a space becomes %20 and a UTF-8 "ü" becomes %C3%BC. Unsigned keeps high
    // bytes from being formatted as negative numbers.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                                c == '.' || c == '_' || c == '~';
        if (unreserved)
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

}  // namespace

bool LinkOpener::IsAbsoluteUrl(std::string_view value) {
    return (StartsWithIgnoringCase(value, "http://") || StartsWithIgnoringCase(value, "https://")) &&
           value.find("://") + 3 < value.size();
}

bool LinkOpener::LooksLikeEmail(std::string_view value) {
    return value.find('@') != std::string_view::npos && value.find(' ') == std::string_view::npos &&
           value.find('/') == std::string_view::npos;
}

std::string LinkOpener::BuildMailQuery() const {
    std::string query;
    if (!IsBlank(emailSubject)) query += "subject=" + Encode(emailSubject);
    // The "&" is added only behind a subject; a body alone starts the query.
    if (!IsBlank(emailBody)) query += (query.empty() ? "" : "&") + std::string("body=") + Encode(emailBody);
    return query;
}

std::string LinkOpener::BuildMailTo(std::string_view emailAddress) const {
    const std::string query = BuildMailQuery();
    return "mailto:" + std::string(emailAddress) + (query.empty() ? "" : "?" + query);
}

std::string LinkOpener::BuildOpenTarget(std::string_view rawInput) const {
    const std::string_view text = Trim(rawInput);
    if (text.empty()) return {};
    // The mailto test is needed because such a link can also look like an e-mail address and would
    // get a second prefix. Text of no known form is passed on trimmed.
    if (IsAbsoluteUrl(text) || StartsWithIgnoringCase(text, "mailto:") || !LooksLikeEmail(text)) return std::string(text);
    return BuildMailTo(text);
}

void LinkOpener::OpenLink() const {
    const std::string target = BuildOpenTarget(url);
    if (target.empty()) {
        engine::Log::Warning("[LinkOpener] URL/E-Mail ist leer oder ungueltig.");
        return;
    }
    engine::UrlOpener::Open(target);
}
