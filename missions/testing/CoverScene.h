#pragma once
// A cover test scene ("CoverInputTest" or "CoverWeaponTest") loaded in a fresh engine, for the
// cover player's tests: its rig's hubs, and input fed the way a player gives it (the content's
// bindings through the input source: the gamepad sticks for "Horizontal" and "Vertical", keys for
// the buttons).
#include <functional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/input/input_source.h"
#include "engine/math/vector3.h"
#include "engine/testing/world.h"

namespace engine {
class Animator;
class Camera;
}  // namespace engine
class AnimStates;
class CameraRig;
class CoverSystemControl;
class Health;
class InputControl;
class Limiter;
class WeaponControl;
class ZoomRecorder;

namespace cover_test {

// Turns the current gun's bullet spawner towards `point` each frame (see CoverScene::aimAt).
class GunAimStandIn : public engine::Behaviour {
    ENGINE_COMPONENT(GunAimStandIn, engine::Behaviour)

public:
    engine::Vector3 point;

protected:
    void onFrame() override;
};

class CoverScene {
public:
    // `level` names the level asset the selection points at ("" for none: a rifle level with its
    // warning). `beforeStart` runs once
    // the scene is built and woken, before anything starts. The scene has then run two frames:
    // every component has started and the hub has read one frame.
    explicit CoverScene(std::string_view level = "CoverRifleLevel", const std::function<void(CoverScene&)>& beforeStart = {},
                        std::string_view scene = "CoverInputTest");

    void frame() { world.frame(); }
    void frames(int count) { world.runFrames(count); }

    // Input, applied at the next frame
    static void sticks(float horizontal, float vertical);
    static void press(engine::Key key);
    static void release(engine::Key key);
    static void scroll(float wheel);

    InputControl& input() const;
    AnimStates& states() const;
    CoverSystemControl& cover() const;
    WeaponControl& weapons() const;
    Health& health() const;
    Limiter& limiter() const;
    engine::Animator& animator() const;
    engine::Camera& camera() const;  // the scene's main camera
    ZoomRecorder& zoom() const;
    engine::SceneObject& player() const;
    CameraRig& rig() const;  // the camera rig the player looks through
    // For tests that set the cover flags (`Cover`, its edges, `AnimStates.InCover`) by hand: the
    // cover system is switched off, so its probes no longer overwrite them.
    void coverByHand() const;
    // For tests that turn the body or set the weapon hub's blocked aim by hand: the aim tracker
    // and the body's turn towards the view are switched off.
    void compassByHand() const;
    // For tests that place or turn the camera by hand: the camera rig is switched off, so it no
    // longer turns the pivot, pulls the camera in or follows the player.
    void rigByHand() const;
    // The animator's current state on the base layer is `name`.
    bool inState(std::string_view name) const;

    // From the next frame on, the gun in the hands points its shot ray at `point` every frame
    // before the weapon hub fires (standing in for the gun's own aim at the screen centre).
    void aimAt(engine::Vector3 point);

    engine::test::World world;
};

}  // namespace cover_test
