#pragma once
// Promo codes: the player types one into the Shop's field; a code of the local
// list (empty in this build) is checked here, any other by the services. A code
// pays its soul shards; a single-use one is remembered in "RedeemedPromoCodes"
// (normalised, joined with ",").
//
//   PromoCodeManager::Instance->Redeem(" spring24 ", [](PromoCodeManager::Outcome o) { ... });
//
// Nothing earned is lost: a code for the services is saved with a request id
// before it is sent; without an answer it stays saved and is asked again after
// 2 s, doubling to 60 s (and at the next start), and the services answer a
// repeated id as its first redemption, so it pays once. Kept across scene loads.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveTable.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

struct PromoCode {
    std::string code;
    int shards = 0;
    bool singleUse = true;
    std::string expiresUtc;  // ISO 8601 UTC; empty or unreadable: no expiry
};

class PromoCodeManager : public SingletonBehaviour<PromoCodeManager> {
public:
    static constexpr MyGame::SaveKey<std::string_view> RedeemedKey{"RedeemedPromoCodes", "", MyGame::SaveScope::Global};
    // Codes waiting for the services' answer: a JSON list of {"id","code"}.
    static constexpr MyGame::SaveKey<std::string_view> PendingKey{"PromoCodesPending", "[]", MyGame::SaveScope::Global};
    static constexpr double kFirstRetrySeconds = 2;
    static constexpr double kLongestRetrySeconds = 60;

    enum class Outcome { Redeemed, Refused, Unchecked };

    std::vector<PromoCode> localCodes;

    // Trimmed, ASCII letters upper-cased.
    static std::string Normalize(std::string_view text);
    // The local list alone: true with "Received +N Soul Shards!", or false with why.
    bool TryRedeem(std::string_view userInput, std::string& message);
    // A local code at once; any other through the services. done (may be empty) hears the
    // first answer: Unchecked when the services did not answer (the code waits and pays later).
    void Redeem(std::string_view userInput, std::function<void(Outcome)> done);
    // A waiting code the services paid later, with its shards.
    engine::Event<int> onLateRedeemed;
    bool IsRedeemed(std::string_view code) const;
    size_t PendingCount() const;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Pending {
        std::string id;
        std::string code;
    };
    void BuildLookup();
    void LoadRedeemedList();
    void Remember(const std::string& normalized);
    std::vector<Pending> ReadPending() const;
    void WritePending(const std::vector<Pending>& list) const;
    void Pay(int shards) const;
    void KickDelivery();
    engine::Routine Deliver();

    std::unordered_map<std::string, PromoCode> lookup_;
    std::vector<std::string> redeemedOrder_;
    std::unordered_set<std::string> redeemed_;
    // Who waits for the first answer about a code, by its request id.
    std::unordered_map<std::string, std::function<void(Outcome)>> waiting_;
    bool delivering_ = false;
};
