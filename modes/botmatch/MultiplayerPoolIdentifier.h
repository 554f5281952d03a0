#pragma once
// The mark every bot of a match carries: the name it plays under (shown on its HUD marker a second
// after it is given), the pool that launched it, which it tells of its death, and the announcer
// lines for a bot the player killed.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

class AIDamageComponent;
class HealthBar;
class MultiplayerPool;
namespace engine {
class WorldMarker;
}

class MultiplayerPoolIdentifier : public engine::Behaviour {
    ENGINE_COMPONENT(MultiplayerPoolIdentifier, engine::Behaviour)

public:
    // Stores the name; the HUD marker shows it 1 s (scaled) later.
    void SetPlayerName(const std::string& name);
    // The marker's name label (a PlayerNameTxt on its indicator) shows the name.
    void UpdatePlayerHUD();
    // Listener of the bot's death: the health bar goes, the pool hears of it, the killer looks
    // for a new target, and a kill by the player is announced 0.35 s later.
    void OnNpcDeath();
    // A random line of `voiceDeaths`, when the scene has an announcer to say it.
    void PlayVoicer();
    // Listed in the director's end list; does nothing.
    void DestroySelf() {}

    engine::Ref<MultiplayerPool> referencePool;  // the pool that launched the bot
    bool isCompanion = false;                    // fights on the player's side (kill-feed colour)
    std::string playerName;
    engine::Ref<AIDamageComponent> damageComponent;  // its own, taken when it starts
    engine::Ref<HealthBar> healthBarComponent;
    engine::Ref<engine::WorldMarker> hudMarker;  // found at the first name update
    std::vector<engine::AudioClip> voiceDeaths;

protected:
    void onStart() override;
};
