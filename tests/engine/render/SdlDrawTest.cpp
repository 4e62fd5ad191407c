#include "engine/render/SdlDraw.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

constexpr int kW = 240, kH = 200;

// A software surface and the drawer on it.
struct Surface {
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = pixels ? SDL_CreateSoftwareRenderer(pixels) : nullptr;
    ~Surface() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (pixels) SDL_FreeSurface(pixels);
    }
    std::vector<uint8_t> Bytes() {
        SDL_RenderFlush(renderer);
        const auto* p = static_cast<const uint8_t*>(pixels->pixels);
        return {p, p + static_cast<size_t>(pixels->pitch) * kH};
    }
};

std::shared_ptr<Texture> Checker(Color a, Color b) {
    auto t = Texture::Create(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) t->SetPixel(x, y, (x + y) % 2 ? a : b);
    t->Apply();
    return t;
}

// One draw of a frame: a quad in screen pixels (bottom-left origin), a text, or a clip.
using Step = std::function<void(SdlDraw&)>;

Step Quad(std::shared_ptr<Texture> tex, Rect r, Color c, BlendMode blend = BlendMode::Alpha) {
    return [=](SdlDraw& d) {
        DrawList list;
        const Vector2 corners[4] = {r.min(), {r.xMax(), r.yMin()}, r.max(), {r.xMin(), r.yMax()}};
        list.AddQuad(tex, blend, nullptr, corners, Rect(0, 0, 1, 1), c);
        d.DrawScreen(list);
    };
}

Step Text(std::string s, Vector2 topLeft, Color c, float px = 20, float degrees = 0) {
    return [=](SdlDraw& d) { d.DrawText(s, TextStyle{px, false, false, c}, topLeft, degrees); };
}

Step Clip(Rect r) {
    return [=](SdlDraw& d) { d.SetClip(r); };
}

// A GPU renderer on a hidden window of the off-screen video driver, drawing into a
// texture whose pixels are read back. Not every machine has one: the tests then skip.
// What the GL driver keeps for the process's life is not ours to free.
struct GpuSurface {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverKeeps;
#endif
    bool video = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;
    GpuSurface() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (video) window = SDL_CreateWindow("test", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        SDL_RendererInfo info{};
        if (renderer && (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE))) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
        if (renderer) target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, kW, kH);
        if (target && SDL_SetRenderTarget(renderer, target) != 0) {
            SDL_DestroyTexture(target);
            target = nullptr;
        }
    }
    ~GpuSurface() {
        if (target) SDL_DestroyTexture(target);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    bool ready() const { return target != nullptr; }
    std::vector<uint8_t> Bytes() {
        std::vector<uint8_t> out(static_cast<size_t>(kW) * kH * 4);
        if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), kW * 4) != 0) out.clear();
        return out;
    }
};

// The frame drawn at once (its draws regrouped) and drawn one draw a frame on top of
// the last, each sent to SDL before the next is made.
void ExpectSameAsOneByOne(const std::vector<Step>& steps) {
    Surface together, oneByOne;
    ASSERT_TRUE(together.renderer && oneByOne.renderer) << SDL_GetError();
    {
        SdlDraw d(together.renderer);
        if (!d.fontsLoaded()) GTEST_SKIP() << "the DejaVu fonts are not installed";
        d.BeginFrame(Color(0.1f, 0.2f, 0.3f, 1));
        for (const Step& s : steps) s(d);
        d.EndFrame();
    }
    {
        SdlDraw d(oneByOne.renderer);
        d.BeginFrame(Color(0.1f, 0.2f, 0.3f, 1));
        for (const Step& s : steps) {
            s(d);
            d.EndFrame();
        }
    }
    const auto a = together.Bytes(), b = oneByOne.Bytes();
    ASSERT_EQ(a.size(), b.size());
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
    EXPECT_EQ(differ, 0u) << "bytes that differ";
}

TEST(SdlDrawTest, DrawsGroupedByTextureLookAsDrawnInOrder) {
    const auto red = Checker(Color(1, 0, 0, 0.8f), Color(1, 0.5f, 0, 0.6f));
    const auto blue = Checker(Color(0, 0, 1, 0.7f), Color(0, 1, 1, 0.5f));
    // Each red quad after a blue one or a text that it covers must stay after it; the
    // ones beside them may join the first red group.
    ExpectSameAsOneByOne({
        Quad(red, {10, 10, 60, 60}, Color::White()),
        Quad(blue, {40, 40, 60, 60}, Color(1, 1, 1, 0.9f)),
        Text("Gold 12", {30, 90}, Color(1, 1, 0, 1)),
        Quad(red, {50, 50, 40, 40}, Color(1, 1, 1, 0.5f)),         // over blue and the text
        Quad(red, {150, 10, 40, 40}, Color::White()),              // beside everything
        Quad(nullptr, {20, 70, 90, 20}, Color(0, 1, 0, 0.5f)),     // over the text
        Text("Gold 12", {160, 150}, Color(0, 1, 1, 1)),           // the same text again, elsewhere
        Quad(blue, {150, 30, 40, 40}, Color(1, 1, 1, 0.6f)),       // over the second red
        Quad(nullptr, {100, 100, 50, 50}, Color(1, 0, 1, 0.4f), BlendMode::Additive),
        Text("turned", {120, 120}, Color::White(), 18, 30),
        Quad(red, {130, 90, 40, 40}, Color(1, 1, 1, 0.7f)),        // under the turned text's reach
    });
}

TEST(SdlDrawTest, ClippedDrawsKeepTheirClipWhenRegrouped) {
    const auto red = Checker(Color(1, 0, 0, 0.8f), Color(1, 0.5f, 0, 0.6f));
    ExpectSameAsOneByOne({
        Quad(red, {0, 0, 100, 100}, Color::White()),
        Clip({20, 20, 60, 60}),
        Quad(red, {0, 50, 240, 30}, Color(1, 1, 1, 0.5f)),
        Text("clipped text", {10, 60}, Color::White(), 24),
        Clip({}),
        Quad(red, {120, 0, 100, 100}, Color(0.5f, 1, 1, 1)),  // unclipped, same texture as the clipped one
        Text("clipped text", {100, 160}, Color::White(), 24),
    });
}

TEST(SdlDrawTest, ManyDistinctTextsInOneFrameDrawAsInOrder) {
    // Large enough that the shared text texture fills up and starts again within the frame.
    std::vector<Step> steps;
    const auto red = Checker(Color(1, 0, 0, 0.8f), Color(1, 0.5f, 0, 0.6f));
    for (int i = 0; i < 14; ++i) {
        steps.push_back(Text("WWWW" + std::to_string(i), {static_cast<float>(i * 7), 190.0f - i * 9}, Color::White(), 150));
        steps.push_back(Quad(red, {static_cast<float>(i * 13), static_cast<float>(i * 11), 30, 30}, Color::White()));
    }
    steps.push_back(Text("WWWW0", {5, 100}, Color(1, 0, 0, 1), 150));  // drawn earlier, before the atlas emptied
    ExpectSameAsOneByOne(steps);
}

TEST(SdlDrawTest, TextsOnAGpuRendererLookAsOnTheSoftwareOne) {
    // The GPU renderer draws upright texts as triangles of the shared text texture, merged
    // with the frame's other texts; the software one copies each. Same place, colour,
    // order and clip, to within the two blenders' rounding. (A turned text is a copy on
    // both, and the two turn it with different sampling.)
    GpuSurface gpu;
    if (!gpu.ready()) GTEST_SKIP() << "no GPU renderer here: " << SDL_GetError();
    Surface soft;
    ASSERT_TRUE(soft.renderer) << SDL_GetError();
    const std::vector<Step> steps = {
        Text("Gold 12", {10, 190}, Color(1, 1, 0, 1)),
        Quad(nullptr, {40, 150, 90, 20}, Color(0, 1, 0, 0.5f)),   // over the first text
        Text("Gold 12", {30, 160}, Color(0, 1, 1, 0.8f)),          // over the quad, joins the first text's draw
        Text("WIDE", {120, 190}, Color::White(), 40),
        Clip({0, 0, 120, 60}),
        Text("clipped text", {60, 50}, Color(1, 0.5f, 0.25f, 1), 24),
        Clip({}),
        Quad(nullptr, {150, 70, 40, 40}, Color(1, 0, 1, 0.4f)),
        Text("Gold 12", {140, 100}, Color(1, 0.2f, 0.2f, 1)),     // over the quad, after the clipped draws
    };
    for (SDL_Renderer* r : {gpu.renderer, soft.renderer}) {
        SdlDraw d(r);
        if (!d.fontsLoaded()) GTEST_SKIP() << "the DejaVu fonts are not installed";
        d.BeginFrame(Color(0.1f, 0.2f, 0.3f, 1));
        for (const Step& step : steps) step(d);
        d.EndFrame();
    }
    const auto g = gpu.Bytes();
    auto w = soft.Bytes();
    ASSERT_EQ(g.size(), static_cast<size_t>(kW) * kH * 4) << SDL_GetError();
    // The software surface's rows may be padded; compare pixel by pixel, colour only.
    const int pitch = soft.pixels->pitch;
    size_t off = 0, lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c) {
                const int a = g[(static_cast<size_t>(y) * kW + x) * 4 + c];
                const int b = w[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4 + c];
                off += std::abs(a - b) > 3;
                lit += c == 0 && a > 200;  // text or quad drawn at all
            }
    EXPECT_EQ(off, 0u) << "colour bytes more than the rounding apart";
    EXPECT_GT(lit, 200u) << "the GPU frame drew nothing bright";
}

}  // namespace
