#pragma once
// Gold lying in a first-person level: the player walking into its trigger collects a random
// reward, which flies as coins into the wallet and shows on a pick-up toast.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/data/assets.h"
#include "frontend/profile/PlayerWallet.h"

class GoldPickup : public engine::Behaviour {
    ENGINE_COMPONENT(GoldPickup, engine::Behaviour)

public:
    // Collected by `picker` when it is the player: the sound, the coins, the toast; the pick-up
    // switches itself off.
    void PickUp(engine::SceneObject& picker);

    int minGoldAmount = 0, maxGoldAmount = 0;  // the reward's range; the upper bound is excluded
    std::string icon;                           // the toast's sprite
    engine::AudioClip pickSound;                // optional
    engine::AssetRef<PlayerWallet> playerWallet;

protected:
    void onStart() override;
    void onTriggerEnter(engine::Collider& other) override;
};
