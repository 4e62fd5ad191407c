#pragma once
// The passive behaviour classes by the name the designer data gives them ("class" in
// petPassives.json). Each behaviour registers a maker that builds its asset from the
// record; the catalogue asks for one per asset. The makers of field behaviours live with
// the field (combat/pets) and register themselves at start-up.
//
//   PetPassiveClasses::Registrar hawk("HawkMarkPassiveSO", [](const MyGame::DataFile& rec) {
//       auto p = std::make_shared<HawkMarkPassiveSO>();
//       p->markIntervalSeconds = rec.Get("markIntervalSeconds", p->markIntervalSeconds, 0.0f, 3600.0f);
//       return p;
//   });
//   PetPassiveRef asset = PetPassiveClasses::Create("HawkMarkPassiveSO", record);  // none when unknown
#include <functional>
#include <string_view>

#include "engine/math/Vector.h"
#include "pets/PetRecords.h"

namespace MyGame {
class DataFile;
}

namespace PetPassiveClasses {

using Maker = std::function<PetPassiveRef(const MyGame::DataFile& record)>;

void Register(std::string_view className, Maker maker);
bool IsKnown(std::string_view className);
PetPassiveRef Create(std::string_view className, const MyGame::DataFile& record);

// A point or offset of a passive's record: [x, y] or [x, y, z], each in [-100, 100]; the fallback
// when absent or shorter than two.
engine::Vector3 ReadVector3(const MyGame::DataFile& record, std::string_view path, engine::Vector3 fallback);

struct Registrar {
    Registrar(std::string_view className, Maker maker) { Register(className, std::move(maker)); }
};

}  // namespace PetPassiveClasses
