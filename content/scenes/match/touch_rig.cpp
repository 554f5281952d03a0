/*
 * Lays faint white touch controls over an existing touch rig and ties them to named inputs. One
 * helper makes the widget and its image, and the control component added on top turns it into a
 * stick or a button. The common first-person set goes on in one call, while the sniper zoom button
 * has its own call, which hands back the object so that the caller can show it later.
 */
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

void touchButton(engine::SceneObject& rig, const char* name, const char* input, engine::Vector2 pos) {
    control(rig, name, pos, {150.0f, 150.0f})->add<engine::TouchButton>().buttonName = input;
}
}  // namespace

void match::addFpsTouchControls(engine::SceneObject& rig) {
    // An object without a TouchRig is left as it is, with no controls added.
    if (!rig.find<engine::TouchRig>()) return;
    auto& stick = control(rig, "MoveStick", {-700.0f, -300.0f}, {300.0f, 300.0f})->add<engine::TouchStick>();
    stick.xAxis = "Joystick Move X";
    stick.yAxis = "Joystick Move Y";
    // Half of the stick's 300-unit side, so full deflection falls at the widget's edge.
    stick.radius = 150.0f;
    stick.dynamicOrigin = true;

    touchButton(rig, "ZoomBtn", "Zoom", {560.0f, -420.0f});
    touchButton(rig, "JumpBtn", "Jump", {820.0f, -180.0f});
    touchButton(rig, "CrouchBtn", "Crouch", {820.0f, 20.0f});
    touchButton(rig, "ReloadBtn", "Reload", {620.0f, -220.0f});
    touchButton(rig, "UseBtn", "Use", {420.0f, -300.0f});
    touchButton(rig, "GrenadeBtn", "Throw Grenade", {820.0f, 220.0f});
    touchButton(rig, "NextWeaponBtn", "Select Next Weapon", {620.0f, 380.0f});
}

engine::SceneObject& match::addSniperZoomButton(engine::SceneObject& rig) {
    engine::Ref<engine::SceneObject> o = control(rig, "SniperZoomBtn", {560.0f, 40.0f}, {150.0f, 150.0f});
    o->add<engine::TouchButton>().buttonName = "SniperFire";
    o->setActive(false);
    return *o;
}
