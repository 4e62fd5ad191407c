#include "server/StatusRoutes.h"

#include <httplib.h>

#include <string>

namespace services {

void AnswerOtherMethods(httplib::Server& server, const std::string& path, const std::string& allow) {
    auto refuse = [allow](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", allow);
        res.set_content("{\"error\":\"method not allowed\"}", "application/json");
    };
    server.Post(path, refuse);
    server.Put(path, refuse);
    server.Patch(path, refuse);
    server.Delete(path, refuse);
}

void StatusRoutes::Register(httplib::Server& server) {
    // HEAD is served by the GET handlers, without the body.
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content("{\"service\":\"vellisk-services\"}", "application/json");
    });
    server.Get("/generate_204", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    for (const char* path : {"/", "/generate_204"}) AnswerOtherMethods(server, path, "GET, HEAD");
}

}  // namespace services
