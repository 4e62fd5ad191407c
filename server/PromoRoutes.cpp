// Promo codes, checked on the server: each code pays soul shards, once per
// player or every time, until its optional expiry (the server's clock). The
// codes come from the designer list (data/promoCodes.json) when the store has
// none yet. A redemption carries the game's request id, saved before it was
// sent: a repeated id answers as the first time did, so a lost answer never
// pays twice.
//
//   POST /v1/promo/redeem  {"code":" spring24 ","requestId":"5f1c..."}
//        -> 200 {"code":"SPRING24","shards":25,"singleUse":true}
//        -> 404 "not found" (3), 409 "already redeemed" (7), 410 "expired" (8),
//           409 "request mismatch" (11): the request id redeemed another code
#include <fstream>
#include <optional>
#include <sstream>

#include <fmt/format.h>

#include "server/RouteSupport.h"
#include "server/ServiceError.h"

namespace services {

namespace {

constexpr size_t kRedeemBodyBytes = 1024;
constexpr size_t kMaxCodeChars = 64;
constexpr size_t kMaxRequestIdChars = 64;

bool IdCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Counting years from March puts the leap day last, so January and February belong to the year
    // before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy (153 * 10 + 2) / 5 = 306 and doe
    // 135080; 4 * 146097 + 135080 is 719468, which the last line takes off to give day 0.
    y -= m <= 2;
    // Integer division rounds towards zero, so a negative year is lowered by 399 first: year -1
    // lands in era -1 with yoe 399, not in era 0 with a negative yoe.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// "2023-12-31T23:59:59Z" (fractions and "+00:00" allowed) as Unix milliseconds.
std::optional<int64_t> ParseUtcMs(std::string_view text) {
    // Fails when the text is too short or holds anything but decimal digits there, so a sign or a
    // space is refused too.
    auto digits = [&](size_t at, size_t n, int64_t& v) {
        if (at + n > text.size()) return false;
        v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            v = v * 10 + (text[i] - '0');
        }
        return true;
    };
    int64_t y, mo, d, h, mi, s;
    // The size test must stay ahead of the fixed indexes, the highest being 16. Twenty is the 19
    // characters up to the seconds plus a zone of at least one.
    if (!digits(0, 4, y) || text.size() < 20 || text[4] != '-' || !digits(5, 2, mo) || text[7] != '-' ||
        !digits(8, 2, d) || (text[10] != 'T' && text[10] != ' ') || !digits(11, 2, h) || text[13] != ':' ||
        !digits(14, 2, mi) || text[16] != ':' || !digits(17, 2, s))
        return std::nullopt;
    // A leap second's 60 passes and comes out as the start of the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    size_t at = 19;
    int64_t ms = 0;
    if (at < text.size() && text[at] == '.') {
        // The digits weigh 100, 10 and 1 ms, then the scale reaches 0: ".1234" gives 123, and
        // further digits are skipped without effect.
        int64_t scale = 100;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
            if (scale > 0) ms += (text[at] - '0') * scale;
    }
    // The zone must be the whole rest of the text, so an offset such as "+02:00" or trailing
    // characters make the time invalid.
    const std::string_view zone = text.substr(at);
    if (zone != "Z" && zone != "+00:00" && zone != "-00:00") return std::nullopt;
    // "1970-01-02T00:00:01.5Z" is day 1, so 1440 minutes * 60000 + 1000 + 500 = 86401500.
    return ((DaysFromCivil(y, mo, d) * 24 + h) * 60 + mi) * 60000 + s * 1000 + ms;
}

}  // namespace

// Both the designer list and the redeem route pass codes through here, so the two sides compare in
// one form; changing it for one side alone would make listed codes unfindable. Spaces inside the
// code stay, and bytes outside a to z are left as they are, whatever the locale.
std::string NormalizePromoCode(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}


// Each entry of the list, or the first fault in error (nlohmann throws on a value of the wrong kind).
static void ReadEach(const std::string& path, const nlohmann::json& list, std::vector<PromoCodeRecord>& out,
              std::string& error) {
    for (const auto& c : list) {
        // The const operator[] needs the key to exist, hence the contains test before it. An entry
        // that is no object, or whose code is blank after trimming, ends up empty and is refused
        // below.
        const std::string code = c.is_object() && c.contains("code") && c["code"].is_string()
                                     ? NormalizePromoCode(c["code"].get<std::string>())
                                     : "";
        if (code.empty()) {
            error = path + ": a code without \"code\"";
            return;
        }
        PromoCodeRecord record;
        record.code = code;
        // value() falls back to the default when the key is absent but throws on a value of the
        // wrong kind; ReadPromoCodes catches that.
        record.shards = c.value("shards", 0);
        record.singleUse = c.value("singleUse", true);
        if (record.shards < 0) {
            error = path + ": \"shards\" of " + code + " is negative";
            return;
        }
        // An absent or empty expiry skips this block, while a text that does not parse fails the
        // whole list, so a mistyped date cannot turn into a code without expiry.
        if (auto e = c.find("expiresUtc"); e != c.end() && e->is_string() && !e->get<std::string>().empty()) {
            record.expiresMs = ParseUtcMs(e->get<std::string>());
            if (!record.expiresMs) {
                error = path + ": \"expiresUtc\" of " + code + " is not an ISO 8601 UTC time";
                return;
            }
        }
        out.push_back(std::move(record));
    }
}

void PromoRoutes::Register(Router& router, const ServiceEnv& env) {
    // The handler runs after Register has returned, so it holds its own copy of env rather than
    // the reference.
    router.Add("POST", "/v1/promo/redeem", [env](const Request& request) {
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        JsonValue body;
        if (auto bad = ReadJsonObject(request, kRedeemBodyBytes, body)) return *bad;
        auto it = body.find("code");
        if (it == body.end() || !it->is_string()) return BadField("code", "code must be a text");
        const std::string code = NormalizePromoCode(it->get<std::string>());
        // The length is that of the normalized code, so surrounding spaces do not count towards
        // it.
        if (code.empty() || code.size() > kMaxCodeChars)
            return BadField("code", fmt::format("code must be 1 to {} characters", kMaxCodeChars));
        std::string requestId;
        // An absent or null id leaves requestId empty, and an empty one sent by the game is
        // refused below. The store can therefore read empty as "no id given".
        if (auto id = body.find("requestId"); id != body.end() && !id->is_null()) {
            if (!id->is_string()) return BadField("requestId", "requestId must be a text");
            requestId = id->get<std::string>();
            bool valid = !requestId.empty() && requestId.size() <= kMaxRequestIdChars;
            for (char c : requestId) valid &= IdCharacter(c);
            if (!valid)
                return BadField("requestId", fmt::format("requestId must be 1 to {} letters, digits, \"-\" and \"_\"",
                                                         kMaxRequestIdChars));
        }
        PromoRedemption done;
        // The store decides the outcome and fills done; the answers below take the code and payout
        // from there, not from the request.
        switch (env.store->RedeemPromo(player.id, code, requestId, env.nowMs(), done)) {
            case RedeemOutcome::Redeemed:
                return Json(200, fmt::format("{{\"code\":{},\"shards\":{},\"singleUse\":{}}}", Quote(done.code),
                                             done.shards, done.singleUse ? "true" : "false"));
            case RedeemOutcome::Unknown: return ServiceError(404, Reason::NotFound, "no such code");
            case RedeemOutcome::AlreadyRedeemed:
                return ServiceError(409, Reason::AlreadyRedeemed, "this player has redeemed the code already");
            case RedeemOutcome::Expired: return ServiceError(410, Reason::Expired, "the code has expired");
            case RedeemOutcome::RequestMismatch:
                // Here done.code is the code the id redeemed earlier, and code is the one asked
                // for now.
                return ServiceError(409, Reason::RequestMismatch,
                                    fmt::format("requestId {} redeemed the code {} already, not {}", requestId, done.code,
                                                code),
                                    {{"requestId", {"the request id belongs to another code"}}});
            default: return ServiceError(500, Reason::ServerError, "storage failed");
        }
    });
}

// On false, out is empty and error holds the reason. An empty "codes" list is valid and returns
// true with nothing in out.
bool ReadPromoCodes(const std::string& path, std::vector<PromoCodeRecord>& out, std::string& error) {
    out.clear();
    error.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, broken JSON comes back as a discarded value and shares the error below.
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("codes") || !json["codes"].is_array()) {
        error = path + ": \"codes\" must be a list";
        return false;
    }
    try {
        ReadEach(path, json["codes"], out, error);
    } catch (const std::exception&) {
        error = path + ": a code's \"shards\" or \"singleUse\" is of the wrong kind";
    }
    // ReadEach may have added entries before the faulty one; dropping them makes the list load
    // whole or not at all.
    if (!error.empty()) out.clear();
    return error.empty();
}

}  // namespace services
