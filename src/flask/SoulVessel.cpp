#include "flask/SoulVessel.h"

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/RectTransform.h"

namespace {
engine::Ref<SoulVessel> current;
engine::StartupHook resetCurrent{engine::StartupPhase::SubsystemRegistration, "SoulVessel.Current",
                                 [] { current = nullptr; }};
}  // namespace

SoulVessel* SoulVessel::Current() { return current.get(); }

engine::Vector3 SoulVessel::Position() const { return transform().position(); }

void SoulVessel::OnEnable() { current = this; }

void SoulVessel::OnDisable() {
    if (current.get() == this) current = nullptr;
}

void SoulVessel::LateUpdate() {
    if (!follow || !follow->gameObject()->activeInHierarchy()) return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const engine::Rect screen = follow->ScreenRect();
    if (screen.width <= 0 || screen.height <= 0) return;
    const engine::Vector2 centre = screen.center();
    engine::Vector3 world = camera->ScreenToWorldPoint({centre.x, centre.y, 0});
    world.z = 0;
    transform().SetPosition(world);
}
