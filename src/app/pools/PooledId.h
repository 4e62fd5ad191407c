#pragma once
// Names the pool a template (and so every copy of it) belongs to.
#include <string>

#include "engine/core/Component.h"

class PooledId : public engine::Behaviour<PooledId> {
public:
    std::string tag;
    int prewarm = 0;
    bool expandable = true;
    // Made when it appears, never warmed up front (set by the template's maker).
    bool noPrewarm = false;
};
