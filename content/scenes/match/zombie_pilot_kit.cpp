/*
 * Gives an autopilot small steps to call frame by frame: find the match objects, get the rifle
 * out, turn the view, and press buttons through the input source. The steps that depend on the
 * match look up the current instances on each call and report null, false or a negative number
 * when something is absent, so a caller can simply try again later. Only the taps and the
 * transcript keep state between calls.
 */
#include "content/scenes/match/zombie_pilot_kit.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/ui/ui_rect.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/NPCRegistry.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "hud/GameplayTutorialManager.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "player/FPSPlayer.h"
#include "player/GameManagerController.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"

namespace zombie_pilot {

ZombieWaveManager* director() {
    GameManagerController* hub = GameManagerController::instance.get();
    return hub ? hub->zombieWaveManager.get() : nullptr;
}

FPSPlayer* player() { return FPSPlayer::instance.get(); }

// Meant to be called repeatedly: the call that asks for the switch still returns false, and a
// later one returns true once the rifle is the current weapon.
bool drawRifle(FPSPlayer& player) {
    PlayerWeapons* weapons = player.PlayerWeaponsComponent.get();
    if (!weapons) return false;
    const WeaponBehavior* held = weapons->CurrentWeaponBehaviorComponent.get();
    const auto rifle = engine::AssetRef<CustomGunsDetail>::load("AK47");
    if (held && held->weaponAssetFile == rifle) return true;
    // The request waits for a weapon that is out and active and for any running switch to end, so
    // repeated calls don't restart the switch.
    if (held && !weapons->switching && held->object().activeInHierarchy()) weapons->SelectMWeapons(rifle);
    return false;
}

float aimAtNearest(FPSPlayer& player, const std::vector<engine::Ref<AIMotorController>>& characters) {
    SmoothMouseLook* look = player.MouseLookComponent.get();
    if (!look) return -1.0f;
    // From the camera: in third person it stands off the shoulder, and the shots follow its ray.
    const engine::SceneObject* camera = player.mainCamObj.get();
    const engine::Vector3 eye =
        camera ? camera->transform().position() : player.transform().position() + engine::Vector3{0, 0.8f, 0};
    const AIMotorController* nearest = nullptr;
    float best = 1e9f;
    for (const auto& npc : characters) {
        const AIMotorController* m = npc.get();
        const AIDamageComponent* health = m ? m->CharacterDamageComponent.get() : nullptr;
        // Skips empty references, characters without a damage component, the dead and the
        // inactive.
        if (!m || !health || health->hitPoints <= 0 || !m->object().activeInHierarchy()) continue;
        const float d = engine::Vector3::distance(eye, m->transform().position());
        if (d < best) {
            best = d;
            nearest = m;
        }
    }
    if (!nearest) return -1.0f;
    const engine::Transform* chest = nearest->transform().find("Hips/Spine/Chest");
    // Without the chest bone the aim falls back to 1.3 above the character's origin.
    const engine::Vector3 at = chest ? chest->position() : nearest->transform().position() + engine::Vector3{0, 1.3f, 0};
    const engine::Vector3 d = at - eye;
    // Yaw is measured from +Z towards +X, in degrees: an offset of x 3, z 4 gives about 36.9.
    // Pitch uses the flat distance, here 5, so a target 5 higher gives 45.
    look->rotationX = std::atan2(d.x, d.z) * 57.29578f;
    look->rotationY = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.29578f;
    // The distance runs to the character's origin, not to the chest aimed at.
    return best;
}

bool aimAtNearestZombie(FPSPlayer& player) {
    NPCRegistry* registry = NPCRegistry::instance.get();
    return registry && aimAtNearest(player, registry->Npcs) >= 0.0f;
}

const engine::SceneObject* lessonButton() {
    const GameplayTutorialManager* tutorial = GameplayTutorialManager::Instance.get();
    if (!tutorial || !tutorial->isTutorialActive) return nullptr;
    // The grenade lesson's own button lies over the HUD's and shows only while that lesson runs;
    // a streak lesson lifts the streak button itself.
    const engine::SceneObject* grenade = tutorial->grenadeButton.get();
    if (grenade && grenade->activeInHierarchy()) return grenade;
    return tutorial->currentHighlightedObj.get();
}

int quota(const ZombieWaveManager& director) {
    const int wave = director.currentWave;
    // The wave is a zero-based index; outside the configured waves the quota is 0.
    if (wave < 0 || wave >= static_cast<int>(director.waveConfig.size())) return 0;
    const WaveConfig& config = director.waveConfig[static_cast<size_t>(wave)];
    return config.maxAllowedNpcs + config.maxAllowedBosses;
}

// Only notes the tap; the touches follow in frameStart(). Wait until busy() is false, since a new
// tap overwrites the position and phase of the running one.
void Taps::tap(const engine::SceneObject& widget) {
    const engine::UiRect* rect = widget.find<engine::UiRect>();
    if (!rect) return;
    at = rect->worldCentre();
    phase = 1;
}

void Taps::frameStart() {
    // A finger on the button's centre at one frame start, lifted at the next (the click), then a
    // frame's rest.
    if (phase == 1) engine::Input::source().touch(finger, at, engine::TouchPhase::Began);
    if (phase == 2) engine::Input::source().touch(finger, at, engine::TouchPhase::Ended);
    // Advances after the checks above, so one call sends at most one touch: 1 sends the press, 2
    // the lift, 3 nothing, then 0 is idle.
    if (phase > 0) phase = phase >= 3 ? 0 : phase + 1;
}

Transcript::Transcript() : capture(true) {}

void Transcript::echo() {
    if (engine::Log::enabled()) {
        capture.clear();
        return;
    }
    for (const engine::LogLine& line : capture.lines()) {
        // A find from the end limited to position 0 is a test for the start of the line.
        if (!line.muted || line.text.rfind("user defined ", 0) == 0 || line.text.rfind("Adjusting Fade Amount ", 0) == 0)
            continue;
        engine::logAlways(line.level, line.text);
    }
    // Without this the next echo would write the same lines again.
    capture.clear();
}

}  // namespace zombie_pilot
