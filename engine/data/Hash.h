#pragma once
// Identity helpers: content digests and random ids.
#include <string>
#include <string_view>

namespace engine {

// SHA-1 of the bytes (UTF-8 text) as 40 lower-case hex digits.
std::string Sha1Hex(std::string_view text);

// A random (version 4) GUID as 32 lower-case hex digits, no dashes (.NET's "N" form).
std::string NewGuidHex();

}  // namespace engine
