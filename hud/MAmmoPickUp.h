#pragma once
// An ammunition box: tops up the player's weapons when the player touches it, with a pick-up
// toast and a sound, and is spent (deactivated). As ground loot of the battle royale it marks its
// loot point used whatever touches it.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

class MAmmoPickUp : public engine::Behaviour {
    ENGINE_COMPONENT(MAmmoPickUp, engine::Behaviour)

public:
    // Gives ammunition when `picker` is the player; anything else gets nothing.
    void PickUp(engine::Ref<engine::SceneObject> picker);
    // Marks the battle-royale loot point this box was laid out on (when it carries one) as used.
    void MarkPointForBR();

    // Scene data
    std::string icon;             // sprite of the toast
    int MaxHeaveAmmoToAdd = 3;    // throwables get 1 .. this - 1
    int maxAmmoAmount = 30;       // other weapons get minAmmoAmount .. this - 1
    int minAmmoAmount = 20;
    int ammoToAdd = 10;
    engine::AudioClip pickupSound;

protected:
    void onTriggerEnter(engine::Collider& other) override;

private:
    void ShowToast(int amount);
};
