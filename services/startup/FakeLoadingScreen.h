#pragma once
// A loading scene's director: half a second after its scene starts it loads `targetScene` in the
// background as the only scene and holds the switch until its bar has filled over `loadingTime`
// seconds of real time (a fast load waits for the bar, a slow one keeps the full bar up). With
// `showAds` it asks for the small banner at 3 s, the medium rectangle at 5 s and the app-open ad
// at 7 s; calls still pending die with the scene. It switches the game log off for the process.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class FakeLoadingScreen : public engine::Behaviour {
    ENGINE_COMPONENT(FakeLoadingScreen, engine::Behaviour)

public:
    bool showAds = false;
    engine::Ref<engine::Image> loadingBarFill;   // fill 0..1
    engine::Ref<engine::Text> loadingText;       // the caption; not written here
    float loadingTime = 3.0f;                    // seconds of real time for the bar
    std::string targetScene;
    engine::RoutineHandle loadingRoutine;        // the running load; empty when idle

    // Starts the load once; a second call while it runs does nothing.
    void StartLoading();
    void ShowBanner();
    void ShowRectBanner();
    void ShowAppOpen();

protected:
    void onStart() override;
    void onDisable() override;

private:
    engine::Routine LoadRoutine();
    // Fills the bar over max(duration, 0.1) s of unscaled time.
    engine::Routine BarRoutine(float duration);
};
