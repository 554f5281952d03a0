// The desktop window: SDL2 with an OpenGL 3.3 core context, the wall clock, frame pacing, resize
// and fullscreen both ways, window events, and the render-stage hook that draws each frame.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/runner.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/display/audio_output.h"
#include "engine/display/display.h"
#include "engine/display/presenter.h"
#include "engine/display/window_events.h"
#include "engine/render/screen.h"

namespace engine::display {
namespace {

// Measured frame times, clipped to the longest frame the game clocks accept.
class WallClock : public FrameClock {
public:
    // The first call has nothing to measure from and answers 0. After a long stall the time beyond
    // maxFrameTime is dropped, not carried over, because last_ has already moved to now.
    double nextFrameSeconds() override {
        const auto now = std::chrono::steady_clock::now();
        if (!started_) {
            started_ = true;
            last_ = now;
            return 0.0;
        }
        const double dt = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        return std::min(dt, static_cast<double>(maxFrameTime));
    }

private:
    bool started_ = false;
    std::chrono::steady_clock::time_point last_;
};

class DesktopWindow;
// Set near the end of a successful open() and cleared first in close(), so the render hook does
// not draw into a half-built window.
DesktopWindow* g_open = nullptr;

// Owns the window from open() to close(). In between, DisplaySystem calls draw() during the render
// stage, and endFrame() then shows the picture and takes in events.
class DesktopWindow final : public Runner::Window {
public:
    ~DesktopWindow() override { close(); }

    // Builds up in steps: SDL, window, context, presenter, screen size, then events and sound. A
    // failure after SDL is up fills `error` and goes through close(), which copes with whatever
    // part exists.
    bool open(const Runner::Options& options, std::string& error) override {
        const bool x11 = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
        const bool wayland = std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY");
        // Setting SDL_VIDEODRIVER skips this check and the driver name check below, so a driver
        // that shows nothing can still be chosen on purpose.
        if (!std::getenv("SDL_VIDEODRIVER")) {
            if (!x11 && !wayland) {
                error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
                return false;
            }
            if (!wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        }
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("no display (") + SDL_GetError() + ")";
            return false;
        }
        // From here on close() has to shut SDL down.
        sdlUp_ = true;
        // SDL falls back to drivers that show nothing; a window nobody sees is no window.
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string name = driver ? driver : "";
        if (!std::getenv("SDL_VIDEODRIVER") && (name == "offscreen" || name == "dummy" || name == "evdev")) {
            error = "no display (DISPLAY and WAYLAND_DISPLAY reach no display server)";
            close();
            return false;
        }
        savedW_ = Screen::width();
        savedH_ = Screen::height();
        // SDL reads these attributes when it creates the window and context, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        const int w = options.screenWidth > 0 ? options.screenWidth : 1280;
        const int h = options.screenHeight > 0 ? options.screenHeight : 720;
        window_ = SDL_CreateWindow("Shooter", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            error = std::string("no window on this display (") + SDL_GetError() + ")";
            close();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            error = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
            close();
            return false;
        }
        // epoxy gives the version as ten times the major number plus the minor, so 3.3 is 33. It
        // needs the current context that SDL_GL_CreateContext has just made.
        if (epoxy_gl_version() < 33) {
            const int v = epoxy_gl_version();
            error = "no OpenGL 3.3: the driver offers " + std::to_string(v / 10) + "." + std::to_string(v % 10);
            close();
            return false;
        }
        presenter_ = std::make_unique<Presenter>();
        if (!presenter_->init(error)) {
            error = "the OpenGL context cannot draw (" + error + ")";
            close();
            return false;
        }
        int dw = 0, dh = 0;
        // Drawable pixels can outnumber window units on a high-density display: a 1280 x 720
        // window at double scale draws 2560 x 1440.
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        Screen::setStartSize(dw, dh);
        Screen::setNativeResolution(dw, dh);
        // A desktop window starts windowed (a phone screen is always full).
        Screen::resize(dw, dh, false);
        Screen::applyPending();
        // Recording the start size keeps followScreen() from taking it for a change made by the
        // game.
        knownW_ = dw;
        knownH_ = dh;
        knownFullscreen_ = false;
        applySwapInterval();
        g_open = this;
        openEvents();
        openAudio();
        pumpEvents();
        return true;
    }

    FrameClock& clock() override { return clock_; }

    // The swap comes first, so pace() measures from one shown frame to the next. Changes the game
    // asked for go to the window before new window events are read.
    void endFrame() override {
        if (!window_) return;
        applySwapInterval();
        SDL_GL_SwapWindow(window_);
        pace();
        followScreen();
        pumpEvents();
        afterEvents(static_cast<float>(unscaledFrameTime()));
    }

    // Tears down in reverse: the presenter goes while its context still exists, then the context,
    // the window and SDL itself. Each handle is cleared, so a second call, such as the
    // destructor's after an explicit close, does no harm.
    void close() override {
        if (g_open == this) g_open = nullptr;
        closeAudio();
        closeEvents();
        if (presenter_) {
            presenter_->shutdown();
            presenter_.reset();
        }
        if (context_) SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (sdlUp_) SDL_Quit();
        sdlUp_ = false;
        // Later runs in this process start from the default size again.
        if (savedW_ > 0) Screen::setStartSize(Screen::defaultWidth, Screen::defaultHeight);
        savedW_ = savedH_ = 0;
    }

    bool requestCapture(const std::string& path, int supersize, std::string& error) override {
        if (!presenter_) {
            error = "no window";
            return false;
        }
        presenter_->requestCapture(path, supersize);
        return true;
    }

    // The drawable size is asked anew each frame, so a resize is followed without waiting for its
    // event.
    void draw() {
        if (!window_ || !presenter_) return;
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        presenter_->drawFrame(dw, dh);
    }

    SDL_Window* sdlWindow() const { return window_; }

private:
    void applySwapInterval() {
        // A negative interval counts as 1, one refresh per frame.
        const int wanted = Screen::vsyncInterval() < 0 ? 1 : Screen::vsyncInterval();
        if (wanted == swapInterval_) return;
        swapInterval_ = wanted;
        SDL_GL_SetSwapInterval(wanted);   // a driver without the setting keeps its own
    }

    // Without vsync, a frame-rate target spaces the frames by sleeping.
    void pace() {
        const auto now = std::chrono::steady_clock::now();
        const int target = Screen::frameRateTarget();
        if (swapInterval_ == 0 && target > 0) {
            const auto period = std::chrono::duration<double>(1.0 / target);
            // At a target of 50 a frame is due 20 ms after the last one; if 12 ms have passed, the
            // thread sleeps for the other 8.
            const auto due = lastPresent_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            if (now < due) std::this_thread::sleep_until(due);
        }
        // Taken after the sleep, so a late frame starts a new period and the following ones do not
        // rush to catch up.
        lastPresent_ = std::chrono::steady_clock::now();
    }

    // A size or fullscreen change the game asked for reaches the window.
    void followScreen() {
        const int w = Screen::width(), h = Screen::height();
        const bool fs = Screen::fullscreen();
        if (fs != knownFullscreen_) {
            knownFullscreen_ = fs;
            SDL_SetWindowFullscreen(window_, fs ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        }
        if (w != knownW_ || h != knownH_) {
            knownW_ = w;
            knownH_ = h;
            // While fullscreen the size is only noted, since the window then covers the desktop.
            if (!fs) SDL_SetWindowSize(window_, w, h);
        }
    }

    void pumpEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                // Only asks the app to quit; the remaining events are still read.
                App::quit();
            } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                int dw = 0, dh = 0;
                SDL_GL_GetDrawableSize(window_, &dw, &dh);
                // Zero sizes are ignored. The known size is updated before Screen, so
                // followScreen() does not send the same size back to the window.
                if (dw > 0 && dh > 0 && (dw != knownW_ || dh != knownH_)) {
                    knownW_ = dw;
                    knownH_ = dh;
                    Screen::resize(dw, dh, knownFullscreen_);
                }
            } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
                // Key repeats are left out, or holding F3 would keep flipping the readout.
                setReadoutVisible(!readoutVisible());
            }
            // Every event is passed on, including those handled above.
            windowEvent(e);
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool sdlUp_ = false;
    std::unique_ptr<Presenter> presenter_;
    WallClock clock_;
    // No real interval has this value, so the first applySwapInterval() always reaches the driver.
    int swapInterval_ = -100;
    int knownW_ = 0, knownH_ = 0;
    int savedW_ = 0, savedH_ = 0;
    bool knownFullscreen_ = false;
    std::chrono::steady_clock::time_point lastPresent_ = std::chrono::steady_clock::now();
};

// Draws after everything else of the render stage has run, before the pending resize applies.
class DisplaySystem : public System {
public:
    void renderStage() override {
        if (g_open) g_open->draw();
    }
    // Far above the 1001 of AudioOutputSystem, so the sound hand-over comes before the drawing.
    int renderOrder() const override { return 900000; }
};
ENGINE_SYSTEM(DisplaySystem)

const bool kFactory = (Runner::setWindowFactory([]() -> std::unique_ptr<Runner::Window> {
                           // Registered during static initialisation; the comma expression lets a
                           // constant's initialiser make the call and then take the value true.
                           return std::make_unique<DesktopWindow>();
                       }),
                       true);

}  // namespace

// Null while no window is open, so callers have to check.
SDL_Window* openSdlWindow() { return g_open ? g_open->sdlWindow() : nullptr; }

}  // namespace engine::display
