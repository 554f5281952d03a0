#pragma once
// The mark on every battle-royale bot: when it starts it takes a generated player name as its
// object's name (its identity in the kill book and the kill feed) and listens to its death, which
// it books to its killer (the player as "you", another bot by its name, the zone as "Zone") and
// shows in the kill feed; a kill by the player is voiced 0.7 s later through the announcer.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

class AIDamageComponent;

class BRPoolIdentifier : public engine::Behaviour {
    ENGINE_COMPONENT(BRPoolIdentifier, engine::Behaviour)

public:
    static constexpr float killVoiceDelay = 0.7f;  // s (scaled)

    // Listener of the bot's `onDie`.
    void OnNpcDeath();
    // A random `KillClips` line through the announcer; nothing without clips or announcer.
    void PlayAudioClip();

    engine::Ref<AIDamageComponent> damageComponent;  // its own, taken when it starts
    std::vector<engine::AudioClip> KillClips;

protected:
    void onStart() override;
};
