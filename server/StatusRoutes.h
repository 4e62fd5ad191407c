#pragma once
// The routes every client needs before anything else: the API root (its
// "Date" header is the game's trusted time) and the connectivity probe.
namespace httplib {
class Server;
}

namespace services {

struct StatusRoutes {
    static void Register(httplib::Server& server);
};

}  // namespace services
