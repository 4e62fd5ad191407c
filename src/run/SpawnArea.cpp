/*
 * Builds the box in two steps: the caller's centre and size fill an AreaTuning, then the data is
 * applied over it through a table shared by all calls.
 */
#include "run/SpawnArea.h"

#include "app/data/TuningTable.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"

namespace run {
namespace {

struct AreaTuning {
    float x = 0;
    float y = 0;
    float width = 1;
    float height = 1;
};

const MyGame::TuningTable<AreaTuning>& AreaTable() {
    using T = MyGame::TuningTable<AreaTuning>;
    // Built on the first call and then reused. The lower bound of 0.01 on width and height
    // excludes an area of no size.
    static const T table{
        T::Field("x", &AreaTuning::x, -50.0f, 50.0f),
        T::Field("y", &AreaTuning::y, -50.0f, 50.0f),
        T::Field("width", &AreaTuning::width, 0.01f, 50.0f),
        T::Field("height", &AreaTuning::height, 0.01f, 50.0f),
    };
    return table;
}

}  // namespace

engine::Collider2D* MakeSpawnArea(const MyGame::DataFile& data, const std::string& key, const std::string& name,
                                  engine::Vector2 centre, engine::Vector2 size) {
    AreaTuning area{centre.x, centre.y, size.x, size.y};
    // The key becomes a prefix: "spawnPanel" makes the width's name "spawnPanel.width".
    MyGame::ApplyTuning(data, AreaTable(), area, key + ".");
    auto* go = engine::GameObject::Create(name);
    go->transform().SetPosition({area.x, area.y, 0});
    auto* box = go->AddComponent<engine::BoxCollider2D>();
    box->size = {area.width, area.height};
    box->isTrigger = true;
    box->SetEnabled(false);  // only an area to draw points in; it takes no part in physics
    return box;
}

}  // namespace run
