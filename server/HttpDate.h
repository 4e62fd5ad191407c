#pragma once
// HTTP dates (RFC 1123, always GMT): "Sun, 27 Dec 2026 08:00:00 GMT".
#include <chrono>
#include <cstdint>
#include <string>

namespace services {

std::string FormatHttpDate(std::chrono::system_clock::time_point time);

}  // namespace services

namespace services {

// Unix milliseconds as "2026-12-27T08:00:00.000Z" (years 0000-9999; a board page writes one a row).
std::string FormatIsoUtc(int64_t unixMs);
// The same 24 characters added to the end of out, with no allocation of its own.
void AppendIsoUtc(std::string& out, int64_t unixMs);

}  // namespace services
