#pragma once
// Screen lives in engine/core (the camera reads it); this name still works.
#include "engine/core/Screen.h"
