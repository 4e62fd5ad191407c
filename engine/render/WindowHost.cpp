/*
 * Runs the game in an SDL window, and can also draw a single frame to a PNG without one. The loop
 * pumps SDL events into the input queue, steps the engine, whose Render phase calls the drawing
 * hook, then either saves the screenshot and ends or presents the frame and sleeps. Window owns
 * the SDL window and renderer and keeps Screen and the pointer scale in step with the drawable
 * size. Teardown order matters: the hook goes before the drawer it refers to, and the window and
 * fonts go before SDL_ttf and SDL shut down.
 */
#include "engine/render/WindowHost.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/FrameDrawer.h"
#include "engine/render/ImageFile.h"
#include "engine/render/SdlDraw.h"
#include "engine/render/TtfFontMetrics.h"
#include "engine/ui/FontMetrics.h"
#include "engine/core/Screen.h"

namespace engine {
namespace {

constexpr double kScreenshotAfterSeconds = 1.5;

// Copies the renderer's current output into a surface and saves it. It has to run before
// SDL_RenderPresent, because the back buffer's content is not defined after presenting.
bool WritePng(SDL_Renderer* renderer, const std::string& path, std::string* error) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surf) {
        if (error) *error = SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surf->pixels, surf->pitch) == 0;
    if (!ok && error) *error = SDL_GetError();
    if (ok) ok = SavePngRgba(path, static_cast<const uint8_t*>(surf->pixels), surf->w, surf->h, surf->pitch, error);
    SDL_FreeSurface(surf);
    return ok;
}

// Letters, digits and function keys are mapped by offset, so SDLK_c becomes KeyCode::A + 2. This
// needs KeyCode to keep A to Z, Alpha0 to Alpha9 and F1 to F12 in unbroken order. Keys not listed
// give None, which Pump drops.
KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        default: return KeyCode::None;
    }
}

// SDL numbers the middle button 2 and the right one 3, while the input queue takes right as 1 and
// middle as 2. Other buttons give -1 and are ignored.
int MapButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// Window points to drawable pixels (HiDPI), then to Screen's bottom-left origin.
struct PointerScale {
    float sx = 1, sy = 1;
    Vector2 ToScreen(float x, float y) const { return Screen::FromWindowPixels(x * sx, y * sy); }
};

class Window {
public:
    // The renderer belongs to the window, so it is destroyed first. Either may be null after a
    // failed Open.
    ~Window() {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }

    bool Open(const LaunchOptions& o) {
        window_ = SDL_CreateWindow("Vellisk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            Log::Error(std::string("Window: cannot open the window: ") + SDL_GetError());
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        // Without a usable accelerated driver, as on a machine with no display, the software
        // renderer takes over.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            Log::Error(std::string("Window: no renderer: ") + SDL_GetError());
            return false;
        }
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0) Log::Info(std::string("Window: renderer ") + info.name);
        // Screen needs its size before the first frame, and no resize event has been handled yet.
        Resized();
        return true;
    }

    void Resized() {
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        // A window 720 points wide with a 1440 pixel drawable gives 2, so a pointer at x = 100
        // becomes 200. The zero checks avoid dividing by an empty window.
        scale_.sx = ww > 0 ? static_cast<float>(pw) / ww : 1.0f;
        scale_.sy = wh > 0 ? static_cast<float>(ph) / wh : 1.0f;
        Screen::SetSize(pw, ph);
    }

    // False once the window is closed.
    bool Pump() {
        SDL_Event e;
        bool open = true;
        // The queue is drained even after a quit event, so input that arrived in the same batch is
        // still passed on.
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: open = false; break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // SDL can send both events for one resize; Resized only reads the sizes
                        // again, so a second call changes nothing.
                        case SDL_WINDOWEVENT_RESIZED: Resized(); break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED: Application::SetFocused(true); break;
                        case SDL_WINDOWEVENT_FOCUS_LOST: Application::SetFocused(false); break;
                        case SDL_WINDOWEVENT_MINIMIZED: Application::SetPaused(true); break;
                        case SDL_WINDOWEVENT_RESTORED: Application::SetPaused(false); break;
                        default: break;
                    }
                    break;
                case SDL_MOUSEMOTION:
                    // SDL marks mouse events it makes up from touches with this id. Letting them
                    // through would count one finger twice, once as a touch and once as a mouse.
                    if (e.motion.which != SDL_TOUCH_MOUSEID)
                        Input::QueueMouseMove(scale_.ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    int b = MapButton(e.button.button);
                    if (b >= 0 && e.button.which != SDL_TOUCH_MOUSEID)
                        Input::QueueMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                                                scale_.ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                    break;
                }
                case SDL_MOUSEWHEEL:
                    if (e.wheel.which != SDL_TOUCH_MOUSEID) Input::QueueScroll({e.wheel.preciseX, e.wheel.preciseY});
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERUP);
                    // SDL gives finger positions as 0 to 1 from the top left, so y is flipped:
                    // 0.25 on a 1280 pixel high screen becomes 960.
                    Vector2 p{e.tfinger.x * Screen::width(), (1.0f - e.tfinger.y) * Screen::height()};
                    TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                                       : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                : TouchPhase::Moved;
                    Input::QueueTouch(id, p, phase);
                    break;
                }
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    // Holding a key makes SDL repeat the key-down event; only the first press and
                    // the release are queued.
                    if (e.key.repeat == 0)
                        if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None)
                            Input::QueueKey(k, e.type == SDL_KEYDOWN);
                    break;
                case SDL_TEXTINPUT: Input::QueueText(e.text.text); break;
                default: break;
            }
        }
        return open;
    }

    SDL_Renderer* renderer() const { return renderer_; }

private:
    // Small stable ids for the fingers that are down.
    int FingerId(SDL_FingerID f, bool lifting) {
        auto it = fingers_.find(f);
        int id;
        if (it != fingers_.end()) {
            id = it->second;
        } else {
            // Takes the lowest number no finger holds: with 0 and 2 in use the new finger gets 1.
            // The break leaves before the loop's increment, so id is still the free number.
            id = 0;
            for (bool taken = true; taken; ++id) {
                taken = false;
                for (auto& [k, v] : fingers_) taken |= v == id;
                if (!taken) break;
            }
            fingers_[f] = id;
        }
        // Erased only after the id was read, so the Ended touch carries the same id as its Began,
        // and the number is free for the next finger.
        if (lifting) fingers_.erase(f);
        return id;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    PointerScale scale_;
    std::map<SDL_FingerID, int> fingers_;
};

// Sound is optional: either failure is logged as a warning and the run goes on without a backend.
void StartAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("Audio: no sound, SDL audio failed: ") + SDL_GetError());
        return;
    }
    std::string err;
    if (auto backend = SdlAudioBackend::Open(&err)) {
        Audio::SetBackend(std::move(backend));
    } else {
        Log::Warning("Audio: no sound, no output device: " + err);
    }
}

}  // namespace

void ShowStartupError(const std::string& text) {
    // SDL allows this call before SDL_Init, so it can report a failure that came before start-up.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vellisk", text.c_str(), nullptr);
}

int RunWindowed(const LaunchOptions& options, const std::function<void()>& afterFrame) {
    // Touches come to us as touches; the input layer simulates the mouse itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL reads this hint when it creates a renderer, so it must be set before Open. The loop
    // paces itself by sleeping instead.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::Error(std::string("Window: SDL could not start: ") + SDL_GetError());
        return 1;
    }
    int code = 0;
    {
        // The inner scope destroys draw and then window, in reverse order of declaration, before
        // SDL_ttf and SDL are shut down below.
        Window window;
        if (!window.Open(options)) {
            SDL_Quit();
            return 1;
        }
        StartAudio();
        SdlDraw draw(window.renderer());
        // Labels lay out with the metrics of the font they are drawn in.
        if (auto metrics = MakeTtfFontMetrics())
            FontMetrics::SetCurrent(std::move(metrics));
        else
            Log::Warning("Window: DejaVu fonts not found; text is laid out with estimated widths");
        // The hook holds draw by reference and so must be removed before draw goes out of scope.
        int hook = Engine::AddHook(FramePhase::Render, "Window.Draw", [&draw] { DrawFrame(draw); });

        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        const double startedAt = Time::realtimeSinceStartupAsDouble();
        // --seconds with --screenshot picks a later moment of play to capture.
        const double shotAfter = options.seconds > 0 ? options.seconds : kScreenshotAfterSeconds;
        int frames = 0;
        while (!Application::QuitRequested()) {
            if (!window.Pump()) {
                // Marks the application as quitting as well, so code that asks QuitRequested sees
                // a closed window like any other quit.
                Application::Quit();
                break;
            }
            auto now = Clock::now();
            // The time from one loop start to the next, so the last frame's sleep is included.
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            Engine::Step(dt);
            ++frames;
            // Both limits must be met: at half a second per frame, 1.5 seconds pass by the third
            // frame, but the shot waits for the tenth.
            if (!options.screenshotPath.empty() &&
                Time::realtimeSinceStartupAsDouble() - startedAt >= shotAfter && frames >= 10) {
                std::string err;
                if (WritePng(window.renderer(), options.screenshotPath, &err)) {
                    Log::Info("Window: screenshot saved to " + options.screenshotPath);
                } else {
                    Log::Error("Window: cannot save the screenshot " + options.screenshotPath + ": " + err);
                    code = 1;
                }
                // The captured frame is neither presented nor passed to afterFrame.
                break;
            }
            SDL_RenderPresent(window.renderer());
            if (afterFrame) afterFrame();
            int fps = Application::targetFrameRate();
            if (fps > 0) {
                double budget = 1.0 / fps;
                double spent = std::chrono::duration<double>(Clock::now() - now).count();
                // At 60 frames per second the budget is 16.67 ms; after 5 ms of work the remaining
                // 11.67 is cut to an 11 ms sleep. A frame over budget does not sleep.
                if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
            }
        }
        Engine::RemoveHook(hook);
        // The metrics close their fonts when destroyed, which has to happen before TTF_Quit.
        FontMetrics::SetCurrent(nullptr);
        Audio::SetBackend(nullptr);
    }
    if (TTF_WasInit()) TTF_Quit();
    SDL_Quit();
    return code;
}

bool SaveScreenshotHeadless(const std::string& path, int width, int height, std::string* error) {
    // Zero or negative sizes are raised to 1, as a surface needs at least one pixel to be drawn
    // on.
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                       SDL_PIXELFORMAT_RGBA32);
    if (!surf) {
        if (error) *error = SDL_GetError();
        return false;
    }
    // This renderer draws straight into surf, so surf must outlive it and already holds the
    // picture when it is time to save.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surf);
    if (!r) {
        if (error) *error = SDL_GetError();
        SDL_FreeSurface(surf);
        return false;
    }
    bool ok;
    {
        // The scope ends draw while its renderer still exists.
        SdlDraw draw(r);
        DrawFrame(draw);
        // SDL queues draw commands; without the flush the surface could be saved before they have
        // run.
        SDL_RenderFlush(r);
        ok = SavePngRgba(path, static_cast<const uint8_t*>(surf->pixels), surf->w, surf->h, surf->pitch, error);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surf);
    return ok;
}

}  // namespace engine
