// The routes every client needs before anything else: the API root (its
// "Date" header is the game's trusted time) and the connectivity probe.
//
//   GET /                       -> {"service":"vellisk-services"}
//   GET /?challenge=<32-128 hex> -> {"service":"vellisk-services","proof":<HMAC-SHA-256 of the challenge, hex>}
//                                   when the server holds a proof key (the game that started it left it in
//                                   its data folder); no "proof" otherwise
//   GET /generate_204           -> 204
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "server/RouteSupport.h"
#include "server/Services.h"

namespace services {

namespace {

bool IsChallenge(std::string_view text) {
    if (text.size() < 32 || text.size() > 128) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::string ProofOf(std::string_view key, std::string_view challenge) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(challenge.data()),
              challenge.size(), mac, &length))
        return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        out[2 * i] = kDigits[mac[i] >> 4];
        out[2 * i + 1] = kDigits[mac[i] & 15];
    }
    return out;
}

void StatusRoutes::Register(Router& router, const ServiceEnv& env) {
    router.Add("GET", "/", [key = env.proofKey](const Request& request) {
        const std::string* challenge = request.Query("challenge");
        if (key.empty() || !challenge || !IsChallenge(*challenge))
            return Json(200, "{\"service\":\"vellisk-services\"}");
        return Json(200, "{\"service\":\"vellisk-services\",\"proof\":" + Quote(ProofOf(key, *challenge)) + "}");
    });
    router.Add("GET", "/generate_204", [](const Request&) {
        Response res;
        res.status = 204;
        return res;
    });
}

}  // namespace services
