#include "flask/FlaskSaveKeys.h"

namespace {
const MyGame::SaveTable<> saves("Flask", {FlaskSaveKeys::LegendaryCodexProgress});
}  // namespace
