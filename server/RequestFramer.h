#pragma once
// Finds where one HTTP/1.x request ends in the bytes read so far, enforcing the
// server's limits before any of it reaches the router. It never allocates a
// copy of the request; the connection loop buffers, this only measures.
//
//   RequestFrame f = FrameRequest(buffer, limits);
//   NeedMore: read on (the deadline still runs)
//   Complete: buffer[0, f.length) is one whole request, body included
//   Reject:   answer f.status (400, 413, 414, 431, 501) and close
//
// Chunked bodies count against maxBodyBytes exactly as declared lengths do,
// and trailers count against the header limits. Chunk size lines (extensions
// included) are short, and the whole request (headers, framing and body) has a
// cap of its own, so a client that sends mostly framing is still bounded.
#include <cstddef>
#include <string_view>

namespace services {

struct FrameLimits {
    size_t maxRequestLineBytes = 8 * 1024;
    // Request line and headers together.
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxHeaderCount = 100;
    size_t maxBodyBytes = 64 * 1024;
    // A chunk's size line with its extensions, complete or not.
    size_t maxChunkLineBytes = 256;
    // Everything one request may take in the buffer: headers, chunk framing, trailers and body.
    size_t maxRequestBytes = 16 * 1024 + 64 * 1024 + 16 * 1024;
    // Requests whose target starts with this (empty: none) may carry bodies of up to
    // maxLargeBodyBytes, and the whole request grows by the difference.
    std::string_view largeBodyPathPrefix;
    size_t maxLargeBodyBytes = 0;
};

struct RequestFrame {
    enum class State { NeedMore, Complete, Reject };
    State state = State::NeedMore;
    size_t length = 0;   // Complete: bytes of the whole request
    int status = 0;      // Reject: the answer
    const char* reason = "";
    bool closeAfter = false;        // the client asked to close, or the framing needs it
    bool expectsContinue = false;   // headers done, body not yet here, client waits for "100 Continue"
};

RequestFrame FrameRequest(std::string_view bytes, const FrameLimits& limits);
// What the whole request in bytes may take: maxRequestBytes, more for a target under
// the large-body prefix (known once the request line is in).
size_t RequestByteCap(std::string_view bytes, const FrameLimits& limits);

}  // namespace services
