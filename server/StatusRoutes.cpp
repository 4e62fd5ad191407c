#include "server/StatusRoutes.h"

#include <httplib.h>

namespace services {

void StatusRoutes::Register(httplib::Server& server) {
    // HEAD is served by the GET handlers, without the body.
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content("{\"service\":\"vellisk-services\"}", "application/json");
    });
    server.Get("/generate_204", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
}

}  // namespace services
