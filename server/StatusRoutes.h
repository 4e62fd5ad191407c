#pragma once
// The routes every client needs before anything else: the API root (its
// "Date" header is the game's trusted time) and the connectivity probe.
#include <string>

namespace httplib {
class Server;
}

namespace services {

struct StatusRoutes {
    static void Register(httplib::Server& server);
};

// A path that exists answers the methods it lacks with 405 and "Allow: <allow>"
// (e.g. "GET, HEAD"), not 404; every concern calls this for its paths.
void AnswerOtherMethods(httplib::Server& server, const std::string& path, const std::string& allow);

}  // namespace services
