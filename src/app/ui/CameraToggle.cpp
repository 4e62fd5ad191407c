/*
 * Holds one zoom flag and moves everything that depends on it: the camera's position and size, the
 * turned text, the upgrade panel's height and the soul collector. A change comes either as a snap
 * or as a tween, and both end in the same camera and panel values. The collector's place is
 * computed through the camera, so it is worked out only after the camera has its new framing.
 * Update repeats the placement when the screen's size or orientation changes.
 */
#include "app/ui/CameraToggle.h"

#include <algorithm>
#include <cmath>

#include "app/ui/TweenSafe.h"
#include "engine/anim/Tweens.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

// 1080 by 1920 gives 0.5625 in either orientation. The 0 for an empty screen lies below the
// default wideScreenAspectStart, so the panel then keeps its default height.
float CameraToggle::GetPortraitAspect() {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (w < 1 || h < 1) return 0;
    return std::min(w, h) / std::max(w, h);
}

float CameraToggle::GetCurrentDefaultPanelY() const {
    engine::RectTransform* panel = upgradePanel.get();
    if (!adaptUpgradePanelForWideScreens || !panel) return upgradePanelDefaultY;
    const float aspect = GetPortraitAspect();
    if (aspect <= wideScreenAspectStart) return upgradePanelDefaultY;
    float h = panel->rect().height;
    // The rect can have no height before a layout pass, so the authored size stands in; with
    // neither, the default height is used.
    if (!(h > 0)) h = std::fabs(panel->sizeDelta.y);
    if (!(h > 0)) return upgradePanelDefaultY;
    // Equal start and full aspects would divide by zero, so they switch the lowering off.
    float t = wideScreenAspectFull == wideScreenAspectStart
                  ? 0
                  : std::clamp((aspect - wideScreenAspectStart) / (wideScreenAspectFull - wideScreenAspectStart), 0.0f, 1.0f);
    // This height puts the panel's bottom edge at the padding above its anchor, and min keeps it
    // from ever rising above the default. With height 800, pivot 0.5 and padding 0 the target is
    // 400; at aspect 0.65 t is 0.5, which gives 589.9 - 94.95 = 494.95.
    const float target = std::min(upgradePanelDefaultY, upgradePanelBottomPadding + h * panel->pivot.y);
    return upgradePanelDefaultY + (target - upgradePanelDefaultY) * t;
}

void CameraToggle::SetPanelY(float y) {
    if (auto* panel = upgradePanel.get()) panel->anchoredPosition = {panel->anchoredPosition.x, y};
}

void CameraToggle::RefreshUpgradePanelPosition() {
    // In tower focus the panel stays at its zoomed height; ToggleCameraView computes the default
    // again on the way out.
    if (!isZoomed_ && upgradePanel) SetPanelY(GetCurrentDefaultPanelY());
}

// Finds the world point under the flask display. It returns false and leaves out untouched when
// the camera, flask or collector is missing, so callers may use collector freely after true.
bool CameraToggle::CollectorTarget(engine::Vector3& out) const {
    engine::Camera* camera = cam.get();
    engine::GameObject* flask = seelenkesselUI.get();
    engine::GameObject* soul = collector.get();
    if (!camera || !flask || !soul) return false;
    engine::Vector2 screen;
    if (auto* rect = engine::RectTransform::Of(flask)) {
        // Layout runs first so that the centre read next reflects the current screen size.
        engine::UiLayout::Run();
        screen = rect->ScreenCenter();
    } else {
        engine::Vector3 s = flask->transform().position();
        screen = {s.x, s.y};
    }
    // The distance along z from camera to collector, such as 10 for z -10 and 0. The collector
    // keeps its own z and moves only in x and y.
    const float depth = std::fabs(camera->transform().position().z - soul->transform().position().z);
    engine::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, depth});
    out = {world.x, world.y, soul->transform().position().z};
    return true;
}

void CameraToggle::UpdateSoulCollectorPosition() {
    engine::Vector3 target;
    if (CollectorTarget(target)) collector->transform().SetPosition(target);
}

void CameraToggle::SetInitialZoomState(bool zoomed) {
    engine::Camera* camera = cam.get();
    if (!camera) return;
    isZoomed_ = zoomed;
    // A zoom still running would pull the camera away from the values set below.
    TweenSafe::Kill(camera->gameObject());
    TweenSafe::Kill(static_cast<const engine::Object*>(camera));
    camera->transform().SetPosition(zoomed ? zoomedCamPos : defaultCamPos);
    camera->orthographicSize = zoomed ? ZoomedViewSize : DefaultViewSize;
    if (auto* text = buttonTextTransform.get()) text->transform().SetLocalRotationZ(zoomed ? 180.0f : 0.0f);
    SetPanelY(zoomed ? upgradePanelZoomedY : GetCurrentDefaultPanelY());
    // Comes last because the conversion from screen to world uses the camera position and size
    // just set.
    UpdateSoulCollectorPosition();
}

void CameraToggle::ToggleCameraView() {
    engine::Camera* camera = cam.get();
    if (!camera) return;
    const bool entering = !isZoomed_;
    // A toggle during a running zoom starts again from where the camera is now.
    TweenSafe::Kill(camera->gameObject());
    TweenSafe::Kill(static_cast<const engine::Object*>(camera));
    engine::Tweens::Move(camera->transform(), entering ? zoomedCamPos : defaultCamPos, zoomDuration).SetEase(zoomEase);
    engine::Tweens::OrthoSize(*camera, entering ? ZoomedViewSize : DefaultViewSize, zoomDuration).SetEase(zoomEase);
    if (auto* text = buttonTextTransform.get()) {
        TweenSafe::Kill(text);
        engine::Tweens::RotateZ(text->transform(), entering ? 180.0f : 0.0f, zoomDuration).SetEase(zoomEase);
    }
    isZoomed_ = entering;
    // The panel jumps to its new height at once while the camera glides.
    SetPanelY(entering ? upgradePanelZoomedY : GetCurrentDefaultPanelY());
    if (collector && seelenkesselUI) StartRoutine(MoveCollectorAfter(zoomDuration));
}

engine::Routine CameraToggle::MoveCollectorAfter(float seconds) {
    // The target is computed after the wait, when the zoom's duration has passed; computed
    // earlier, it would belong to a framing the camera is leaving. The wait ignores the time
    // scale.
    co_await engine::WaitForSecondsRealtime(seconds);
    engine::Vector3 target;
    if (CollectorTarget(target)) engine::Tweens::Move(collector->transform(), target, zoomDuration).SetEase(zoomEase);
}

void CameraToggle::RememberScreen() {
    lastWidth_ = engine::Screen::width();
    lastHeight_ = engine::Screen::height();
    lastOrientation_ = engine::Screen::orientation();
}

void CameraToggle::Start() {
    RefreshUpgradePanelPosition();
    UpdateSoulCollectorPosition();
    RememberScreen();
}

void CameraToggle::Update() {
    if (engine::Screen::width() == lastWidth_ && engine::Screen::height() == lastHeight_ &&
        engine::Screen::orientation() == lastOrientation_)
        return;
    // In tower focus this call changes nothing, but the collector is still placed again below.
    RefreshUpgradePanelPosition();
    UpdateSoulCollectorPosition();
    RememberScreen();
}
