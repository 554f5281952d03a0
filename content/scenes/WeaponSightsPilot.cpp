// "WeaponSights" on the firing range: the rifle walked and sprinted with, aimed in and out, fired
// in strings of 1, 5 and 20, jumped with, and aimed in dead-zone zooming mode with the look moving
// the weapon in its box. Each step reports the sights and the weapon; the end prints a checksum of
// the weapon's pose over every frame of the run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "content/scenes/WeaponRangeTest.h"
#include "content/scenes/held_keys.h"
#include "engine/core/autopilot.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GunSway.h"
#include "player/Ironsights.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponPivot.h"

namespace weapon_sights_pilot {

using engine::Key;

// FNV-1a over values rounded to 1e-4, so that the checksum reads the pose, not its last bits.
class PoseHash {
public:
    void add(float v) {
        const auto q = static_cast<std::int64_t>(std::llround(static_cast<double>(v) * 10000.0));
        for (int i = 0; i < 8; ++i) {
            hash ^= static_cast<std::uint64_t>(q >> (8 * i)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    void add(engine::Vector3 v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    std::uint64_t value() const { return hash; }

private:
    std::uint64_t hash = 14695981039346656037ull;
};

void sightsSay(const std::string& text) { engine::logInfo("[WeaponSights] " + text); }

std::string sightsFixed(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    return text;
}

// The script, by frame (the frame about to run).
enum Frame : int {
    drawRifle = 150,
    walkFrom = 240,
    sprintFrom = 330,
    walkEnd = 420,
    aimIn = 480,
    aimOut = 600,
    stringOf1 = 660,
    stringOf5 = 760,
    aimForString = 880,
    stringOf20 = 920,
    aimOutAfterString = 1200,
    jumpAt = 1250,
    zoomingOn = 1380,
    dzAimIn = 1400,
    dzLookFrom = 1460,
    dzLookTurn = 1510,
    dzLookEnd = 1560,
    dzAimOut = 1620,
    zoomingOff = 1680,
    checksumAt = 1795,
};

class WeaponSightsPilot : public engine::Autopilot {
public:
    void frameStart() override {
        FPSPlayer* player = FPSPlayer::instance.get();
        PlayerWeapons* weapons = player ? player->PlayerWeaponsComponent.get() : nullptr;
        SmoothMouseLook* look = player ? player->MouseLookComponent.get() : nullptr;
        if (!weapons || !look) return;
        frame = static_cast<int>(engine::frameCount()) + 1;
        engine::InputSource& source = engine::Input::source();
        if (frame <= 60) {
            // The player prefers the first-person view: the sights are his own aim, not the
            // third-person camera's always-aimed stance, and the trigger does not switch the view.
            if (AutoAssistController* assist = AutoAssistController::instance.get()) assist->IsFpsMode = true;
            // Towards the open floor on the player's left, where no target draws automatic fire.
            look->rotationX = -90.0f;
        }
        if (at(drawRifle)) weapon_range::touch("Weapon3Btn", engine::TouchPhase::Began);
        if (at(drawRifle + 2)) weapon_range::touch("Weapon3Btn", engine::TouchPhase::Ended);
        // Walking, then sprinting.
        if (at(walkFrom)) keys.hold(Key::W);
        // The sprint button both ways: a tap, then the press held sprints until its release.
        if (at(sprintFrom) || at(sprintFrom + 6)) keys.hold(Key::LeftShift);
        if (at(sprintFrom + 3)) keys.release(Key::LeftShift);
        if (at(walkEnd)) {
            keys.release(Key::LeftShift);
            keys.release(Key::W);
        }
        // Aimed in for two seconds, held; then out.
        if (at(aimIn)) aim(true);
        if (at(aimOut)) aim(false);
        // Strings of 1 and 5 from the hip, 20 aimed.
        if (at(stringOf1)) startString(weapons, 1);
        if (at(stringOf5)) startString(weapons, 5);
        if (at(aimForString)) aim(true);
        if (at(stringOf20)) startString(weapons, 20);
        if (at(aimOutAfterString)) aim(false);
        // A jump.
        if (at(jumpAt)) keys.hold(Key::Space);
        if (at(jumpAt + 3)) keys.release(Key::Space);
        // Dead-zone zooming: aimed, the look turns the weapon in its box before the view.
        WeaponPivot* pivot = player->IronsightsComponent ? player->IronsightsComponent->WeaponPivotComponent.get() : nullptr;
        if ((at(zoomingOn) || at(zoomingOff)) && pivot) pivot->ToggleDeadzoneZooming();
        if (at(dzAimIn)) aim(true);
        if (frame >= dzLookFrom && frame < dzLookEnd)
            source.mouseDelta({frame < dzLookTurn ? 6.0f : -6.0f, frame < dzLookTurn ? 2.0f : -2.0f});
        if (at(dzAimOut)) aim(false);
        stringFire(weapons);
    }

    void frameEnd() override {
        FPSPlayer* player = FPSPlayer::instance.get();
        PlayerWeapons* weapons = player ? player->PlayerWeaponsComponent.get() : nullptr;
        const Ironsights* sights = player ? player->IronsightsComponent.get() : nullptr;
        const WeaponBehavior* w = weapons ? weapons->CurrentWeaponBehaviorComponent.get() : nullptr;
        if (!sights || !w || !player->FPSWalkerComponent) return;
        const engine::Transform& gun = w->transform();
        const engine::Camera* main = engine::Camera::main();
        const WeaponPivot* pivot = sights->WeaponPivotComponent.get();
        const GunSway* sway = sights->GunSwayComponent.get();
        hash.add(gun.position());
        hash.add(gun.rotation().eulerAngles());
        hash.add(sights->tempGunPos);
        hash.add(main ? main->fieldOfView : 0.0f);
        hash.add(sights->side);
        hash.add(sights->raise);
        if (pivot) {
            hash.add(pivot->sumX);
            hash.add(pivot->sumY);
        }
        ++frames;
        if (firing || stringShots > 0) stringShots = stringStart - w->bulletsLeft;
        for (const Step& s : steps)
            if (at(s.frame)) report(*player, *sights, *w, s.what);
        if (sway && at(1530))
            sightsSay("dead-zone swing side " + sightsFixed(sway->localSide) + " raise " + sightsFixed(sway->localRaise));
        if (at(checksumAt)) {
            char text[64];
            std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash.value()));
            sightsSay(std::string("pose checksum ") + text + " over " + std::to_string(frames) + " frames");
        }
    }

private:
    struct Step {
        int frame;
        const char* what;
    };
    static constexpr Step steps[] = {
        {200, "rifle drawn"},   {320, "walking"},           {410, "sprinting"},         {590, "aimed"},
        {650, "hip again"},     {750, "string of 1"},       {870, "string of 5"},       {1190, "aimed string of 20"},
        {1262, "in the air"},   {1340, "landed"},           {1500, "dead-zone looking"}, {1600, "dead-zone back"},
        {1700, "zooming off"},
    };

    bool at(int f) const { return frame == f; }

    // The HUD's aim button, held from the press to the release.
    static void aim(bool down) { weapon_range::touch("ZoomBtn", down ? engine::TouchPhase::Began : engine::TouchPhase::Ended); }

    void startString(PlayerWeapons* weapons, int shots) {
        const WeaponBehavior* w = weapons->CurrentWeaponBehaviorComponent.get();
        if (!w) return;
        stringStart = w->bulletsLeft;
        stringEnd = w->bulletsLeft - shots;
        stringShots = 0;
        firing = true;
        weapon_range::touch("FireBtn", engine::TouchPhase::Began);
    }

    // The trigger stays down until the string's last round is gone.
    void stringFire(PlayerWeapons* weapons) {
        const WeaponBehavior* w = weapons->CurrentWeaponBehaviorComponent.get();
        if (!firing || !w || w->bulletsLeft > stringEnd) return;
        weapon_range::touch("FireBtn", engine::TouchPhase::Ended);
        firing = false;
    }

    void report(const FPSPlayer& player, const Ironsights& sights, const WeaponBehavior& w, const char* what) {
        const engine::Camera* main = engine::Camera::main();
        const FPSRigidBodyWalker& walker = *player.FPSWalkerComponent;
        const PlayerCameraControl* camera = w.CameraControlComponent.get();
        const engine::Vector3 at = sights.tempGunPos;
        std::string line = std::string(what) + ": " + w.object().name() + (player.zoomed ? " aimed" : " hip");
        if (camera && camera->thirdPersonActive) line += " (third person)";
        line += ", view " + sightsFixed(main ? main->fieldOfView : 0.0f) + ", target " + sightsFixed(sights.nextFov);
        line += ", weapon camera " + sightsFixed(sights.weaponCam ? sights.weaponCam->fieldOfView : 0.0f);
        line += ", gun (" + sightsFixed(at.x) + ", " + sightsFixed(at.y) + ", " + sightsFixed(at.z) + ")";
        line += ", swing " + sightsFixed(sights.side) + "/" + sightsFixed(sights.raise);
        line += ", shots in the string " + std::to_string(stringShots) + ", rounds " + std::to_string(w.bulletsLeft);
        if (player.MouseLookComponent) line += ", look speed " + sightsFixed(player.MouseLookComponent->sensitivityAmt);
        if (const WeaponPivot* pivot = sights.WeaponPivotComponent.get())
            line += std::string(", dz looking ") + (pivot->deadzoneLooking ? "on" : "off") + " box " +
                    sightsFixed(pivot->sumX) + "/" + sightsFixed(pivot->sumY);
        if (const SmoothMouseLook* look = player.MouseLookComponent.get())
            line += ", view yaw " + sightsFixed(look->rotationX) + ", climb " + sightsFixed(look->recoilX) + "/" +
                    sightsFixed(look->recoilY);
        line += walker.grounded ? ", on the ground" : ", in the air";
        if (walker.sprintActive) line += ", sprinting";
        sightsSay(line);
    }

    pilot_keys::HeldKeys keys;
    PoseHash hash;
    int frame = 0, frames = 0;
    int stringStart = 0, stringEnd = 0, stringShots = 0;
    bool firing = false;
};

ENGINE_AUTOPILOT(WeaponSights, WeaponSightsPilot,
                 "WeaponRangeTest: walks, sprints, aims, fires strings of 1, 5 and 20, jumps and aims in dead-zone "
                 "zooming mode; prints a checksum of the weapon's pose")

}  // namespace weapon_sights_pilot
