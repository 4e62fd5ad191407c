#pragma once
// An area of the field that spawn points are drawn in (data/spawn.json): a disabled
// trigger box whose centre and size the data may move, read through one table.
#include <string>

#include "app/data/DataFile.h"
#include "engine/math/Vector.h"
#include "engine/physics/Collider2D.h"

namespace run {

// The box of `key` ("spawnPanel", …), with the code's centre and size as defaults, on a
// new object called `name`.
engine::Collider2D* MakeSpawnArea(const MyGame::DataFile& data, const std::string& key, const std::string& name,
                                  engine::Vector2 centre, engine::Vector2 size);

}  // namespace run
