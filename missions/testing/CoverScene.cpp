/*
 * Loads a cover player scene, feeds it simulated input and exposes its parts to tests.
 * `InputControl` is the way in: several accessors follow its script references, and the player is
 * the object that carries it. Input calls change only the input source, so a test sets them first
 * and then runs a frame. `aimAt` works through a helper component on the player that turns the gun
 * every frame.
 */
#include "missions/testing/CoverScene.h"

#include <gtest/gtest.h>

#include "content/scenes/CoverInputTest.h"
#include "engine/anim/animator.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/CompassDirectioninf.h"
#include "missions/coverplayer/CoverSystemControl.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/Limiter.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"

namespace cover_test {

namespace {
template <class T>
T& required(T* p) {
    if (!p) ADD_FAILURE() << "the cover scene lacks a part";
    return *p;
}
}  // namespace

CoverScene::CoverScene(std::string_view level, const std::function<void(CoverScene&)>& beforeStart,
                       std::string_view scene) {
    // An empty `level` leaves the current selection as it is instead of clearing it.
    if (!level.empty())
        MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load(level);
    engine::Scenes::load(scene);
    world.frame();  // the load applies at the end of this frame
    // By now the load has applied, so the accessors already resolve inside the hook.
    if (beforeStart) beforeStart(*this);
    world.frame();
}

void CoverScene::sticks(float horizontal, float vertical) {
    // The content binds the left stick to gamepad axes 0 and 1, the second one inverted.
    engine::Input::source().gamepadAxis(0, horizontal);
    // Negated to cancel the binding's inversion: `sticks(0, 1)` writes -1 to the axis, which the
    // content turns back into +1.
    engine::Input::source().gamepadAxis(1, -vertical);
}

void CoverScene::press(engine::Key key) { engine::Input::source().keyDown(key); }
void CoverScene::release(engine::Key key) { engine::Input::source().keyUp(key); }
void CoverScene::scroll(float wheel) { engine::Input::source().wheel(wheel); }

InputControl& CoverScene::input() const { return required(InputControl::instance.get()); }
AnimStates& CoverScene::states() const { return required(input().AS_Script.get()); }
CoverSystemControl& CoverScene::cover() const { return required(input().Cover_Script.get()); }
WeaponControl& CoverScene::weapons() const { return required(input().Weap_Script.get()); }
Health& CoverScene::health() const { return required(input().Health_Script.get()); }
Limiter& CoverScene::limiter() const { return required(player().find<Limiter>()); }
engine::Animator& CoverScene::animator() const { return required(input().anim.get()); }
engine::Camera& CoverScene::camera() const { return required(engine::Camera::main()); }
ZoomRecorder& CoverScene::zoom() const { return required(engine::findFirstOfType<ZoomRecorder>()); }
engine::SceneObject& CoverScene::player() const { return input().object(); }

CameraRig& CoverScene::rig() const {
    // A missing object is passed on as a null rig, so it is reported by the same check as a
    // missing component.
    engine::SceneObject* o = engine::findObject("CoverCameraRig");
    return required(o ? o->find<CameraRig>() : nullptr);
}

// Lasts for the rest of the scene, as nothing here switches the component back on.
void CoverScene::coverByHand() const { cover().setEnabled(false); }

void CoverScene::compassByHand() const { required(player().find<CompassDirectioninf>()).setEnabled(false); }

void CoverScene::rigByHand() const { rig().setEnabled(false); }

bool CoverScene::inState(std::string_view name) const { return animator().currentState(0).isName(name); }

void CoverScene::aimAt(engine::Vector3 point) {
    GunAimStandIn* aim = player().find<GunAimStandIn>();
    if (!aim) aim = &player().add<GunAimStandIn>();
    aim->point = point;
}

// Runs between the input hub and the weapon hub, so the turn of the body this frame is already in.
ENGINE_EXECUTION_ORDER(GunAimStandIn, -30)

void GunAimStandIn::onFrame() {
    // Hub and gun are looked up afresh every frame, so the aim follows a change of weapon.
    const WeaponControl* weapons = find<WeaponControl>();
    const WeaponInfo* gun = weapons && weapons->CurrentGun ? weapons->CurrentGun->find<WeaponInfo>() : nullptr;
    if (!gun || !gun->bulletspawn || !gun->bulletspawn->parent()) return;
    // The parent is turned, not the spawner, which keeps its local pose and is carried round with
    // it.
    gun->bulletspawn->parent()->lookAt(point);
}

}  // namespace cover_test
