#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class SceneObject;
class SceneOperation;

// Loads a scene behind an authored overlay: the overlay shows, tips change every `tipSeconds`
// (real time), the bar follows the asynchronous load (0.9 until activation, then 1) and the
// overlay hides once the new scene is active. The screen keeps itself across the load.
class LoadingScreen : public Component {
    ENGINE_COMPONENT(LoadingScreen, Component)

public:
    Ref<SceneObject> overlay;
    std::vector<std::string> tips;
    float tipSeconds = 4.0f;

    // Starts loading `scene` (Replace). Ignored with a warning while a load runs; an unknown
    // scene is an error line and leaves the current scene in place.
    void Load(const std::string& scene);

    bool loading() const { return operation != nullptr; }
    float bar() const { return barValue; }
    // The tip on show, or empty.
    const std::string& tip() const;

protected:
    void onFrame() override;

private:
    void showOverlay(bool shown);

    std::shared_ptr<SceneOperation> operation;
    float barValue = 0.0f;
    std::size_t tipIndex = 0;
    double tipShownAt = 0.0;
};

}  // namespace engine
