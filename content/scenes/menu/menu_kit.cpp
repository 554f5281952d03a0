#include "content/scenes/menu/menu_kit.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/ui/ui_rect.h"

namespace menu_kit {

bool Finger::tap(const engine::SceneObject& target) {
    const engine::UiRect* rect = target.find<engine::UiRect>();
    if (busy() || !rect) return false;
    at = rect->worldCentre();
    phase = 1;
    return true;
}

void Finger::frameStart() {
    if (phase == 1) {
        engine::Input::source().touch(1, at, engine::TouchPhase::Began);
        phase = 2;
    } else if (phase == 2) {
        engine::Input::source().touch(1, at, engine::TouchPhase::Ended);
        phase = 0;
    }
}

engine::SceneObject* child(const engine::SceneObject& root, std::string_view nameOrPath) {
    engine::Transform* t = root.transform().find(nameOrPath);
    return t ? &t->object() : nullptr;
}

}  // namespace menu_kit
