/*
 * Fills a match lobby with random names over time, then moves on to the match scene. onStart
 * copies the name list and starts one routine per team; both draw from the same availableNames, so
 * an entry drawn by one team is gone for the other. Each routine sets its done flag after its last
 * slot, and onFrame waits for both flags before it schedules LoadLevel. From there delayed calls
 * by method name carry the flow through the loading screen to the scene load and the start event.
 */
#include "modes/botmatch/MultiplayerMatchMaking.h"

#include <algorithm>

#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "frontend/selection/MapUI.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(MultiplayerMatchMaking, ShowNetworkInterstitial, MatachMakingTeamA, MatachMakingTeamB, LoadLevel,
               DelayedLoadLevel, DelayedShowAd, PushMatchEvent)
ENGINE_FIELDS(MultiplayerMatchMaking, mapName, mapImgObjs, loadingScreen, teamAImages, teamANames, teamBImages,
              teamBNames, startedMatch, teamADone, teamBDone)

void MultiplayerMatchMaking::onEnable() { callLater("ShowNetworkInterstitial", 2.0f); }

void MultiplayerMatchMaking::onStart() {
    availableNames.insert(availableNames.end(), randNames.begin(), randNames.end());
    // Cleared before the team routines start, so names of an earlier match go and none recorded
    // for this one is lost.
    if (MultiplayerPlayersLobby* lobby = playerLobby.get()) lobby->ClearLobby();
    else engine::logError("MultiplayerMatchMaking: playerLobby is not set; the names are not recorded");
    startRoutine(MatachMakingTeamA());
    startRoutine(MatachMakingTeamB());
    const LevelDataFile* level = menuStats && menuStats->selectedLevel ? menuStats->selectedLevel.get() : nullptr;
    // Without a selected level the pictures are all switched off.
    for (const engine::Ref<MapUI>& picture : mapImgObjs)
        if (picture) picture->object().setActive(level && picture->envoironmentName == level->environment);
}

void MultiplayerMatchMaking::onFrame() {
    // startedMatch lets this pass only once; without it every later frame would schedule another
    // LoadLevel.
    if (!teamADone || !teamBDone || startedMatch) return;
    startedMatch = true;
    engine::logInfo("Done EveryThing");
    callLater("LoadLevel", 2.0f);
}

void MultiplayerMatchMaking::ShowNetworkInterstitial() {
    if (AdsHandler* facade = AdsHandler::instance.get()) facade->ShowInterstitialAd();
}

bool MultiplayerMatchMaking::DrawName(std::string& name) {
    if (availableNames.empty()) {
        engine::logError("MultiplayerMatchMaking: no names left to draw (randNames needs ten); the lobby stops filling");
        return false;
    }
    const auto index = static_cast<size_t>(engine::Random::range(0, static_cast<int>(availableNames.size())));
    name = availableNames[index];
    // Removes one entry only, so a name listed twice in randNames can still be drawn twice.
    availableNames.erase(std::find(availableNames.begin(), availableNames.end(), name));
    return true;
}

std::string MultiplayerMatchMaking::RandomSkinRender() const {
    if (AllSkinsRenders.empty()) return {};
    return AllSkinsRenders[static_cast<size_t>(engine::Random::range(0, static_cast<int>(AllSkinsRenders.size())))];
}

// The last equipped skin in list order gives the player's picture; none without one.
std::string MultiplayerMatchMaking::EquippedSkinRender() const {
    std::string picture;
    for (const engine::AssetRef<SkinsAssetFile>& skin : PlayerSkins)
        if (skin && skin->IsEquipped()) picture = skin->RenderSprite;
    return picture;
}

void MultiplayerMatchMaking::FillSlot(const std::vector<engine::Ref<engine::SceneObject>>& images, int slot,
                                      const std::string& picture) {
    if (slot >= static_cast<int>(images.size()) || !images[static_cast<size_t>(slot)]) return;
    engine::SceneObject& frame = *images[static_cast<size_t>(slot)];
    frame.setActive(true);
    // The frame itself is shown even when it has no child to carry the picture.
    if (frame.transform().childCount() == 0) return;
    if (engine::Image* image = frame.transform().child(0).object().find<engine::Image>()) image->sprite = picture;
}

namespace {
void showSlotName(const std::vector<engine::Ref<engine::Text>>& texts, int slot, const std::string& shown) {
    if (slot < static_cast<int>(texts.size()))
        if (engine::Text* text = texts[static_cast<size_t>(slot)].get()) text->text = shown;
}
}  // namespace

engine::Routine MultiplayerMatchMaking::MatachMakingTeamA() {
    co_await engine::nextFrame();
    for (int slot = 0; slot < slotsPerTeam; ++slot) {
        // Five waits of 2 to 5 s make this team take about 10 to 25 s, against 3.75 to 10 s for
        // the other, so the start of the match normally waits for this one.
        co_await engine::waitSeconds(engine::Random::range(2.0f, 5.0f));
        std::string name;
        // Leaves teamADone false, so onFrame does not start the match with a half-filled lobby.
        if (!DrawName(name)) co_return;
        if (MultiplayerPlayersLobby* lobby = playerLobby.get()) lobby->AddTeamAPlayer(name);
        // The player's own slot: its name is recorded but the slot reads "you".
        showSlotName(teamANames, slot, slot == 0 ? std::string("you") : name);
        FillSlot(teamAImages, slot, slot == 0 ? EquippedSkinRender() : RandomSkinRender());
    }
    teamADone = true;
}

engine::Routine MultiplayerMatchMaking::MatachMakingTeamB() {
    co_await engine::nextFrame();
    for (int slot = 0; slot < slotsPerTeam; ++slot) {
        co_await engine::waitSeconds(engine::Random::range(0.75f, 2.0f));
        std::string name;
        if (!DrawName(name)) co_return;
        showSlotName(teamBNames, slot, name);
        if (MultiplayerPlayersLobby* lobby = playerLobby.get()) lobby->AddTeamBPlayer(name);
        FillSlot(teamBImages, slot, RandomSkinRender());
    }
    teamBDone = true;
}

void MultiplayerMatchMaking::LoadLevel() {
    if (engine::SceneObject* screen = loadingScreen.get()) screen->setActive(true);
    callLater("DelayedLoadLevel", 4.0f);
    // Both delays count from here, so this call comes 3 s before the scene load although it is
    // scheduled after it.
    callLater("DelayedShowAd", 1.0f);
}

void MultiplayerMatchMaking::DelayedLoadLevel() {
    const LevelDataFile* level = MenueSelectionStats::SelectedLevelOrReport(menuStats.get());
    if (!level) return;
    // The environment's value name doubles as the scene name: MiddleEast loads the scene called
    // "MiddleEast", so renaming a value means renaming its scene too.
    engine::Scenes::load(engine::enumName(level->environment));
    PushMatchEvent();
}

void MultiplayerMatchMaking::PushMatchEvent() {
    const std::string event = GameUtils::ModeSelectedName + "_Started";
    // Without the ads service the event is still written to the log below.
    if (AdsHandler* facade = AdsHandler::instance.get()) facade->LogEvent(event);
    engine::logInfo(event);
}
