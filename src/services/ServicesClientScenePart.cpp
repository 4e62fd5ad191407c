// The services client, kept across loads: it signs in at start-up and sends waiting scores.
#include "app/boot/SceneParts.h"
#include "services/ServicesClient.h"

namespace {

MyGame::ScenePart servicesClient("TD", 13, "ServicesClient", [](engine::Scene&) { ServicesClient::EnsureInstance(); });

}  // namespace
