#include "content/scenes/match/touch_rig.h"

#include "content/templates/ui_build.h"
#include "engine/core/scene_object.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"

namespace {
engine::Ref<engine::SceneObject> control(engine::SceneObject& parent, const char* name, engine::Vector2 pos,
                                         engine::Vector2 size) {
    engine::Ref<engine::SceneObject> o = content_ui::widget(parent, name, pos, size);
    o->add<engine::Image>().color = {1.0f, 1.0f, 1.0f, 0.35f};
    return o;
}

void button(engine::SceneObject& rig, const char* name, const char* input, engine::Vector2 pos) {
    control(rig, name, pos, {150.0f, 150.0f})->add<engine::TouchButton>().buttonName = input;
}
}  // namespace

void match::buildFpsTouchRig(engine::SceneObject& root) {
    auto& canvasRect = root.add<engine::UiRect>();
    canvasRect.grow = {1920.0f, 1080.0f};
    root.add<engine::Canvas>();
    root.add<engine::PointerReceiver>();
    root.add<engine::TouchRig>();

    // The look pad covers the right half under the buttons, so it is built first.
    engine::Ref<engine::SceneObject> pad = control(root, "TrackPad-0", {480.0f, 0.0f}, {960.0f, 1080.0f});
    pad->find<engine::Image>()->color = {1.0f, 1.0f, 1.0f, 0.0f};
    pad->add<engine::TouchPad>();

    auto& stick = control(root, "MoveStick", {-700.0f, -300.0f}, {300.0f, 300.0f})->add<engine::TouchStick>();
    stick.xAxis = "Joystick Move X";
    stick.yAxis = "Joystick Move Y";
    stick.radius = 150.0f;
    stick.dynamicOrigin = true;

    button(root, "FireBtn", "Fire", {760.0f, -380.0f});
    button(root, "ZoomBtn", "Zoom", {560.0f, -420.0f});
    button(root, "JumpBtn", "Jump", {820.0f, -180.0f});
    button(root, "CrouchBtn", "Crouch", {820.0f, 20.0f});
    button(root, "ReloadBtn", "Reload", {620.0f, -220.0f});
    button(root, "UseBtn", "Use", {420.0f, -300.0f});
    button(root, "GrenadeBtn", "Throw Grenade", {820.0f, 220.0f});
    button(root, "NextWeaponBtn", "Select Next Weapon", {620.0f, 380.0f});
}
