/*
 * Feeds byte strings straight to FrameRequest, with no socket, and checks whether it finds a
 * complete request, wants more bytes or refuses with a status. Table rows are independent: each
 * goes through its own call, with limits set low enough for short strings to cross them. The first
 * table covers line ends, headers and bodies, the second the size of chunk framing, and the last
 * test the Expect header.
 */
#include "server/RequestFramer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using services::FrameLimits;
using services::FrameRequest;
using State = services::RequestFrame::State;

// For NeedMore rows the length is a filler that is never compared.
struct Case {
    const char* name;
    std::string bytes;
    State state;
    size_t length;  // Complete: whole request; Reject: the status
    bool closeAfter = false;
};

TEST(RequestFramer, FindsTheEndOfOneRequestOrRefusesIt) {
    FrameLimits limits;
    // A declared length of 11 is refused from the headers alone, before any body arrives. Chunks
    // are summed: 6 and then 5 make 11, refused as soon as the second size line is read.
    limits.maxBodyBytes = 10;
    limits.maxHeaderCount = 3;
    // The unfinished header of 300 letters must be refused without waiting for its line end, or a
    // sender could make the buffer grow without bound.
    limits.maxHeaderBytes = 200;
    limits.maxRequestLineBytes = 64;
    // This is 27 bytes: 16 for the request line, 9 for the Host line and 2 for the blank line.
    // Sent twice it makes 54 bytes, yet the reported length must stay 27 so the second request is
    // left for the next call.
    const std::string get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    // Lengths count from the first byte to the end of the body. The whole chunked row is 47 bytes
    // of head, 8 for the chunk of three letters and 5 for the last chunk, so 60. The trailer row
    // also reaches 60, as 47 + 3 + 8 + 2.
    const Case cases[] = {
        {"headers not ended", "GET / HTTP/1.1\r\nHost: a\r\n", State::NeedMore, 0},
        {"plain get", get, State::Complete, get.size()},
        {"only the first of two pipelined", get + get, State::Complete, get.size()},
        {"lf-only line ends", "GET / HTTP/1.1\nHost: a\n\n", State::Complete, 24},
        {"body still coming", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", State::NeedMore, 0},
        {"body whole", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde", State::Complete, 43},
        {"declared body over the limit", "POST / HTTP/1.1\r\nContent-Length: 11\r\n\r\n", State::Reject, 413},
        {"chunked whole", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", State::Complete,
         60},
        {"chunked half", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab", State::NeedMore, 0},
        {"chunks over the limit together", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n5\r\n",
         State::Reject, 413},
        {"one chunk size over the limit", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffff\r\n",
         State::Reject, 413},
        {"chunk size not hex", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", State::Reject, 400},
        {"trailers close afterwards",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX-T: 1\r\n\r\n", State::Complete, 60, true},
        {"length and chunked together",
         "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", State::Reject, 400},
        {"conflicting lengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n", State::Reject,
         400},
        {"signed length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", State::Reject, 400},
        {"other transfer coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", State::Reject, 501},
        {"header without a colon", "GET / HTTP/1.1\r\nnonsense\r\n\r\n", State::Reject, 400},
        {"too many headers", "GET / HTTP/1.1\r\nA: 1\r\nB: 1\r\nC: 1\r\nD: 1\r\n\r\n", State::Reject, 431},
        {"headers too large, unfinished", "GET / HTTP/1.1\r\nA: " + std::string(300, 'a'), State::Reject, 431},
        {"request line too long", "GET /" + std::string(80, 'a'), State::Reject, 414},
        {"empty request line", "\r\n\r\n", State::Reject, 400},
        {"asks to close", "GET / HTTP/1.1\r\nConnection: close\r\n\r\n", State::Complete, 37, true},
        {"old version closes", "GET / HTTP/1.0\r\n\r\n", State::Complete, 18, true},
        {"old version kept alive", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", State::Complete, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = FrameRequest(c.bytes, limits);
        EXPECT_EQ(f.state, c.state);
        if (c.state == State::Complete) {
            EXPECT_EQ(f.length, c.length);
        }
        // Refusals keep their status in the length field, and closeAfter is compared only for the
        // other states.
        if (c.state == State::Reject) {
            EXPECT_EQ(f.status, static_cast<int>(c.length));
        } else {
            EXPECT_EQ(f.closeAfter, c.closeAfter);
        }
    }
}

// Status and reason are compared only for Reject rows; elsewhere they are fillers.
struct Bound {
    const char* name;
    std::string bytes;
    State state;
    int status;
    const char* reason;
};

// Chunk framing is bounded apart from the body: a size line (extensions included) is short
// whether or not its end has come, and the request as a whole has a cap.
TEST(RequestFramer, ChunkFramingIsBoundedByItsBytesNotOnlyByTheBody) {
    FrameLimits limits;
    // The small chunks' size lines are 24 characters, within the limit, while the long ones are 42
    // and refused even before their line end comes.
    limits.maxChunkLineBytes = 32;
    limits.maxRequestBytes = 400;
    const std::string head = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Each small chunk adds 29 bytes for one byte of body. From a head of 47 bytes the loop stops
    // after 13 chunks at 424, past the cap of 400 with only 13 body bytes, so the total is what
    // gets refused.
    std::string manySmall = head;
    while (manySmall.size() <= 400) manySmall += "1;e=" + std::string(20, 'e') + "\r\nx\r\n";
    // Five chunks give 192 bytes, and 197 with the last chunk. The 500 bytes pipelined behind it
    // take the buffer past 400, but the cap applies to the first request alone.
    std::string fewSmall = head;
    for (int i = 0; i < 5; ++i) fewSmall += "1;e=" + std::string(20, 'e') + "\r\nx\r\n";
    const Bound bounds[] = {
        {"an extension within the line", fewSmall + "0\r\n\r\n", State::Complete, 0, ""},
        {"extensions still short of the cap", fewSmall, State::NeedMore, 0, ""},
        {"a whole size line too long", head + "1;" + std::string(40, 'e') + "\r\nx\r\n", State::Reject, 400,
         "chunk size line too long"},
        {"an unfinished size line too long", head + "1;" + std::string(40, 'e'), State::Reject, 400,
         "chunk size line too long"},
        {"tiny chunks past the request cap", manySmall, State::Reject, 413, "request too large"},
        {"a finished request past the cap", manySmall + "0\r\n\r\n", State::Reject, 413, "request too large"},
        {"a pipelined request after a small one is not counted", fewSmall + "0\r\n\r\n" + std::string(500, 'G'),
         State::Complete, 0, ""},
    };
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.name);
        auto f = FrameRequest(b.bytes, limits);
        EXPECT_EQ(f.state, b.state);
        if (b.state == State::Reject) {
            EXPECT_EQ(f.status, b.status);
            // The reason is compared by its exact text, so rewording it in the framer means
            // changing these rows too.
            EXPECT_STREQ(f.reason, b.reason);
        }
    }
}

// Once a body byte is there the client is no longer waiting for a go-ahead, so two of the four
// bytes already clear the flag.
TEST(RequestFramer, AsksForContinueOnlyBeforeAnyOfTheBody) {
    FrameLimits limits;
    const std::string head = "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n";
    EXPECT_TRUE(FrameRequest(head, limits).expectsContinue);
    EXPECT_FALSE(FrameRequest(head + "ab", limits).expectsContinue);
    EXPECT_EQ(FrameRequest(head + "abcd", limits).state, State::Complete);
}

}  // namespace
