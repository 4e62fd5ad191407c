/*
 * Turns OpenSSL digests and random bytes into lower-case hex text, both through Hex.
 */
#include "engine/data/Hash.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <random>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Writes the high half of each byte first, so 0x4F becomes "4f" and leading zeros are kept.
std::string Hex(const unsigned char* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(count * 2, '0');
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return out;
}

}  // namespace

std::string Sha1Hex(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // EVP_Digest sets length to the bytes it wrote, so the unused rest of the larger buffer stays
    // out of the text. Failure gives an empty string, which callers must not take for a digest.
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1) {
        Log::Error("Hash: SHA-1 digest failed");
        return std::string();
    }
    return Hex(digest.data(), length);
}

std::string NewGuidHex() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        // The OS generator should never fail; fall back rather than hand out a fixed id.
        std::random_device device;
        for (auto& b : bytes) b = static_cast<unsigned char>(device());
    }
    // Replaces the high four bits only: 0xAB becomes 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Hex(bytes.data(), bytes.size());
}

}  // namespace engine
