/*
 * Finds where the first HTTP request in a buffer ends, without copying its body or keeping state
 * between calls. FrameRequest runs FrameWithin over the buffered bytes from the start, so a caller
 * can try again with a longer buffer while the request is unfinished. FrameWithin passes through
 * the request line, the headers and then a body framed by length or by chunks, turning broken or
 * oversized input into a rejection. A frame returned with its state untouched means more bytes are
 * needed.
 */
#include "server/RequestFramer.h"

#include <cctype>
#include <cstdint>

namespace services {

namespace {

using State = RequestFrame::State;

RequestFrame Reject(int status, const char* reason) {
    RequestFrame f;
    f.state = State::Reject;
    f.status = status;
    f.reason = reason;
    // After a rejection the end of the request is unknown, so the connection cannot go on to a
    // next one.
    f.closeAfter = true;
    return f;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool ContainsTokenNoCase(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        size_t comma = list.find(',');
        // Whole items are compared, so "keep-alive, Close" contains "close" but "closed" does not.
        // For the last item comma is npos, and substr takes the rest.
        if (EqualsNoCase(Trim(list.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// One line ending in '\n' from pos; npos when the line is not complete yet.
size_t LineEnd(std::string_view bytes, size_t pos) { return bytes.find('\n', pos); }

std::string_view LineAt(std::string_view bytes, size_t pos, size_t end) {
    std::string_view line = bytes.substr(pos, end - pos);
    // Lines may end in CRLF or a bare LF; just one '\r' is dropped.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Whether the request line (complete or not) targets the large-body paths.
bool LargeBodyTarget(std::string_view bytes, const FrameLimits& limits) {
    // Returning false when the large limit is not the larger one also keeps the subtraction in
    // RequestByteCap from wrapping.
    if (limits.largeBodyPathPrefix.empty() || limits.maxLargeBodyBytes <= limits.maxBodyBytes) return false;
    const size_t space = bytes.substr(0, limits.maxRequestLineBytes).find(' ');
    if (space == std::string_view::npos) return false;
    // This runs to the end of the buffer, not of the target, as just its beginning is compared.
    // While the line is still arriving, the result can change from false to true.
    const std::string_view target = bytes.substr(space + 1);
    return target.size() > limits.largeBodyPathPrefix.size() && target.starts_with(limits.largeBodyPathPrefix);
}

RequestFrame FrameWithin(std::string_view bytes, FrameLimits limits) {
    RequestFrame frame;
    // limits is a copy, so the raised body limit holds for this request alone.
    if (LargeBodyTarget(bytes, limits)) limits.maxBodyBytes = limits.maxLargeBodyBytes;

    // Request line.
    size_t end = LineEnd(bytes, 0);
    if (end == std::string_view::npos) {
        // The limit applies before the line end arrives too, so a line that never ends cannot grow
        // the buffer without bound.
        if (bytes.size() > limits.maxRequestLineBytes) return Reject(414, "request line too long");
        return frame;
    }
    if (end > limits.maxRequestLineBytes) return Reject(414, "request line too long");
    std::string_view requestLine = LineAt(bytes, 0, end);
    if (requestLine.empty()) return Reject(400, "empty request line");
    bool http10 = requestLine.size() >= 8 && requestLine.substr(requestLine.size() - 8) == "HTTP/1.0";

    // Headers, up to the empty line.
    size_t pos = end + 1;
    size_t count = 0;
    bool chunked = false;
    bool haveLength = false;
    uint64_t contentLength = 0;
    bool keepAlive = false;
    bool close = false;
    bool expectContinue = false;
    for (;;) {
        // pos counts from the start of the request, so the request line uses up part of the header
        // limit.
        if (pos > limits.maxHeaderBytes) return Reject(431, "headers too large");
        end = LineEnd(bytes, pos);
        if (end == std::string_view::npos) {
            if (bytes.size() > limits.maxHeaderBytes) return Reject(431, "headers too large");
            return frame;
        }
        std::string_view line = LineAt(bytes, pos, end);
        pos = end + 1;
        if (line.empty()) break;
        if (++count > limits.maxHeaderCount) return Reject(431, "too many headers");
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return Reject(400, "malformed header");
        std::string_view name = line.substr(0, colon);
        std::string_view value = Trim(line.substr(colon + 1));
        if (EqualsNoCase(name, "Content-Length")) {
            // Eighteen digits stay below 10^18 and fit in 64 bits, so the sum below cannot
            // overflow.
            if (value.empty() || value.size() > 18) return Reject(400, "bad content length");
            uint64_t n = 0;
            for (char c : value) {
                if (c < '0' || c > '9') return Reject(400, "bad content length");
                n = n * 10 + static_cast<uint64_t>(c - '0');
            }
            // A repeated length is accepted when it has the same value, such as 5 and "05".
            if (haveLength && n != contentLength) return Reject(400, "conflicting content lengths");
            haveLength = true;
            contentLength = n;
        } else if (EqualsNoCase(name, "Transfer-Encoding")) {
            // The value must be "chunked" alone; a list such as "gzip, chunked" gets 501.
            if (!EqualsNoCase(value, "chunked")) return Reject(501, "unsupported transfer encoding");
            chunked = true;
        } else if (EqualsNoCase(name, "Connection")) {
            close = close || ContainsTokenNoCase(value, "close");
            keepAlive = keepAlive || ContainsTokenNoCase(value, "keep-alive");
        } else if (EqualsNoCase(name, "Expect")) {
            expectContinue = EqualsNoCase(value, "100-continue");
        }
    }
    // Both framings at once is how requests get smuggled past a proxy; refuse it.
    if (chunked && haveLength) return Reject(400, "both content length and chunked");
    // HTTP/1.0 closes unless keep-alive was asked for, other versions stay open, and "close" wins
    // over "keep-alive".
    frame.closeAfter = close || (http10 && !keepAlive);

    if (!chunked) {
        if (contentLength > limits.maxBodyBytes) return Reject(413, "body too large");
        // pos is at most bytes.size(), so the difference cannot wrap. Without a length header
        // contentLength is 0 and the request ends with its headers.
        if (bytes.size() - pos < contentLength) {
            // The client still waits for the go-ahead only if no body byte has come yet.
            frame.expectsContinue = expectContinue && bytes.size() == pos;
            return frame;
        }
        frame.state = State::Complete;
        frame.length = pos + static_cast<size_t>(contentLength);
        return frame;
    }

    // Chunked: size line, data, CRLF; a zero size, then trailers up to an empty line.
    frame.expectsContinue = expectContinue && bytes.size() == pos;
    uint64_t total = 0;
    for (;;) {
        end = LineEnd(bytes, pos);
        if (end == std::string_view::npos) {
            if (bytes.size() - pos > limits.maxChunkLineBytes) return Reject(400, "chunk size line too long");
            return frame;
        }
        if (end - pos > limits.maxChunkLineBytes) return Reject(400, "chunk size line too long");
        std::string_view sizeLine = LineAt(bytes, pos, end);
        // Extensions after ';' are dropped: "1A;x=1" becomes "1A", which reads as 1 * 16 + 10 =
        // 26. Sixteen hex digits just fill 64 bits.
        sizeLine = Trim(sizeLine.substr(0, sizeLine.find(';')));
        if (sizeLine.empty() || sizeLine.size() > 16) return Reject(400, "bad chunk size");
        uint64_t size = 0;
        for (char c : sizeLine) {
            int digit = std::isxdigit(static_cast<unsigned char>(c))
                            ? (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10)
                            : -1;
            if (digit < 0) return Reject(400, "bad chunk size");
            size = size * 16 + static_cast<uint64_t>(digit);
        }
        // Testing size by itself first keeps total + size from wrapping on a huge value.
        if (size > limits.maxBodyBytes || total + size > limits.maxBodyBytes) return Reject(413, "body too large");
        total += size;
        pos = end + 1;
        if (size == 0) break;
        // Waiting for two bytes past the data lets the line-end checks below index without another
        // bounds test. A bare LF also passes, since a further size line must follow it.
        if (bytes.size() - pos < size + 2) return frame;
        pos += static_cast<size_t>(size);
        if (bytes[pos] == '\r') ++pos;
        if (bytes[pos] != '\n') return Reject(400, "chunk not followed by a line end");
        ++pos;
    }
    size_t trailerStart = pos;
    for (;;) {
        end = LineEnd(bytes, pos);
        if (end == std::string_view::npos) {
            if (bytes.size() - trailerStart > limits.maxHeaderBytes) return Reject(431, "trailers too large");
            return frame;
        }
        std::string_view line = LineAt(bytes, pos, end);
        pos = end + 1;
        if (line.empty()) break;
        // The count carries on from the headers, so both share one limit.
        if (++count > limits.maxHeaderCount) return Reject(431, "too many headers");
        if (pos - trailerStart > limits.maxHeaderBytes) return Reject(431, "trailers too large");
        // The router reads no trailers; what follows them cannot be trusted as the next request.
        frame.closeAfter = true;
    }
    frame.state = State::Complete;
    frame.length = pos;
    frame.expectsContinue = false;
    return frame;
}

}  // namespace

size_t RequestByteCap(std::string_view bytes, const FrameLimits& limits) {
    // The cap grows by exactly the extra body allowance, leaving the same room for headers and
    // chunk framing.
    return LargeBodyTarget(bytes, limits) ? limits.maxRequestBytes + (limits.maxLargeBodyBytes - limits.maxBodyBytes)
                                          : limits.maxRequestBytes;
}

RequestFrame FrameRequest(std::string_view bytes, const FrameLimits& limits) {
    RequestFrame frame = FrameWithin(bytes, limits);
    // Unfinished, every buffered byte belongs to this request; finished, only its own.
    size_t taken = frame.state == State::Complete ? frame.length : bytes.size();
    // FrameWithin limits the parts; this limits their sum, including chunk size lines, which do
    // not count towards the body limit.
    if (frame.state != State::Reject && taken > RequestByteCap(bytes, limits)) return Reject(413, "request too large");
    return frame;
}

}  // namespace services
