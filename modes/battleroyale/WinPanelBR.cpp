/*
 * Plays the end of a won battle-royale match as one long routine, started whenever the panel is
 * enabled. It runs the victory flash, a second title stage, the shared result panels and the
 * reward panel, then pays the coins and opens the final scene with the player's figures and
 * portrait. Each stage waits for a tween, a fixed time or the closing of panels before the next
 * begins. The kill count comes from the player's row in the match record, and the coins and
 * displayed figures are worked out from it.
 */
#include "modes/battleroyale/WinPanelBR.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/shop/Character3dGM.h"
#include "frontend/shop/SkinsAssetFile.h"
#include "hud/feedback/InGameStreaksReward.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "modes/battleroyale/BRManagerController.h"
#include "modes/battleroyale/SideKillMissionsAssetFile.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(WinPanelBR, ShowWinPanel, ShowAd, SetPlayerLobby)
ENGINE_FIELDS(WinPanelBR, RewardTxt, RewardPanel, MainRootBg, MainRootBgSeq2, InitialFlash, ShineCircle, WinMessage,
              InitialFlash2, WinMessageFlash, TopTxt, BottomTxt, FinalCanvas, BrRecordManagerController,
              AllPlayerControls, FinalWinScene, FinalWinCamera, CurrentRankImg, PlayerImg, CurrentRank, Kills, Damaged,
              Survived, Support, ButtonsPanel, GeneralStatsPanel, PlayerMatchGeneralStats, StreaksReward,
              RankShiftingPanel, UnlockPreviewItemsPanel, CharacterGM)

namespace {

const engine::Color winPanelGold{1.0f, 0.92156863f, 0.015686275f, 1.0f};

template <class T>
void winPanelShow(const engine::Ref<T>& part, bool shown) {
    // Switches the whole object that carries the component, and ignores an unassigned one.
    if (part) part->object().setActive(shown);
}

// Looks at the object's own flag, so an inactive parent does not make it count as closed.
bool winPanelOpen(const engine::SceneObject* o) { return o && o->activeSelf(); }

// Alpha from `from` to `to` over `seconds`, linear; empty without the group.
engine::Tween winPanelFade(engine::UiGroup* group, float from, float to, float seconds) {
    if (!group) return {};
    // The start value is applied at once, so the part is not drawn at its old alpha before the
    // tween's first step.
    group->setAlpha(from);
    return engine::fade(*group, to, seconds).setEase(engine::Ease::Linear);
}

engine::Tween winPanelFade(engine::Image* image, float from, float to, float seconds) {
    if (!image) return {};
    image->setAlpha(from);
    return engine::fade(*image, to, seconds).setEase(engine::Ease::Linear);
}

engine::Tween winPanelScale(engine::Transform* t, engine::Vector3 from, engine::Vector3 to, float seconds) {
    if (!t) return {};
    t->setLocalScale(from);
    return engine::scaleTo(*t, to, seconds).setEase(engine::Ease::Linear);
}

engine::Vector3 winPanelUniform(float s) { return {s, s, s}; }

template <class T>
engine::Transform* winPanelTransform(const engine::Ref<T>& part) {
    return part ? &part->transform() : nullptr;
}

// A title line comes `offset` units off its place and slides back while fading in.
void winPanelSlideIn(engine::UiGroup* group, float offset, float seconds) {
    if (!group) return;
    group->object().setActive(true);
    winPanelFade(group, 0.0f, 1.0f, seconds);
    if (auto* rect = group->object().find<engine::UiRect>()) {
        // The resting place must be read before the shift, as it is the tween's target. With an
        // offset of 20 the line starts at y + 20 and ends at y.
        const engine::Vector2 place = rect->pos;
        rect->pos = {place.x, place.y + offset};
        engine::anchorTo(*rect, place, seconds).setEase(engine::Ease::Linear);
    }
}

}  // namespace

void WinPanelBR::onEnable() {
    // The lobby record gets its kills before the routine can open the result panels.
    SetPlayerLobby();
    startRoutine(ShowWinPanel());
    if (AdsHandler* ads = AdsHandler::instance.get()) ads->LogEvent("BattleRoyaleMode_Completed");
    engine::Prefs::setInt("HasPlayedGameplay", 1);
}

int WinPanelBR::PlayerKills() const {
    const BRManagerController* book = BrRecordManagerController.get();
    const PlayerBlockFFA* you = book ? book->FindRecord(BRManagerController::playerRowName) : nullptr;
    // A missing record book or player row counts as no kills.
    return you ? you->totalKills : 0;
}

void WinPanelBR::SetPlayerLobby() {
    const BRManagerController* book = BrRecordManagerController.get();
    const PlayerBlockFFA* you = book ? book->FindRecord(BRManagerController::playerRowName) : nullptr;
    // Unlike PlayerKills, a missing row leaves the lobby's number as it was instead of writing 0.
    if (!you) return;
    if (MultiplayerPlayersLobby* record = Lobby.get()) record->PlayerKills = you->totalKills;
}

int WinPanelBR::MatchCoins() const {
    const SideKillMissionsAssetFile* mission = MissionFile.get();
    // Five kills in a mission with a reward of 200 give 5 * coinsPerKill + 200. Without a mission
    // only the kills pay.
    return PlayerKills() * coinsPerKill + (mission ? mission->levelEndReward : 0);
}

void WinPanelBR::ShowAd() {
    if (AdsHandler* ads = AdsHandler::instance.get()) ads->ShowInterstitialAd();
}

bool WinPanelBR::SharedPanelsOpen() const {
    // An unassigned panel counts as closed, so it cannot hold up the routine that waits on this.
    return (PlayerMatchGeneralStats && winPanelOpen(&PlayerMatchGeneralStats->object())) ||
           (StreaksReward && winPanelOpen(&StreaksReward->object())) || winPanelOpen(RankShiftingPanel.get()) ||
           winPanelOpen(UnlockPreviewItemsPanel.get());
}

engine::Routine WinPanelBR::ShowWinPanel() {
    // The victory: flash, shine, message.
    winPanelShow(InitialFlash, false);
    // The later parts are hidden first, so that each appears only at its own step even if the
    // scene left it active.
    winPanelShow(ShineCircle, false);
    winPanelShow(WinMessage, false);
    winPanelShow(WinMessageFlash, false);
    winPanelShow(MainRootBg, true);
    {
        engine::WaitUntil faded = engine::tweenDone(winPanelFade(MainRootBg.get(), 0.0f, 1.0f, 0.3f));
        co_await faded;
    }
    winPanelShow(InitialFlash, true);
    {
        engine::WaitUntil scaled =
            engine::tweenDone(winPanelScale(winPanelTransform(InitialFlash), winPanelUniform(4.0f), winPanelUniform(1.0f), 0.2f));
        co_await scaled;
    }
    if (engine::Image* flash = InitialFlash.get()) {
        // The tween callbacks hold this reference by value and test it on each call, because the
        // image may be destroyed while the tween is running.
        const engine::Ref<engine::Image> image = InitialFlash;
        engine::tweenVector3(
            flash, [image] { return image ? engine::Vector3{image->color.r, image->color.g, image->color.b} : engine::Vector3{}; },
            [image](engine::Vector3 rgb) {
                // Only the colour is written. Alpha is taken from the image as it stands, since
                // the fade started below changes it during the same 0.2 s.
                if (image) image->color = {rgb.x, rgb.y, rgb.z, image->color.a};
            },
            {winPanelGold.r, winPanelGold.g, winPanelGold.b}, 0.2f)
            .setEase(engine::Ease::Linear);
        winPanelFade(flash, 1.0f, 0.0f, 0.2f);
        // Colour, fade and growth run together and are not awaited, so the message scales in while
        // the flash dies away.
        winPanelScale(&flash->transform(), winPanelUniform(1.0f), winPanelUniform(1.5f), 0.2f);
    }
    winPanelShow(ShineCircle, true);
    winPanelShow(WinMessage, true);
    {
        engine::WaitUntil shown =
            engine::tweenDone(winPanelScale(winPanelTransform(WinMessage), winPanelUniform(0.8f), winPanelUniform(1.0f), 0.2f));
        co_await shown;
    }
    winPanelShow(WinMessageFlash, true);
    winPanelFade(WinMessageFlash.get(), 1.0f, 0.0f, 0.2f);
    winPanelScale(winPanelTransform(WinMessageFlash), winPanelUniform(1.0f), winPanelUniform(1.2f), 0.2f);
    ShowAd();
    // The second stage's parts are put away during the two-second hold, ready to be brought in one
    // by one.
    winPanelShow(TopTxt, false);
    winPanelShow(BottomTxt, false);
    winPanelShow(InitialFlash2, false);
    co_await engine::waitSeconds(2.0f);

    // The second stage: its background and the two title lines.
    winPanelFade(MainRootBg.get(), 1.0f, 0.0f, 0.2f);
    winPanelShow(MainRootBgSeq2, true);
    {
        engine::WaitUntil faded = engine::tweenDone(winPanelFade(MainRootBgSeq2.get(), 0.0f, 1.0f, 0.3f));
        co_await faded;
    }
    winPanelShow(InitialFlash2, true);
    winPanelScale(winPanelTransform(InitialFlash2), {0.0f, 1.0f, 1.0f}, {3.0f, 1.0f, 1.0f}, 0.35f);
    winPanelFade(InitialFlash2.get(), 1.0f, 0.0f, 0.35f);
    // Shorter than the 0.35 s sweep of the flash, so the title lines start moving while it is
    // still fading.
    co_await engine::waitSeconds(0.2f);
    winPanelSlideIn(TopTxt.get(), 20.0f, 0.5f);
    winPanelSlideIn(BottomTxt.get(), -20.0f, 0.5f);
    co_await engine::waitSeconds(3.0f);

    // The shared end-of-match panels decide themselves when they close.
    if (GeneralStatsPanel) GeneralStatsPanel->setActive(true);
    if (GeneralMultiplayerStats* stats = PlayerMatchGeneralStats.get()) stats->PlayerIsMVP();
    winPanelShow(StreaksReward, true);
    // Gives the panels just activated one frame to open others before the first check. The wait
    // ends at the first check that finds none of the four open, so panels that follow each other
    // must leave no gap.
    co_await engine::nextFrame();
    while (SharedPanelsOpen()) co_await engine::nextFrame();
    if (GeneralStatsPanel) GeneralStatsPanel->setActive(false);
    // The routine stays here until something else deactivates the reward panel; with none assigned
    // it goes straight on.
    if (RewardPanel) RewardPanel->setActive(true);
    while (winPanelOpen(RewardPanel.get())) co_await engine::nextFrame();

    // Worked out once, so the sum paid, logged and shown is the same.
    const int coins = MatchCoins();
    if (PlayerWallet* wallet = Playerwallet.get()) wallet->AddCoins(coins);
    else engine::logError(object().path() + ": no Playerwallet; the " + std::to_string(coins) + " coins are not paid");
    if (engine::Text* reward = RewardTxt.get()) reward->text = "+" + std::to_string(coins);
    ShowFinalScene(coins);
    // The buttons stay back until the final scene has been up for five seconds.
    co_await engine::waitSeconds(5.0f);
    if (ButtonsPanel) ButtonsPanel->setActive(true);
}

void WinPanelBR::ShowFinalScene(int) {
    winPanelFade(MainRootBgSeq2.get(), 1.0f, 0.0f, 0.2f);
    for (const auto& control : AllPlayerControls)
        if (control) control->setActive(false);
    if (FinalWinScene) FinalWinScene->setActive(true);
    if (engine::Transform* camera = FinalWinCamera.get()) {
        // The designed position is saved before the camera is moved away, as the glide ends there.
        const engine::Vector3 place = camera->localPosition();
        const engine::Transform* parent = camera->parent();
        engine::Vector3 forward = camera->forward();
        // forward() is a world direction while the local position is in the parent's space, so it
        // is converted first.
        if (parent) forward = parent->inverseTransformDirection(forward);
        // The start is measured from the parent's origin: a converted forward of (0, 0, 1) puts
        // the camera at (0, 0, -20), from where it eases to its place in half a second.
        camera->setLocalPosition(forward * -20.0f);
        engine::moveLocalTo(*camera, place, 0.5f).setEase(engine::Ease::OutExpo);
    }
    winPanelShow(FinalCanvas, true);
    winPanelFade(FinalCanvas.get(), 0.0f, 1.0f, 0.5f);

    if (const RanksProfiles* ranks = Rank_Profiles.get()) {
        const int rank = ranks->GetCurrentRank();
        if (engine::Image* badge = CurrentRankImg.get()) badge->sprite = ranks->GetRankProfileInfo(rank).rankSprite;
        // Ranks count from 0 inside and from 1 on screen, so rank 0 reads "1".
        if (engine::Text* label = CurrentRank.get()) label->text = std::to_string(rank + 1);
    }
    ShowFigures();
    ShowPortrait();
}

// The last skin whose body the victory scene shows gives the portrait.
void WinPanelBR::ShowPortrait() {
    const Character3dGM* skins = CharacterGM.get();
    engine::Image* portrait = PlayerImg.get();
    if (!skins || !portrait) return;
    // With no active skin that has an asset file, the portrait keeps the sprite it had.
    for (const CharactersSkins3D& skin : skins->AllCharacterSkins)
        if (skin.SkinObject && skin.SkinObject->activeSelf() && skin.AsssetFile) portrait->sprite = skin.AsssetFile->RenderSprite;
}

void WinPanelBR::ShowFigures() {
    const BRManagerController* book = BrRecordManagerController.get();
    const PlayerBlockFFA* you = book ? book->FindRecord(BRManagerController::playerRowName) : nullptr;
    if (!you) return;
    const int k = you->totalKills;
    // The upper bounds are exclusive, giving 20 to 29 and 3 to 7. Only the kills are recorded; the
    // other figures are derived from them, two with a random part that is drawn again at each
    // showing.
    const int a = engine::Random::range(20, 30), b = engine::Random::range(3, 8);
    if (engine::Text* t = Kills.get()) t->text = std::to_string(k);
    // Five kills with factors 24 and 5 show 600; no kills show 0.
    if (engine::Text* t = Damaged.get()) t->text = std::to_string(k * a * b);
    // Integer division drops the half: five kills give 3 + 2 = 5.
    if (engine::Text* t = Support.get()) t->text = std::to_string(3 + k / 2);
    if (engine::Text* t = Survived.get()) t->text = std::to_string(engine::Random::range(1, 9) + k / 2);
}
