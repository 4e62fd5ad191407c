#pragma once
// A saved balance as the game may hold it. A currency is never below 0, so a stored one that
// is (an edited or damaged save: gold of -1E+300, shards of -5) loads as 0, with
// "[save] <key>: balance <value> below 0; loaded as 0". Every currency's load goes through here.
//   gold = CurrencyBalance::Loaded(CurrentGoldKey, parsed);
#include <string_view>

#include "engine/data/BigDouble.h"

namespace CurrencyBalance {

int Loaded(std::string_view key, int saved);
engine::BigDouble Loaded(std::string_view key, const engine::BigDouble& saved);

}  // namespace CurrencyBalance
