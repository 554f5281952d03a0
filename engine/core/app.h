#pragma once
// The application's own state: pause and resume (delivered at the frame's pause phase) and quit
// (at frame end: quit calls, every scene unloaded, prefs saved, log flushed).
namespace engine {

class App {
public:
    // Queues an onAppPause(paused) round for the next pause phase.
    static void setPaused(bool paused);
    static bool isPaused();
    static void quit();
    static bool quitRequested();
};

}  // namespace engine
