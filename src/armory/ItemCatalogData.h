#pragma once
// Reads a collection's designer data (data/bows.json, data/armors.json): the catalogue
// in its order, the chance rows per draw level, the pity settings and the draw buttons.
// An entry without a name or with an unknown rarity is left out with a warning; every
// item gets a generated icon in its rarity colour when its sprite is not there.
#include <vector>

namespace MyGame {
class DataFile;
}

struct DrawButtonSpec {
    int count = 1;
    int cost = 0;
};

namespace ItemCatalogData {
// Manager is BowManager or ArmorManager.
template <class Manager>
std::vector<DrawButtonSpec> Apply(Manager& manager, const MyGame::DataFile& data);
}  // namespace ItemCatalogData
