/*
 * Redeems a code along one of two paths: a code in the local lookup is judged and paid at once,
 * any other joins a saved list that one routine works through until the services give a final
 * answer. Codes are normalised on the way in, so the lookup, the redeemed set and the saved list
 * compare the same spelling. Awake fills the lookup and the redeemed set before Start resumes
 * waiting codes. Callbacks are held in memory by request id, so after a restart a paid code is
 * announced through onLateRedeemed.
 */
#include "economy/PromoCodeManager.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "app/time/TrustedTime.h"
#include "economy/CurrencyManager.h"
#include "engine/core/Log.h"
#include "engine/data/DateTime.h"
#include "engine/data/Hash.h"
#include "services/ServicesClient.h"

namespace {

const MyGame::SaveTable<> saves("promo codes", {PromoCodeManager::RedeemedKey, PromoCodeManager::PendingKey});

}  // namespace

std::string PromoCodeManager::Normalize(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    std::string out(text);
    // Bytes outside a-z pass unchanged, so " spring24 " becomes "SPRING24" whatever the locale.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

void PromoCodeManager::Awake() {
    if (!ClaimInstance()) return;
    engine::DontDestroyOnLoad(gameObject());
    BuildLookup();
    LoadRedeemedList();
}

void PromoCodeManager::Start() { KickDelivery(); }  // codes that waited over a restart

// Left set, the flag would make every later KickDelivery return at once.
void PromoCodeManager::OnDisable() { delivering_ = false; }  // its routine ended with it

void PromoCodeManager::OnDestroy() { ReleaseInstance(); }

void PromoCodeManager::BuildLookup() {
    lookup_.clear();
    for (const PromoCode& c : localCodes) {
        std::string key = Normalize(c.code);
        // A blank code gets no entry, so blank input cannot match one; of two codes with the same
        // key, the later replaces the earlier.
        if (!key.empty()) lookup_[key] = c;
    }
}

void PromoCodeManager::LoadRedeemedList() {
    redeemedOrder_.clear();
    redeemed_.clear();
    const std::string stored(RedeemedKey.Get());
    size_t start = 0;
    // The last piece ends at the end of the text, which puts start one past it and stops the loop.
    // "A,,B" gives A, an empty piece that is dropped, and B.
    while (start <= stored.size()) {
        size_t comma = stored.find(',', start);
        if (comma == std::string::npos) comma = stored.size();
        std::string piece = Normalize(std::string_view(stored).substr(start, comma - start));
        // A repeated code fails the insert, so the order keeps its first place.
        if (!piece.empty() && redeemed_.insert(piece).second) redeemedOrder_.push_back(piece);
        start = comma + 1;
    }
}

bool PromoCodeManager::IsRedeemed(std::string_view code) const { return redeemed_.count(Normalize(code)) > 0; }

void PromoCodeManager::Remember(const std::string& normalized) {
    // A code already known returns here, and the stored text is not rebuilt.
    if (!redeemed_.insert(normalized).second) return;
    redeemedOrder_.push_back(normalized);
    std::string joined;
    for (const std::string& c : redeemedOrder_) joined += (joined.empty() ? "" : ",") + c;
    RedeemedKey.Set(joined);
}

void PromoCodeManager::Pay(int shards) const {
    if (CurrencyManager* book = CurrencyManager::Instance) book->AddSoulShards(shards);
}

bool PromoCodeManager::TryRedeem(std::string_view userInput, std::string& message) {
    const std::string code = Normalize(userInput);
    auto it = lookup_.find(code);
    if (it == lookup_.end()) {
        message = "Invalid code.";
        return false;
    }
    const PromoCode& c = it->second;
    if (c.singleUse && redeemed_.count(code)) {
        message = "Code has already been redeemed.";
        return false;
    }
    // The comparison is strict: a code still pays at the exact moment of its expiry.
    if (!c.expiresUtc.empty()) {
        // Read as ISO 8601 UTC whatever the device's culture; compared with the trusted clock.
        if (auto expires = engine::DateTime::ParseRoundTrip(c.expiresUtc); expires && TrustedTime::UtcNow() > *expires) {
            message = "Code has expired.";
            return false;
        }
    }
    Pay(c.shards);
    if (c.singleUse) {
        Remember(code);
        MyGame::PPAdapter::Save();
    }
    message = fmt::format("Received +{} Soul Shards!", c.shards);
    return true;
}

void PromoCodeManager::Redeem(std::string_view userInput, std::function<void(Outcome)> done) {
    const std::string code = Normalize(userInput);
    // Blank input takes the local path too, which refuses it, so it is not queued for the
    // services.
    if (code.empty() || lookup_.count(code)) {
        std::string message;
        const bool ok = TryRedeem(code, message);
        if (done) done(ok ? Outcome::Redeemed : Outcome::Refused);
        return;
    }
    // Saved before it is sent: a killed game or a lost answer keeps the attempt.
    std::vector<Pending> list = ReadPending();
    // Each attempt gets its own id, so the same code entered twice makes two entries that are
    // answered and removed separately.
    Pending attempt{engine::NewGuidHex(), code};
    list.push_back(attempt);
    WritePending(list);
    MyGame::PPAdapter::Save();
    // Stored before the kick, so the answer finds its callback however soon it comes.
    if (done) waiting_[attempt.id] = std::move(done);
    // If the routine is already running, this does nothing; its loop reads the list again and
    // reaches the new code in turn.
    KickDelivery();
}

size_t PromoCodeManager::PendingCount() const { return ReadPending().size(); }

std::vector<PromoCodeManager::Pending> PromoCodeManager::ReadPending() const {
    std::vector<Pending> out;
    // With exceptions turned off, unreadable text gives a discarded value, which is not an array
    // and so reads as an empty list.
    const auto list = nlohmann::json::parse(std::string(PendingKey.Get()), nullptr, false);
    if (!list.is_array()) return out;
    for (const auto& e : list)
        if (e.is_object() && e.contains("id") && e["id"].is_string() && e.contains("code") && e["code"].is_string())
            out.push_back({e["id"].get<std::string>(), e["code"].get<std::string>()});
    return out;
}

void PromoCodeManager::WritePending(const std::vector<Pending>& list) const {
    // Made an array from the start, so an empty list is written as "[]" and not as null.
    nlohmann::json out = nlohmann::json::array();
    for (const Pending& p : list) out.push_back({{"id", p.id}, {"code", p.code}});
    PendingKey.Set(out.dump());
}

void PromoCodeManager::KickDelivery() {
    if (delivering_ || !isActiveAndEnabled() || ReadPending().empty()) return;
    // Set before the routine starts, so another kick cannot start a second one that would send the
    // same code.
    delivering_ = true;
    StartRoutine(Deliver());
}

// One code at a time, the oldest first; a code leaves the list only with the services'
// answer, and is paid in the same step, so it pays once.
engine::Routine PromoCodeManager::Deliver() {
    double delay = kFirstRetrySeconds;
    for (;;) {
        std::vector<Pending> list = ReadPending();
        if (list.empty()) break;
        const Pending next = list.front();
        ServicesClient* client = ServicesClient::EnsureInstance();
        engine::Task<ServiceResult<PromoAnswer>> asked = client->RedeemPromo(next.code, next.id);
        ServiceResult<PromoAnswer> answer = co_await asked;
        std::function<void(Outcome)> done;
        // The callback is taken here only for a final answer; a transient failure leaves it for
        // the branch below.
        if (auto w = waiting_.find(next.id); w != waiting_.end() && (answer.Succeeded() || !answer.failure.Transient())) {
            done = std::move(w->second);
            waiting_.erase(w);
        }
        if (!answer.Succeeded() && answer.failure.Transient()) {
            if (auto w = waiting_.find(next.id); w != waiting_.end()) {
                auto told = std::move(w->second);
                waiting_.erase(w);  // told once; a later answer comes as onLateRedeemed
                if (told) told(Outcome::Unchecked);
            }
            engine::Log::Info(fmt::format("[PromoCode] the services did not answer; asking again in {} s", delay));
            const engine::WaitForSecondsRealtime pause(static_cast<float>(delay));
            co_await pause;
            // The waits run 2, 4, 8, 16, 32 and then 60 seconds, as 64 is cut to the limit.
            delay = std::min(kLongestRetrySeconds, delay * 2);
            continue;
        }
        delay = kFirstRetrySeconds;
        // Read again because Redeem may have added codes during the wait for the answer; writing
        // back the earlier copy would lose them.
        list = ReadPending();
        std::erase_if(list, [&](const Pending& p) { return p.id == next.id; });
        WritePending(list);
        if (answer.Succeeded()) {
            Pay(answer.value->shards);
            if (answer.value->singleUse) Remember(next.code);
        }
        MyGame::PPAdapter::Save();
        // Called after the list is written and its entry in waiting_ erased, so the callback may
        // itself call Redeem.
        if (done) {
            done(answer.Succeeded() ? Outcome::Redeemed : Outcome::Refused);
        } else if (answer.Succeeded()) {
            onLateRedeemed.Raise(answer.value->shards);
        }
    }
    // Nothing is awaited between finding the list empty and this line, so a code added later finds
    // the flag clear and starts a new routine.
    delivering_ = false;
}
