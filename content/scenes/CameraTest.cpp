// CameraTest: the first-person player rig on a floor with three spots for the third-person camera
// (a wall, a usable crate and a wall that takes no hit marks, each 3 m behind its spot), the aim
// assist, five weapons that use the camera differently (a rifle, a sniper, a launcher without a
// first-person view, a scoped rifle and the melee weapon), the camera set-up with its weapon
// camera, a world recentring, the main camera's colour look-up, radial blur and aim shake, and the
// touch controls with a camera button. "CameraTestNoAssist" is the same without the aim assist.
// Its autopilot looks round, toggles the view, taps and holds the camera button, orbits with the
// scroll axis, walks to the three spots and fires the rifle in third person.
#include <cmath>
#include <string>

#include "content/scenes/greybox.h"
#include "content/scenes/match/touch_rig.h"
#include "content/scenes/weapon_kit.h"
#include "content/templates/PlayerCoreServices.h"
#include "content/templates/ui_build.h"
#include "engine/anim/animator.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/touch_controls.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/kits/shake/camera_shake.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControlFPS.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/ReconfigurePrefab.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WorldRecenter.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Where the player stands for each third-person check, facing +z; what blocks the view stands
// 3 m behind.
struct Spot {
    const char* name;
    const char* blocker;
    const char* tag;
    float x;
};
constexpr Spot cameraSpots[] = {
    {"WallBack", "BackWall", nullptr, -4.0f},
    {"UsableSpot", "UsableCrate", "Usable", 0.0f},
    {"NoMarkSpot", "NoMarkWall", "NoHitMark", 4.0f},
};
constexpr float spotZ = -3.0f;

void addBox(SceneObject& o, Vector3 size, const char* material, engine::Color colour) {
    o.add<engine::BoxCollider>().setSize(size);
    greybox::look(o, "Box", size, material, colour);
}

void buildSpots() {
    for (const Spot& spot : cameraSpots) {
        Ref<SceneObject> place = SceneObject::create(spot.name);
        place->transform().setPosition({spot.x, 0.0f, spotZ});
        const bool crate = spot.tag && std::string(spot.tag) == "Usable";
        Ref<SceneObject> blocker = SceneObject::create(spot.blocker);
        const Vector3 size = crate ? Vector3{1.5f, 2.5f, 1.5f} : Vector3{4.0f, 4.0f, 0.3f};
        blocker->transform().setPosition({spot.x, size.y * 0.5f, spotZ - 3.0f - size.z * 0.5f});
        if (spot.tag) blocker->setTag(spot.tag);
        addBox(*blocker, size, crate ? "CameraTestCrate" : "CameraTestWall",
               crate ? engine::Color{0.55f, 0.4f, 0.25f, 1} : engine::Color{0.6f, 0.6f, 0.65f, 1});
    }
}

WeaponBehavior& addWeapon(PlayerWeapons& weapons, const char* name, const char* gun) {
    Ref<SceneObject> o = SceneObject::create(name, weapon_kit::gunParent(weapons));
    o->setActive(false);
    auto& weapon = o->add<WeaponBehavior>();
    weapon.haveWeapon = true;
    weapon.ammo = 60;
    if (gun) weapon.weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load(gun);
    weapons.weaponOrder.push_back(o);
    return weapon;
}

// The camera's parts of this scene on the shared player rig.
void equipCamera(SceneObject& rig, bool withAssist) {
    auto* control = rig.findInChildren<PlayerCameraControl>(true);
    auto* weapons = rig.findInChildren<PlayerWeapons>(true);
    auto* player = rig.findInChildren<FPSPlayer>(true);
    if (!control || !weapons || !player) return;
    SceneObject& cam = control->object();
    cam.add<engine::RadialBlurFilter>();
    cam.add<engine::CameraShake>();
    cam.add<engine::SustainedShake>().setEnabled(false);
    control->playRadialEffect = true;
    // The player aims only when asked to, so that the camera can orbit him.
    control->alwaysAimed = false;

    // The weapons beside the rig's own: a sniper, a launcher without a first-person view and a
    // scoped rifle that switches to first person for its aim.
    addWeapon(*weapons, "Sniper", nullptr).isSniper = true;
    addWeapon(*weapons, "Launcher", nullptr).HasFpsMode = false;
    WeaponBehavior& scoped = addWeapon(*weapons, "ScopedRifle", nullptr);
    scoped.fpZoomForTp = true;
    scoped.readyTimeAmt = 0.6f;

    // Two cameras: the weapon draws on layer 8 through its own camera.
    Ref<SceneObject> weaponCamera = SceneObject::create("WeaponCamera", cam);
    auto& weaponLens = weaponCamera->add<engine::Camera>();
    weaponLens.depth = 1.0f;
    weaponLens.cullingMask = 1u << 8;
    weaponLens.clear = engine::CameraClear::DepthOnly;
    SceneObject& playerObject = player->object();
    playerObject.add<WorldRecenter>();
    auto& setUp = playerObject.add<ReconfigurePrefab>();
    setUp.FPSPlayerComponent = *player;
    setUp.WeaponCamera = weaponCamera;
    setUp.WeaponObj = weapons->object();
    for (const auto& o : weapons->weaponOrder)
        if (auto* w = o ? o->find<WeaponBehavior>() : nullptr) setUp.WeaponBehaviorComponents.push_back(*w);
    setUp.mainTwoCamMask = ~(1u << 8);
    setUp.mainOneCamMask = 0xFFFFFFFFu;

    auto* assist = rig.findInChildren<AutoAssistController>(true);
    if (withAssist && !assist)
        SceneObject::create("AimAssist", rig)->add<AutoAssistController>();
    else if (!withAssist && assist)
        engine::destroyNow(*assist);
}

// The HUD's touch controls completed for first person, plus the camera button.
void addTouchControls(SceneObject& hud) {
    engine::Transform* touch = hud.transform().find("TouchControls");
    if (!touch) return;
    match::addFpsTouchControls(touch->object());
    Ref<SceneObject> button = content_ui::widget(touch->object(), "CameraBtn", {560.0f, 180.0f}, {150.0f, 150.0f});
    button->add<engine::Image>().color = {1.0f, 1.0f, 1.0f, 0.35f};
    button->add<engine::TouchButton>().buttonName = "Toggle Camera";
}

void buildCameraTest(bool withAssist) {
    Ref<SceneObject> floor = SceneObject::create("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    addBox(*floor, {40, 1, 40}, "CameraTestFloor", {0.35f, 0.42f, 0.3f, 1});
    buildSpots();
    player_content::buildPlayerSceneParts();
    if (Ref<SceneObject> hud = engine::create("PlayerCoreHud")) addTouchControls(*hud);
    Ref<SceneObject> services = SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*services, false);
    Ref<SceneObject> rig = engine::create("PlayerCoreRig");
    if (!rig) return;
    equipCamera(*rig, withAssist);
    rig->setActive(true);
}

}  // namespace

ENGINE_SCENE(CameraTest, Fixture,
             "the player camera: three wall spots, five weapons, the aim assist and the camera button") {
    buildCameraTest(true);
}
ENGINE_SCENE(CameraTestNoAssist, Fixture, "CameraTest without the aim assist") { buildCameraTest(false); }

namespace {

void cameraTestSay(const std::string& text) { engine::logInfo("[CameraTest] " + text); }

std::string cameraFixed(float v) { return engine::toText(v, "F2"); }

engine::Vector2 centreOf(const char* control) {
    const std::string path = std::string("TouchControls/") + control;
    const engine::UiRect* rect = nullptr;
    for (size_t s = 0; s < engine::Scenes::count() && !rect; ++s)
        for (size_t i = 0; i < engine::Scenes::at(s).rootCount() && !rect; ++i)
            if (engine::Transform* t = engine::Scenes::at(s).root(i).transform().find(path))
                rect = t->object().find<engine::UiRect>();
    if (!rect) return {};
    return rect->worldCentre();
}

// One touch per control, with its own finger.
enum Finger : int { CameraFinger = 1, FireFinger = 2, StickFinger = 3 };

class CameraPilot : public engine::Autopilot {
public:
    void frameStart() override {
        FPSPlayer* player = FPSPlayer::instance.get();
        PlayerCameraControl* camera = player ? player->CameraControlComponent.get() : nullptr;
        if (!camera || !player->MouseLookComponent) return;
        frame = static_cast<int>(engine::frameCount()) + 1;  // the frame about to run
        engine::InputSource& input = engine::Input::source();

        // Looking round: the mouse sweeps right, then back part of the way, up and down again.
        if (frame >= 60 && frame < 160) {
            mouse.x += frame < 120 ? 12.0f : -12.0f;
            mouse.y += frame < 120 ? 0.0f : (frame < 140 ? 2.0f : -2.0f);
            input.mouseMove(mouse);
        }
        if (frame == 180) report(*camera, "looked round");

        // The HUD's view toggle, twice.
        if (frame == 200 || frame == 260) camera->ToggleTPS();
        if (frame == 230 || frame == 290) report(*camera, "view toggled");
        // The camera button: a press from first person, then a tap back to first person.
        if (frame == 300) touch(CameraFinger, "CameraBtn", engine::TouchPhase::Began);
        if (frame == 306) touch(CameraFinger, "CameraBtn", engine::TouchPhase::Ended);
        if (frame == 330) report(*camera, "camera button pressed");
        if (frame == 360) touch(CameraFinger, "CameraBtn", engine::TouchPhase::Began);
        if (frame == 363) touch(CameraFinger, "CameraBtn", engine::TouchPhase::Ended);
        if (frame == 420) report(*camera, "camera button tapped");
        // Third person again, then a long hold that orbits and zooms with the scroll axis.
        if (frame == 440) touch(CameraFinger, "CameraBtn", engine::TouchPhase::Began);
        if (frame == 444) touch(CameraFinger, "CameraBtn", engine::TouchPhase::Ended);
        if (frame == 480) touch(CameraFinger, "CameraBtn", engine::TouchPhase::Began);
        if (frame > 500 && frame < 560) {
            mouse.x += 10.0f;
            input.mouseMove(mouse);
        }
        if (frame == 520) input.wheel(5.0f);
        if (frame == 540) input.wheel(-10.0f);
        if (frame == 550) report(*camera, "orbiting");
        if (frame == 580) touch(CameraFinger, "CameraBtn", engine::TouchPhase::Ended);
        if (frame == 590) report(*camera, "orbit released");

        // The three spots, in turn: walk there, face away from the blocker, look at the distance.
        constexpr int walks[3][2] = {{595, 775}, {795, 905}, {925, 1035}};
        for (int i = 0; i < 3; ++i) {
            if (frame >= walks[i][0] && frame < walks[i][1]) walkTo(*player, cameraSpots[i]);
            if (frame == walks[i][1]) stopWalking();
            if (frame == walks[i][1] + 15) report(*camera, std::string("at ") + cameraSpots[i].name);
        }

        // The rifle in third person, firing: the view toggle goes to first person and back, so the
        // view is no longer the player's own choice and the automatic view while firing is on.
        if (frame == 1053 || frame == 1059) camera->ToggleTPS();
        if (frame == 1062) player->PlayerWeaponsComponent->startRoutine(
                               player->PlayerWeaponsComponent->SelectWeapon(rifleSlot, false, false, false));
        if (frame == 1085) touch(FireFinger, "FireBtn", engine::TouchPhase::Began);
        if (frame == 1140) touch(FireFinger, "FireBtn", engine::TouchPhase::Ended);
        if (frame == 1141) report(*camera, "fired the rifle");
        if (frame == 1160) camera->ToggleFPS(true);
        if (frame == 1165) {
            report(*camera, "first person asked for");
            if (camera->AnimatorComponent) camera->AnimatorComponent->fire("CamKick");
        }
        if (frame == 1185) cameraTestSay("camera kick: " + cameraFixed(camera->tempCamAngles.x) + ", " + cameraFixed(camera->tempCamAngles.z));
    }

private:
    static constexpr int rifleSlot = 3;

    void touch(int finger, const char* control, engine::TouchPhase phase) {
        engine::Input::source().touch(finger, centreOf(control), phase);
    }

    // Steers with the move stick towards the spot and turns the view to face +z on arrival.
    void walkTo(FPSPlayer& player, const Spot& spot) {
        const Vector3 here = player.transform().position();
        const Vector3 to{spot.x - here.x, 0.0f, spotZ - here.z};
        const engine::Transform& view = player.MouseLookComponent->transform();
        const Vector3 forward = Vector3::projectOnPlane(view.forward(), Vector3::up()).normalized();
        const Vector3 right = Vector3::cross(Vector3::up(), forward);
        engine::Vector2 stick;
        if (to.magnitude() > 0.2f) {
            const Vector3 way = to.normalized();
            stick = {Vector3::dot(way, right), Vector3::dot(way, forward)};
        }
        const engine::Vector2 centre = centreOf("MoveStick");
        // The finger lands on the stick in one frame and pushes it from the next one on.
        if (!walking) {
            engine::Input::source().touch(StickFinger, centre, engine::TouchPhase::Began);
            walking = true;
        } else {
            engine::Input::source().touch(StickFinger, {centre.x + stick.x * 150.0f, centre.y + stick.y * 150.0f},
                                          engine::TouchPhase::Moved);
        }
        // Turn the view towards +z a little every frame.
        SmoothMouseLook& look = *player.MouseLookComponent;
        const float yaw = std::remainder(look.rotationX, 360.0f);
        if (std::fabs(yaw) > 1.0f) {
            mouse.x += yaw > 0.0f ? -5.0f : 5.0f;
            engine::Input::source().mouseMove(mouse);
        }
    }
    void stopWalking() {
        if (!walking) return;
        engine::Input::source().touch(StickFinger, centreOf("MoveStick"), engine::TouchPhase::Ended);
        walking = false;
    }

    void report(const PlayerCameraControl& camera, const std::string& what) {
        const SmoothMouseLook& look = *camera.MouseLookComponent;
        const Vector3 at = camera.playerObj->transform().position();
        std::string line = what + ": " + (camera.thirdPersonActive ? "third person" : "first person") + " at (" +
                           cameraFixed(at.x) + ", " + cameraFixed(at.z) + ")" +
                           ", yaw " + cameraFixed(look.rotationX) + ", pitch " + cameraFixed(look.rotationY);
        if (camera.thirdPersonActive) {
            const float reach = (camera.transform().position() - camera.targetPos2).magnitude();
            line += ", distance " + cameraFixed(camera.zoomDistance) + ", pull-in " + cameraFixed(camera.currentDistance) +
                    ", reach " + cameraFixed(reach) + (camera.rotating ? ", orbiting" : "");
        }
        cameraTestSay(line);
    }

    int frame = 0;
    engine::Vector2 mouse;  // the mouse starts where the input state has it
    bool walking = false;
};

}  // namespace

ENGINE_AUTOPILOT(CameraTest, CameraPilot,
                 "CameraTest: looks round, toggles the view, orbits, walks to the spots and fires")
