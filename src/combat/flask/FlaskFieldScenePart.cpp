// What the flask pushes into and reads from the field: its buffs reach the archer and
// the castle, its offline soul chance reads the castle's armour soul power.
#include "app/boot/SceneParts.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "flask/FlaskBuff.h"
#include "flask/FlaskManager.h"

namespace {
MyGame::ScenePart flaskField("TD", 45, "FlaskField", [](engine::Scene&) {
    FlaskBuff::findCastle = []() -> CastleFlaskStats* { return LifeManager::Instance; };
    FlaskManager::hooks.castle = []() -> CastleFlaskStats* { return LifeManager::Instance; };
});
}  // namespace
