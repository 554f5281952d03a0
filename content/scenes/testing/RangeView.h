#pragma once
// The firing range for tests: the scene loaded with the player's own input switched off (the test
// writes it), the view turned to a yaw where no enemy draws automatic fire, ready 2.5 s after the
// load; weapons drawn by name.
#include <cstddef>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"
#include "player/InputControlFPS.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"

namespace range_test {

struct RangeView {
    engine::test::World world;
    engine::LogCapture log;
    FPSPlayer* player = nullptr;
    PlayerWeapons* weapons = nullptr;
    InputControlFPS* input = nullptr;

    // `firstPersonPreferred`: the player prefers the first-person view, so that he aims only when
    // told to and the trigger does not switch the view.
    explicit RangeView(float yaw, bool firstPersonPreferred = false) {
        EXPECT_TRUE(engine::Scenes::load("WeaponRangeTest"));
        world.runFrames(2);
        player = FPSPlayer::instance.get();
        if (!player) return;
        if (AutoAssistController* assist = AutoAssistController::instance.get(); assist && firstPersonPreferred)
            assist->IsFpsMode = true;
        weapons = player->PlayerWeaponsComponent.get();
        input = player->object().find<InputControlFPS>();
        if (input) input->setEnabled(false);
        if (SmoothMouseLook* look = player->MouseLookComponent.get()) look->rotationX = yaw;
        world.runUntil(2.5);
    }
    // The weapon of that name drawn and ready; null when the range has none.
    WeaponBehavior* draw(const char* name) {
        for (std::size_t i = 0; weapons && i < weapons->weaponOrder.size(); ++i)
            if (weapons->weaponOrder[i]->name() == name) {
                weapons->startRoutine(weapons->SelectWeapon(static_cast<int>(i), false, false, false));
                world.runUntil(engine::unscaledTime() + 1.2);
                return weapons->CurrentWeaponBehaviorComponent.get();
            }
        return nullptr;
    }
};

}  // namespace range_test
