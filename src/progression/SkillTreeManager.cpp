#include "progression/SkillTreeManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

void SkillTreeManager::Awake() {
    if (!ClaimInstance()) return;
}

void SkillTreeManager::OnDestroy() {
    ReleaseInstance();
}
