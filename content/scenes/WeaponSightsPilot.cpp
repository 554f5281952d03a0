// "WeaponSights" on the firing range: the rifle walked and sprinted with, aimed in and out, fired
// in strings of 1, 5 and 20, jumped with, and aimed in dead-zone zooming mode with the look moving
// the weapon in its box. Each step reports the sights and the weapon; the end prints a checksum of
// the weapon's pose over every frame of the run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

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
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GunSway.h"
#include "player/Ironsights.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponPivot.h"

namespace {

using engine::Key;

constexpr int rifleSlot = 3;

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

void say(const std::string& text) { engine::logInfo("[WeaponSights] " + text); }

std::string fixed(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    return text;
}

class WeaponSightsPilot : public engine::Autopilot {
public:
    void frameStart() override {
        FPSPlayer* player = FPSPlayer::instance.get();
        PlayerWeapons* weapons = player ? player->PlayerWeaponsComponent.get() : nullptr;
        SmoothMouseLook* look = player ? player->MouseLookComponent.get() : nullptr;
        if (!weapons || !look) return;
        frame = static_cast<int>(engine::frameCount()) + 1;  // the frame about to run
        engine::InputSource& source = engine::Input::source();
        // Towards the open floor on the player's left, where no target draws automatic fire.
        if (at(60)) look->rotationX = -90.0f;
        if (at(150)) keys.hold(Key::Alpha3);
        if (at(153)) keys.release(Key::Alpha3);
        // Walking, then sprinting.
        if (at(240)) keys.hold(Key::W);
        if (at(330)) keys.hold(Key::LeftShift);
        if (at(420)) {
            keys.release(Key::LeftShift);
            keys.release(Key::W);
        }
        // Aimed in for two seconds, held; then out.
        if (at(480)) source.mouseDown(1);
        if (at(600)) source.mouseUp(1);
        // Strings of 1 and 5 from the hip, 20 aimed.
        if (at(660)) startString(weapons, 1);
        if (at(760)) startString(weapons, 5);
        if (at(880)) source.mouseDown(1);
        if (at(920)) startString(weapons, 20);
        if (at(1200)) source.mouseUp(1);
        // A jump.
        if (at(1250)) keys.hold(Key::Space);
        if (at(1253)) keys.release(Key::Space);
        // Dead-zone zooming: aimed, the look turns the weapon in its box before the view.
        WeaponPivot* pivot = player->IronsightsComponent ? player->IronsightsComponent->WeaponPivotComponent.get() : nullptr;
        if (at(1380) && pivot) pivot->ToggleDeadzoneZooming();
        if (at(1400)) source.mouseDown(1);
        if (frame >= 1460 && frame < 1560) source.mouseDelta({frame < 1510 ? 6.0f : -6.0f, frame < 1510 ? 2.0f : -2.0f});
        if (at(1620)) source.mouseUp(1);
        if (at(1680) && pivot) pivot->ToggleDeadzoneZooming();
        stringFire(weapons, source);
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
        for (const Step& s : steps)
            if (at(s.frame)) report(*player, *sights, *w, s.what);
        if (sway && at(1530)) say("dead-zone swing side " + fixed(sway->localSide) + " raise " + fixed(sway->localRaise));
        if (at(1795)) {
            char text[64];
            std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash.value()));
            say(std::string("pose checksum ") + text + " over " + std::to_string(frames) + " frames");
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

    void startString(PlayerWeapons* weapons, int shots) {
        const WeaponBehavior* w = weapons->CurrentWeaponBehaviorComponent.get();
        if (!w) return;
        stringEnd = w->bulletsLeft - shots;
        firing = true;
        engine::Input::source().mouseDown(0);
    }

    // The trigger stays down until the string's last round is gone.
    void stringFire(PlayerWeapons* weapons, engine::InputSource& source) {
        const WeaponBehavior* w = weapons->CurrentWeaponBehaviorComponent.get();
        if (!firing || !w || w->bulletsLeft > stringEnd) return;
        source.mouseUp(0);
        firing = false;
    }

    void report(const FPSPlayer& player, const Ironsights& sights, const WeaponBehavior& w, const char* what) {
        const engine::Camera* main = engine::Camera::main();
        const engine::Vector3 at = sights.tempGunPos;
        std::string line = std::string(what) + ": " + (player.zoomed ? "aimed" : "hip");
        line += ", view " + fixed(main ? main->fieldOfView : 0.0f) + ", target " + fixed(sights.nextFov);
        line += ", weapon camera " + fixed(sights.weaponCam ? sights.weaponCam->fieldOfView : 0.0f);
        line += ", gun (" + fixed(at.x) + ", " + fixed(at.y) + ", " + fixed(at.z) + ")";
        line += ", swing " + fixed(sights.side) + "/" + fixed(sights.raise);
        line += ", rounds " + std::to_string(w.bulletsLeft);
        if (player.MouseLookComponent) line += ", look speed " + fixed(player.MouseLookComponent->sensitivityAmt);
        if (const WeaponPivot* pivot = sights.WeaponPivotComponent.get())
            line += std::string(", dead zone ") + (pivot->deadzoneLooking ? "looking" : "off") + " box " +
                    fixed(pivot->sumX) + "/" + fixed(pivot->sumY);
        say(line);
    }

    pilot_keys::HeldKeys keys;
    PoseHash hash;
    int frame = 0, frames = 0;
    int stringEnd = 0;
    bool firing = false;
};

}  // namespace

ENGINE_AUTOPILOT(WeaponSights, WeaponSightsPilot,
                 "WeaponRangeTest: walks, sprints, aims, fires strings of 1, 5 and 20, jumps and aims in dead-zone "
                 "zooming mode; prints a checksum of the weapon's pose")
