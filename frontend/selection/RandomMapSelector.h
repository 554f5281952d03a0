#pragma once
// The "Random" tile of the bot-match map screen: a tap spins through the pictures of the
// unlocked maps for 2 to 2.5 s (one every 0.1 s), then settles, four times in five on a map not
// played yet when there is one, and chooses that map as its tile would. One spin at a time.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"
#include "frontend/selection/MenueSelectionStats.h"

class CharacterSelectionController;
class MultiplayerMapComponent;
namespace engine {
class AudioSource;
class Button;
class Image;
class Text;
}  // namespace engine

class RandomMapSelector : public engine::Behaviour {
    ENGINE_COMPONENT(RandomMapSelector, engine::Behaviour)

public:
    engine::Ref<CharacterSelectionController> charSelController;
    engine::AssetRef<MenueSelectionStats> menuStats;
    std::vector<engine::Ref<MultiplayerMapComponent>> multiplayerMapsComponents;
    std::vector<engine::Ref<MultiplayerMapComponent>> UnlockedMaps;
    std::vector<engine::Ref<MultiplayerMapComponent>> unplayedMaps;
    std::string defaultSprite;
    std::vector<std::string> bgSprites;   // backgrounds, one drawn when enabled
    engine::Ref<engine::Image> placeholder;
    engine::Ref<engine::Image> bgImage;
    engine::Ref<engine::Button> thisButtonComponent;
    engine::Ref<engine::Text> mapNameTxt;
    float randomSelectorDelay = 2.0f;
    float unplayedMapsAppearChance = 0.8f;
    float speed = 0.1f;
    engine::Ref<engine::AudioSource> audioSource;
    engine::AudioClip findingSfx;
    engine::AudioClip makingMatchSfx;
    bool isRunning = false;

    void IniaiteRandomMapSelections();
    // The unlocked map tiles, afresh; the unplayed ones among them are appended to `unplayedMaps`.
    void GenerateListOfUnplayedMaps();
    void ReFreshMapsList() { GenerateListOfUnplayedMaps(); }

protected:
    void onEnable() override;

private:
    engine::Routine SpinRoutine();
    void Show(const MultiplayerMapComponent& tile);

    engine::RoutineHandle spin_;
};
