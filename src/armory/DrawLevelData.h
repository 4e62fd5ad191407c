#pragma once
// Reads the draw-level tables (data/drawLevels.json) into a LevelManager. A row with an
// unknown rarity name keeps its other rarities (warned); missing tables stay empty, and
// InitializeLevels gives them their one default row.
namespace MyGame {
class DataFile;
}
class LevelManager;

namespace DrawLevelData {
inline constexpr const char* FileName = "drawLevels.json";
void Apply(LevelManager& levels, const MyGame::DataFile& data);
}  // namespace DrawLevelData
