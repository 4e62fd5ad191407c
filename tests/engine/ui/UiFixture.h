/*
 * Shared base for the widget tests: it fixes the screen size before each test and offers helpers
 * that build canvases, nodes and cameras or read a laid-out rect. Expected coordinates in the
 * tests rest on that size, with a centred widget landing at (400, 300).
 */
#pragma once
// A fresh world with a known screen for widget tests.
#include <gtest/gtest.h>

#include "engine/core/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/core/Screen.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiLayout.h"
#include "support/EngineFixture.h"

namespace vtest {

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        // The base set-up runs first, and a derived fixture that overrides SetUp must call this
        // one before building widgets.
        EngineTest::SetUp();
        engine::Screen::SetSize(800, 600);
    }
    // An overlay canvas in plain screen pixels.
    static engine::Canvas* PixelCanvas(const std::string& name = "Canvas", int order = 0) {
        return engine::UiFactory::CreateCanvas(name, order, {0, 0});
    }
    static engine::RectTransform* Node(const std::string& name, engine::Transform* parent, engine::Vector2 size,
                                       engine::Vector2 anchoredPosition = {}) {
        auto* rt = engine::UiFactory::CreateNode(name, parent);
        rt->sizeDelta = size;
        rt->anchoredPosition = anchoredPosition;
        return rt;
    }
    static engine::Camera* MainCamera(engine::Vector2 position = {}, float size = 5) {
        auto* g = engine::GameObject::Create("Main Camera");
        g->SetTag("MainCamera");
        g->transform().SetPosition(position);
        auto* cam = g->AddComponent<engine::Camera>();
        cam->orthographicSize = size;
        return cam;
    }
    static engine::Rect Screen(engine::RectTransform* rt) {
        // Runs a full layout pass first, so the rect reflects changes made just before the call;
        // tests that count passes should allow for it.
        engine::UiLayout::Run();
        return rt->ScreenRect();
    }
};

// Compares each component within 0.01, and a mismatch does not stop the others from being checked.
inline void ExpectRect(engine::Rect actual, engine::Rect expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
    EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
    EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

}  // namespace vtest
