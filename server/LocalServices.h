#pragma once
// The game's own services, for a game started on its own: when no services URL
// was given and nothing answers at the default address, the program serves them
// in process (storage in a folder beside the game's saves) and stops them at exit.
//
//   services::LocalServices local;
//   if (local.StartIfNoneAnswers(28765, dataDir + "/services")) url = local.BaseUrl();
#include <chrono>
#include <functional>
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
    // The designer's promo list for a store without codes (before Start).
    void SetPromoCodesFile(std::string path) { promoCodesFile_ = std::move(path); }
    bool Running() const;
    int Port() const;
    // "http://127.0.0.1:<port>/" of the server this started.
    std::string BaseUrl() const;
    const std::string& LastError() const { return error_; }
    void Stop();

private:
    std::unique_ptr<ServicesServer> server_;
    std::string promoCodesFile_;
    std::string error_;
};

}  // namespace services
