#include "engine/core/Camera.h"

namespace engine {

Camera* Camera::main() {
    for (auto* g : GameObject::FindGameObjectsWithTag("MainCamera"))
        if (auto* c = g->GetComponent<Camera>(); c && c->enabled()) return c;
    return nullptr;
}

}  // namespace engine
