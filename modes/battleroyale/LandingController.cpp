/*
 * Runs the ride up to the jump. Starting places the craft, limits the frame rate, switches the
 * look off and books two calls by name: the tags turn after 0.25 s, once the craft is on its start
 * point, and the release follows at 10 s. An earlier release sets the flag that makes the booked
 * one return at once. ShipPod moves its own object and shares no state with the controller.
 */
#include "modes/battleroyale/LandingController.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/screen.h"
#include "frontend/GameUtils.h"
#include "player/SmoothMouseLook.h"

ENGINE_METHODS(LandingController, ReleasePlayer, FaceAreaTags)
ENGINE_FIELDS(LandingController, PlainSpawnPositions, PlayerJetPot, AreaTags, MainPodCamera, PlayerFollowCamera,
              PlayerSpawnPoint, PlayerCharacter, MouseLookComponent, DivingButton, IsReleased)
ENGINE_FIELDS(ShipPod, MoveSpeed)

void LandingController::onStart() {
    engine::logError("spawn jet : " + std::to_string(GameUtils::PlayerFallIndex));
    std::vector<engine::Transform*> starts;
    // Empty entries are dropped first, so the random pick cannot land on one.
    for (const auto& point : PlainSpawnPositions)
        if (point) starts.push_back(point.get());
    if (!PlayerJetPot) {
        engine::logError(object().path() + ": LandingController has no PlayerJetPot; the ride has no craft");
    } else if (starts.empty()) {
        engine::logError(object().path() + ": LandingController has no PlainSpawnPositions; the craft stays where it is");
    } else {
        // Three usable points must give index 0, 1 or 2, so this relies on the range leaving out
        // its upper bound.
        const engine::Transform& start = *starts[engine::Random::range(0, static_cast<int>(starts.size()))];
        PlayerJetPot->transform().setPositionAndRotation(start.position(), start.rotation());
    }
    callLater("FaceAreaTags", 0.25f);
    engine::Screen::setFrameRateTarget(60);
    if (MouseLookComponent) MouseLookComponent->setEnabled(false);
    callLater("ReleasePlayer", 10.0f);
}

void LandingController::FaceAreaTags() {
    if (!PlayerJetPot) return;
    const engine::Vector3 craft = PlayerJetPot->transform().position();
    for (const auto& tag : AreaTags) {
        if (!tag) continue;
        const engine::Vector3 at = tag->position();
        // Aiming at the tag's own height keeps it level: a tag at height 20 looks at height 20
        // even with the craft at 300.
        tag->lookAt(engine::Vector3{craft.x, at.y, craft.z});
    }
}

void LandingController::ReleasePlayer() {
    if (IsReleased) return;
    // Set before the work, since the timer stays booked after a jump by button.
    IsReleased = true;
    if (MainPodCamera) MainPodCamera->setActive(false);
    if (!PlayerCharacter) {
        engine::logError(object().path() + ": LandingController has no PlayerCharacter; nobody jumps");
    } else {
        if (PlayerFollowCamera) {
            PlayerFollowCamera->transform().setParent(&PlayerCharacter->transform());
            PlayerFollowCamera->setActive(true);
        }
        // The pose is read at the release, and before the character is activated, so he wakes at
        // the jump point.
        if (PlayerSpawnPoint)
            PlayerCharacter->transform().setPositionAndRotation(PlayerSpawnPoint->position(), PlayerSpawnPoint->rotation());
        PlayerCharacter->setActive(true);
    }
    if (DivingButton) DivingButton->setActive(false);
}

void ShipPod::onFrame() {
    engine::Transform& t = transform();
    t.setPosition(t.position() + t.forward() * (MoveSpeed * engine::frameTime()));
}
