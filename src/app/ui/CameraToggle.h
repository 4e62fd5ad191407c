#pragma once
// Switches the field camera between its two framings: the default one that
// shows more of the field (view size 9) and tower focus (view size 6.9, camera
// up and in). It moves the stat-upgrade panel with the framing, lowers that
// panel's resting height on wide screens, and keeps the world-space soul
// collector under the flask display so soul particles fly to where the flask
// is drawn. Only the bottom bar drives it.
#include "engine/anim/Ease.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "engine/ui/Screen.h"

namespace engine {
class Camera;
class RectTransform;
class Transform;
}  // namespace engine

class CameraToggle : public engine::Behaviour<CameraToggle> {
public:
    static constexpr float DefaultViewSize = 9.0f;
    static constexpr float ZoomedViewSize = 6.9f;

    engine::Ref<engine::Camera> cam;
    float zoomDuration = 0.6f;
    engine::Ease zoomEase = engine::Ease::InOutSine;
    engine::Ref<engine::GameObject> buttonTextTransform;  // turned 180 degrees in tower focus
    engine::Ref<engine::GameObject> seelenkesselUI;        // the flask display
    engine::Ref<engine::GameObject> collector;             // the world-space soul collector
    engine::Ref<engine::RectTransform> upgradePanel;
    float upgradePanelDefaultY = 589.9f;
    float upgradePanelZoomedY = -195.06f;
    bool adaptUpgradePanelForWideScreens = true;
    float wideScreenAspectStart = 0.6f;
    float wideScreenAspectFull = 0.7f;
    float upgradePanelBottomPadding = 0;
    engine::Vector3 defaultCamPos{0, -0.69f, -10};
    engine::Vector3 zoomedCamPos{0, 1.92f, -10};

    bool IsZoomed() const { return isZoomed_; }
    void ToggleCameraView();
    void SetInitialZoomState(bool zoomed);
    void UpdateSoulCollectorPosition();
    void RefreshUpgradePanelPosition();
    void SetPanelY(float y);
    float GetCurrentDefaultPanelY() const;
    // The screen's smaller side over its larger one; 0 for an empty screen.
    static float GetPortraitAspect();

    void Start() override;
    void Update() override;

private:
    bool CollectorTarget(engine::Vector3& out) const;
    void RememberScreen();
    engine::Routine MoveCollectorAfter(float seconds);

    bool isZoomed_ = false;
    int lastWidth_ = 0, lastHeight_ = 0;
    engine::ScreenOrientation lastOrientation_ = engine::ScreenOrientation::Portrait;
};
