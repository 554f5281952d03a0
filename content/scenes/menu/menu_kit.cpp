/*
 * Holds the building blocks the menu's scenes and pilots share: a captioned button with its click
 * sound, an empty screen registered with the router, a simulated finger and a child lookup.
 * Screens are filled by their callers after screen() returns. A finger's tap only notes the spot;
 * the touches go out from frameStart, which its owner has to call every frame.
 */
#include "content/scenes/menu/menu_kit.h"

#include "content/templates/ui_build.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/enum_names.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/ButtonPressSoundEffect.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"

namespace menu_kit {

engine::Button& menuButton(engine::SceneObject& parent, const std::string& name, engine::Vector2 pos,
                           engine::Vector2 size, const std::string& caption) {
    engine::Ref<engine::SceneObject> o = content_ui::widget(parent, name, pos, size);
    o->add<engine::Image>().color = buttonColour;
    engine::Button& b = o->add<engine::Button>();
    o->add<ButtonPressSoundEffect>().audioClip = engine::AudioClip::find("UiClick");
    content_ui::label(*o, "Caption", {0.0f, 0.0f}, size, 34, caption);
    return b;
}

// The object is named after the screen type, which the paths in tests and pilots rely on. It
// starts inactive, so nothing shows until the router opens it.
MenueScreen& screen(engine::SceneObject& parent, MenueScreensController& router, MenueScreenType type) {
    engine::Ref<engine::SceneObject> o =
        content_ui::widget(parent, engine::enumName(type), {0.0f, -60.0f}, {1920.0f, 960.0f});
    o->add<engine::UiGroup>();
    MenueScreen& s = o->add<MenueScreen>();
    s.screenType = type;
    router.availableScreens.push_back(s);
    o->setActive(false);
    return s;
}

// Refuses while an earlier tap is under way or when the target has no rectangle. The centre is
// taken now, so later movement is not followed.
bool Finger::tap(const engine::SceneObject& target) {
    const engine::UiRect* rect = target.find<engine::UiRect>();
    if (busy() || !rect) return false;
    at = rect->worldCentre();
    phase = 1;
    return true;
}

void Finger::frameStart() {
    // Press and release fall in separate frames: phase 1 sends Began, phase 2 sends Ended and
    // returns to 0.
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
