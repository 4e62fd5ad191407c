#pragma once
// The deterministic network of a headless run without a services URL.
//
// It answers like the local game-services server, without a socket: on the
// hosts of the configured endpoints, "/generate_204" and the probe path give
// 204; "/" and the time and services paths give 200 to HEAD and GET, with a
// "Date" header from the (simulated) wall clock; any other path 404. Other
// hosts get a ConnectionError. Every answer
// arrives in the next frame's main-thread drain, so a seeded run repeats.
// A probe gets the same status with no headers.
//
// The game's services themselves live outside the engine: the program installs
// a handler (the services' routes over their store) with SetServicesHandler,
// and then every request to the services host but the probe goes to it, with
// the URL's path and query as they stand (still percent-encoded). A "Date" from
// the wall clock is added when the handler gives none.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/DateTime.h"
#include "engine/net/Http.h"
#include "engine/net/NetSettings.h"

namespace engine {

class InProcessNetwork final : public IHttpClient {
public:
    InProcessNetwork() : InProcessNetwork(NetSettings::Current()) {}
    explicit InProcessNetwork(NetSettings settings) : settings_(std::move(settings)) {}

    Task<HttpResponse> Send(HttpRequest request) override;
    // The status Send would give, without headers: nothing is built per ask.
    Task<HttpResponse> Probe(std::string_view url, int timeoutSeconds) override;

    // The answer Send would give, at once (the routing itself).
    HttpResponse Answer(const HttpRequest& request) const;

    // A headless run without a services URL uses this network.
    static bool Selected();

    using ServicesHandler =
        std::function<HttpResponse(const HttpRequest& request, std::string_view path, std::string_view query)>;
    // Empty: the services host answers only probes and time, as above. An engine reset clears it.
    static void SetServicesHandler(ServicesHandler handler);

private:
    // What routing decided for one URL: it depends only on the URL and the
    // settings, so each URL is parsed once (the connection probe asks every few
    // seconds).
    struct Route {
        std::string url;
        std::optional<std::string> refusal;
        std::string host;
        std::string path;
        std::string query;
        bool knownHost = false;
        bool servicesHost = false;
        bool probe = false;
        bool dated = false;
    };
    const Route& RouteFor(std::string_view url) const;
    // The answer's status for a routed URL (0 when it has no answer at all).
    static long StatusFor(const Route& route, HttpMethod method);

    NetSettings settings_;
    mutable std::vector<Route> routes_;
};

// "Sun, 27 Dec 2026 08:00:00 GMT".
std::string FormatHttpDate(const DateTime& utc);

}  // namespace engine
