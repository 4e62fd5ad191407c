#pragma once
// A full-screen fog flash for heavy hits, on real time so it also plays while
// the game is paused.
#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
}

class ScreenFlash : public SingletonBehaviour<ScreenFlash> {
public:

    engine::Ref<engine::Image> fogImage;
    float maxAlpha = 0.55f;
    float fadeIn = 0.05f;
    float fadeOut = 0.3f;
    float baseAlpha = 0;

    void Flash();

    void Awake() override;
    void OnDestroy() override;
};
