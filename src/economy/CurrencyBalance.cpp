/*
 * Replaces a saved balance below zero with zero and logs a warning, with one overload for whole
 * numbers and one for BigDouble.
 */
#include "economy/CurrencyBalance.h"

#include <string>

#include "engine/core/Log.h"

namespace CurrencyBalance {

namespace {
void Warn(std::string_view key, const std::string& value) {
    engine::Log::Warning("[save] " + std::string(key) + ": balance " + value + " below 0; loaded as 0");
}
}  // namespace

int Loaded(std::string_view key, int saved) {
    if (saved >= 0) return saved;
    Warn(key, std::to_string(saved));
    return 0;
}

engine::BigDouble Loaded(std::string_view key, const engine::BigDouble& saved) {
    // Zero itself is not below zero, so it passes without a warning.
    if (!(saved < engine::BigDouble::Zero)) return saved;
    Warn(key, saved.ToString());
    return engine::BigDouble::Zero;
}

}  // namespace CurrencyBalance
