#pragma once
// The game's own services, for a game started on its own: when no services URL
// was given and nothing answers at the default address, the program serves them
// in process (storage in a folder beside the game's saves) and stops them at exit.
//
//   services::LocalServices local;
//   if (local.StartIfNoneAnswers(28765, dataDir + "/services")) url = local.BaseUrl();
//
// The game proves which server is its own: it keeps a random key in its data folder and
// starts its server with it; a server on the port counts as its own only when it answers a
// fresh challenge with the key's HMAC (the status route), never because it answers at all.
//
//   std::string key = services::LocalServices::ProofKey(gameDataDir, error);
//   switch (local.StartUnlessProven(28765, gameDataDir + "/services", key)) { ... }
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace services {

class ServicesServer;

class LocalServices {
public:
    LocalServices();
    ~LocalServices();  // stops the server it started
    LocalServices(const LocalServices&) = delete;
    LocalServices& operator=(const LocalServices&) = delete;

    // True when a game-services server answers the connectivity probe on
    // 127.0.0.1:port within the timeout.
    static bool Answers(int port, int timeoutMilliseconds = 500);

    // Starts a server on the port (or, when the port is taken, on any free one)
    // unless one already answers there. True when this started one. `clock` stamps its
    // "Date" (the system clock when empty; see server/DevClock.h).
    bool StartIfNoneAnswers(int port, const std::string& dataDir,
                            std::function<std::chrono::system_clock::time_point()> clock = {});

    static constexpr const char* kProofKeyFile = "services_proof.key";
    // The key kept in the folder as kProofKeyFile (made on first use: 32 bytes of the secure
    // random as hex, written whole, readable by its owner only); empty with the reason when
    // it can be neither read nor made.
    static std::string ProofKey(const std::string& folder, std::string& error);
    // The same for a key file of any name.
    static std::string ProofKeyFile(const std::string& path, std::string& error);
    // True when the server on 127.0.0.1:port answers a fresh random challenge with the key's proof.
    static bool Proves(int port, const std::string& key, int timeoutMilliseconds = 500);
    enum class Outcome {
        Proven,          // the server on the port is this key's own: use it, nothing started
        Started,         // started on the port
        StartedElsewhere,  // the port held another server (or something else): started on a free port
        Failed,
    };
    // A server on the port that proves the key is used; otherwise this starts its own with
    // the key, on the port when it is free, else on any free one.
    Outcome StartUnlessProven(int port, const std::string& dataDir, const std::string& proofKey,
                              std::function<std::chrono::system_clock::time_point()> clock = {});
    // The designer's promo list for a store without codes (before Start).
    void SetPromoCodesFile(std::string path) { promoCodesFile_ = std::move(path); }
    bool Running() const;
    int Port() const;
    // "http://127.0.0.1:<port>/" of the server this started.
    std::string BaseUrl() const;
    const std::string& LastError() const { return error_; }
    void Stop();

private:
    bool StartOn(std::initializer_list<int> ports, const std::string& dataDir, const std::string& proofKey,
                 std::function<std::chrono::system_clock::time_point()> clock);
    std::unique_ptr<ServicesServer> server_;
    std::string promoCodesFile_;
    std::string error_;
};

}  // namespace services
