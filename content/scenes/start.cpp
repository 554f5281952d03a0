// The start scene: until the game's own start-up scene exists, a quiet heartbeat that shows the
// runner, the clocks and the log work.
#include "engine/core/component.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"

namespace {

class Heartbeat : public engine::Behaviour {
    ENGINE_COMPONENT(Heartbeat, engine::Behaviour)

protected:
    void onStart() override { engine::logInfo("[Heartbeat] start scene running"); }
    void onFrame() override {
        if (engine::frameCount() % 60 == 0)
            engine::logInfo([] { return engine::format("[Heartbeat] {0:F1} s", engine::time()); });
    }
};

}  // namespace

ENGINE_SCENE(Start, Playable, "a quiet heartbeat until the start-up scene exists") {
    engine::SceneObject::create("Heartbeat")->add<Heartbeat>();
}
