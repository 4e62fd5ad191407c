#pragma once
// Entry point of a windowed run: opens the window and runs the frame loop.
//
// The window is resizable, portrait 720 x 1280 unless the options say
// otherwise, and HiDPI aware: the world and UI are drawn at the drawable's
// pixel size (that is what Screen reports) and pointer positions are scaled
// to it. Each frame pumps SDL events into the input queue, steps the engine
// by the real time that passed, draws in the Render phase (world through the
// main camera in sorting order, then the UI canvases) and sleeps out the rest
// of 1 / Application::targetFrameRate (vsync is off). Sound goes to the
// default audio device, or nowhere when none opens.
//
// With options.screenshotPath set it saves a PNG of the frame once the
// scene has run for 1.5 s and returns 0 (1 when the file cannot be written).
// SDL_VIDEODRIVER=dummy or offscreen gives the software renderer, so this
// works without a display.
#include <functional>
#include <string>

#include "engine/core/LaunchOptions.h"

namespace engine {

// Returns the program's exit code. afterFrame, when set, runs after each frame is presented.
int RunWindowed(const LaunchOptions& options, const std::function<void()>& afterFrame = {});

// Draws the current frame (as the window would) into an off-screen software
// surface of the given size and writes it as a PNG, with no window and no
// display. The UI is laid out for Screen's size, so set that to the same
// size first. False, with the reason in *error, when it cannot.
// A message box for a failure before any window exists (a no-op without a display).
void ShowStartupError(const std::string& text);

bool SaveScreenshotHeadless(const std::string& path, int width, int height, std::string* error = nullptr);

}  // namespace engine
