/*
 * Picks a random map by running one routine from tap to choice. Enabling rebuilds the lists of
 * unlocked and unplayed tiles and resets the picture; a tap starts SpinRoutine, which flips
 * through the unlocked tiles, settles on one and calls its MapSelected, so the choice takes the
 * same path as a tap on that tile. The lists are read from each tile's mapFile, which must be set
 * before they are built. The routine gives up control at each wait, so the lists can change while
 * it runs.
 */
#include "frontend/selection/RandomMapSelector.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/selection/MultiplayerMapComponent.h"
#include "frontend/shop/CharacterSelectionController.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(RandomMapSelector, IniaiteRandomMapSelections, GenerateListOfUnplayedMaps, ReFreshMapsList)
ENGINE_FIELDS(RandomMapSelector, charSelController, multiplayerMapsComponents, UnlockedMaps, unplayedMaps, defaultSprite, placeholder,
              bgImage, thisButtonComponent, mapNameTxt, randomSelectorDelay, unplayedMapsAppearChance, speed,
              audioSource, isRunning)

namespace {
constexpr float randomMapTweenSeconds = 0.25f;
constexpr float randomMapPictureSeconds = 0.1f;
// Longer than the 0.25 s tweens, so the final move and growth finish before the map is chosen.
constexpr float randomMapSettleSeconds = 1.5f;
}  // namespace

void RandomMapSelector::onEnable() {
    if (engine::Image* background = bgImage.get(); background && !bgSprites.empty())
        background->sprite = bgSprites[static_cast<size_t>(engine::Random::range(0, static_cast<int>(bgSprites.size())))];
    // Needed because the call below only appends to this list; without it each enabling would add
    // the same maps again.
    unplayedMaps.clear();
    GenerateListOfUnplayedMaps();
    // A spin that was cut short never reaches the line that clears this flag, and the tile would
    // then ignore every tap.
    isRunning = false;
    spin_ = {};
    if (engine::Text* title = mapNameTxt.get()) title->text = "Random";
    if (engine::Image* picture = placeholder.get()) picture->sprite = defaultSprite;
    if (engine::Button* button = thisButtonComponent.get()) {
        // Clears every listener on the button, including ones added elsewhere, so the spin is its
        // only action.
        button->onClick.removeAll();
        button->onClick.add(*this, &RandomMapSelector::IniaiteRandomMapSelections);
    }
}

void RandomMapSelector::GenerateListOfUnplayedMaps() {
    UnlockedMaps.clear();
    // Unset tiles and tiles without a map for this mode are left out, which lets the second loop
    // use mapFile unchecked.
    for (const engine::Ref<MultiplayerMapComponent>& tile : multiplayerMapsComponents)
        if (tile && tile->mapFile && tile->mapFile->IsUnlocked()) UnlockedMaps.push_back(tile);
    // Appended, not rebuilt: a rebuild after an unlock lists the unplayed maps again.
    for (const engine::Ref<MultiplayerMapComponent>& tile : UnlockedMaps)
        if (!tile->mapFile->HasAlreadyPlayed()) unplayedMaps.push_back(tile);
}

void RandomMapSelector::IniaiteRandomMapSelections() {
    if (AdsHandler* facade = AdsHandler::instance.get()) facade->ShowInterstitialAd();
    if (isRunning) return;
    if (UnlockedMaps.empty()) {
        engine::logError("RandomMapSelector on " + object().path() + ": no unlocked map to spin through");
        return;
    }
    spin_ = startRoutine(SpinRoutine());
}

void RandomMapSelector::Show(const MultiplayerMapComponent& tile) {
    if (engine::Image* picture = placeholder.get()) picture->sprite = tile.mapSprite;
    if (engine::Text* title = mapNameTxt.get()) title->text = tile.mapFile ? tile.mapFile->levelTitle : std::string();
}

engine::Routine RandomMapSelector::SpinRoutine() {
    if (CharacterSelectionController* characters = charSelController.get()) characters->doOpenScreenOnEquip = true;
    // Set before the first wait, so a tap during the spin finds it and starts no second routine.
    isRunning = true;
    if (engine::Image* picture = placeholder.get()) engine::scaleTo(picture->transform(), 1.0f, randomMapTweenSeconds);
    co_await engine::nextFrame();

    size_t index = 0;
    const float spinTime = engine::Random::range(randomSelectorDelay, randomSelectorDelay + 0.5f);
    float elapsed = 0.0f;
    if (engine::AudioSource* source = audioSource.get()) {
        source->clip = findingSfx;
        source->loop = true;
        source->play();
    }
    // Counts steps of speed, not measured time. With speed and the picture wait both 0.1, a
    // spinTime of 2.0 gives about 21 pictures in 2.1 s; a speed of 0.2 would halve that, and 0
    // would never end. The list is tested again because it may be emptied during a wait.
    while (spinTime >= elapsed && !UnlockedMaps.empty()) {
        elapsed += speed;
        index = static_cast<size_t>(engine::Random::range(0, static_cast<int>(UnlockedMaps.size())));
        // Avoids showing the same picture twice in a row: with A, B and C unlocked and A shown,
        // drawing A gives B, the first with another picture. With a single map nothing else is
        // found and it stays.
        const std::string shown = placeholder ? placeholder->sprite : std::string();
        if (UnlockedMaps[index] && UnlockedMaps[index]->mapSprite == shown)
            for (size_t i = 0; i < UnlockedMaps.size(); ++i)
                if (UnlockedMaps[i] && UnlockedMaps[i]->mapSprite != shown) {
                    index = i;
                    break;
                }
        if (UnlockedMaps[index]) Show(*UnlockedMaps[index]);
        co_await engine::waitSeconds(randomMapPictureSeconds);
    }

    // The looping sound has to stop and lose its loop flag before the closing sound plays once.
    if (engine::AudioSource* source = audioSource.get()) {
        source->stop();
        source->loop = false;
        source->playOnce(makingMatchSfx);
    }
    if (engine::Image* picture = placeholder.get()) {
        if (engine::UiRect* rect = picture->object().find<engine::UiRect>()) engine::anchorTo(*rect, {0.0f, 0.0f}, randomMapTweenSeconds);
        engine::scaleTo(picture->transform(), 1.5f, randomMapTweenSeconds);
    }
    // Held in a local, so a list refresh during the settle wait cannot change which unplayed map
    // was drawn.
    engine::Ref<MultiplayerMapComponent> unplayed;
    // With no unplayed map, or a draw above the chance, the last picture of the spin stands. A map
    // listed twice is twice as likely to be drawn.
    if (engine::Random::value() <= unplayedMapsAppearChance && !unplayedMaps.empty()) {
        unplayed = unplayedMaps[static_cast<size_t>(engine::Random::range(0, static_cast<int>(unplayedMaps.size())))];
        if (unplayed) Show(*unplayed);
    }
    co_await engine::waitSeconds(randomMapSettleSeconds);

    if (unplayed) {
        engine::logError("Playing Unplayed Map");
        unplayed->MapSelected();
    } else if (index < UnlockedMaps.size() && UnlockedMaps[index]) {
        // The index is checked again above because the list may have become shorter during the
        // wait.
        UnlockedMaps[index]->MapSelected();
    }
    isRunning = false;
}
