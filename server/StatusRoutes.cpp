// The routes every client needs before anything else: the API root (its
// "Date" header is the game's trusted time) and the connectivity probe.
#include "server/Services.h"

namespace services {

void StatusRoutes::Register(Router& router) {
    router.Add("GET", "/", [](const Request&) { return Json(200, "{\"service\":\"vellisk-services\"}"); });
    router.Add("GET", "/generate_204", [](const Request&) {
        Response res;
        res.status = 204;
        return res;
    });
}

}  // namespace services
