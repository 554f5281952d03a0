/*
 * Runs the zombie match as a chain of routines. ActivateBehavior announces the current wave and
 * sends out batches, the spawn routines pass enemies to launch points, and OnNpcDeath counts kills
 * until the wave's quota is met. Then OnWaveCompleted and ShowCombatPerformance celebrate, pay and
 * reset the per-wave counters, and either end the match or start ActivateBehavior for the next
 * wave. The routines share `currentWave`, the counters, `waveActivated` and `waveRun`, which may
 * change during a wait, so they read them again afterwards. Death, revive, pause and leaving are
 * separate entries that mainly change the time scale and panels.
 */
#include "modes/zombie/ZombieWaveManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/DifficultyScaler.h"
#include "enemies/MWaypointGroup.h"
#include "enemies/NPCRegistry.h"
#include "enemies/Timed.h"
#include "frontend/GameUtils.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "hud/feedback/KillTextResponder.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "modes/zombie/ZombieSpawnLauncherBehavior.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/ZirObjectPool.h"
#include "services/ads/AdsHandler.h"
#include "services/util/CoinsManager.h"
#include "services/util/GeneralScript.h"
#include "services/util/Invoker.h"
#include "services/util/PoolItem.h"

// The method names passed as strings to `callLater` below also stand in this list; rename a method
// in both places.
ENGINE_METHODS(ZombieWaveManager, ActivateSpawnBehavior, ActivateBehavior, SpawnNPCs, SpawnBossNpc, OnWaveCompleted,
               ShowAdd, SetFinalIntroCompleted, DisableWaveClearedMessage, DisableBossIncommingMsg,
               DisableWaveIncommingMessage, OpenBossInfoPanel, OpenInfoPanelBoss, OpenInfoPanel, ShowCombatPerformance,
               PopulateStatsRankStats, UpdateCurrentRankUI, ShowRevivePanel, OnPlayerDeath, RelocatePlayer,
               OnPlayerRevive, ShowPausePanel, Restart, GoToMainMenu, DelayedRestart, DelayedMainMenue, BackTimeScale,
               GameEnd, AddSomeAmmoToPlayer)
ENGINE_FIELDS(ZombieWaveManager, currentWave, possibleTarget, spawnRadiusPoints, zombieIntroCutScene,
              playrePositionUpdater, killTxt, currentWaveInfoTxt, waveCounterTxt, IncomingWaveTxt, waveClearedTxt,
              playerCash, waveIncomingMessage, waveIncomingTxtRoot, waveIncomingFlarePng, waveClearredMessage,
              waveClearedTxtRoot, waveClearedFlarePng, bossMsgRoot, flareBossMsgRoot, AllBossesinfoPanel,
              bossIntroPanel, waveIntroPanel, bgSoound, tensionSFX, currentSFXCounter, skipIntro, IsTDM, waveKills,
              launchedWavedNPCs, launchedBoses, waveActivated, headShotKills, revivePanel, loadingScreen, SettingPanel,
              victoryPanel, revivePriceGold, reviveTxtAmount, reviveButtonGold, positinUpdater,
              playerWeaponsController, progressReport, flarePng, totalRewardTxt, RanksDisplayController, FillBarXp,
              CurrentTotalXp, NextRankXpPng, NextRankNo, totalSurvivalKills, totalSurvialHeadShotKills, defaultGold,
              isWaveSurvived, totalKillsReward, totalHeadShotReward, timeReward, accuracyReward, totalWaveReward,
              elapsedTimePer, currentWaveNPC)

namespace {

// Labels are optional: a missing one is skipped, which lets the routines run without checking each
// link.
void setText(engine::Text* text, std::string value) {
    if (text) text->text = std::move(value);
}

// Scale from `from` to `to` over `seconds`, linear or out-bounce.
engine::Tween scaleBetween(engine::SceneObject* o, engine::Vector3 from, engine::Vector3 to, float seconds, bool bounce) {
    // Callers test the returned tween before chaining on it, so an empty one means there is no end
    // to wait for.
    if (!o) return {};
    o->transform().setLocalScale(from);
    engine::Tween t = engine::scaleTo(o->transform(), to, seconds);
    t.setEase(bounce ? engine::Ease::OutBounce : engine::Ease::Linear);
    return t;
}

// The alpha of `group` from 1 to 0 in `seconds`, linear.
engine::Tween flash(engine::UiGroup* group, float seconds) {
    if (!group) return {};
    // Set to full first, because an earlier flash leaves the group at 0 and a second one would not
    // be seen.
    group->setAlpha(1.0f);
    engine::Tween t = engine::fade(*group, 0.0f, seconds);
    t.setEase(engine::Ease::Linear);
    return t;
}

// Two decimals with a point, whatever the locale.
std::string twoDecimals(float value) {
    char buffer[32];
    // `to_chars` writes no terminator, so the string's length comes from `end.ptr`. 12.346 becomes
    // "12.35"; the buffer has room for 29 digits before the point.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, end.ptr);
}

}  // namespace

// ---------------------------------------------------------------- scene start

void ZombieWaveManager::onWake() {
    // Avoids regrowing the list during play as long as no more than 128 launched zombies are alive
    // at once.
    launched.reserve(128);
    UpdatePlayerCash();
}

void ZombieWaveManager::onEnable() {
    if (AdsHandler* ads = AdsHandler::instance.get()) {
        ads->HideAdBannerAd();
        ads->HideRectBannerAd();
    }
}

void ZombieWaveManager::onStart() {
    // Done before a routine can start, so the weights are set up when the first zombie is picked.
    for (WaveConfig& wave : waveConfig) wave.SetUpWeight();
    // The balance before any wave has paid; the end panel subtracts it to get the coins gained in
    // the scene.
    defaultGold = playerWallet ? playerWallet->GetCoins() : 0;
    if (waveConfig.empty()) {
        engine::logError(object().path() + ": no waves (the match starts none)");
        return;
    }
    if (!waveConfig.back().isFinalWave)
        engine::logError(object().path() + ": the last wave is not marked final (it ends the match all the same)");
    // The waves start directly when the intro is switched off, was shown in an earlier match, or
    // does not exist.
    if (skipIntro || engine::Prefs::getInt("ZombieSurvivalBossIntro", 0) == 1 || !zombieIntroCutScene) {
        // Without an intro object nothing would ever start the waves: they start now, the key unwritten.
        startRoutine(ActivateBehavior());
        return;
    }
    // Written before the intro plays, so an intro that is broken off does not come back. No wave
    // starts on this path: ActivateSpawnBehavior is the entry for that.
    engine::Prefs::setInt("ZombieSurvivalBossIntro", 1);
    zombieIntroCutScene->setActive(true);
}

void ZombieWaveManager::onFrame() {
    // Counts only between the start of the fight and the kill that meets the quota, so countdowns
    // and reports are not part of the wave's time.
    if (waveActivated) elapsedTimePer += engine::frameTime();
}

void ZombieWaveManager::ActivateSpawnBehavior() { startRoutine(ActivateBehavior()); }

// Null when the index is outside the list. Routines fetch the pointer again after a wait, because
// `currentWave` may have moved on.
WaveConfig* ZombieWaveManager::CurrentConfig() {
    if (currentWave < 0 || currentWave >= static_cast<int>(waveConfig.size())) return nullptr;
    return &waveConfig[static_cast<size_t>(currentWave)];
}

// An index outside the list counts as final, and so does the last wave even if unmarked: the match
// then ends instead of moving on to a wave that is not there.
bool ZombieWaveManager::IsFinal(int wave) const {
    if (wave < 0 || wave >= static_cast<int>(waveConfig.size())) return true;
    return waveConfig[static_cast<size_t>(wave)].isFinalWave || wave == static_cast<int>(waveConfig.size()) - 1;
}

// Bosses count like other zombies: 20 and 2 allowed make a quota of 22, which the kills must reach
// to end the wave.
int ZombieWaveManager::Quota() const {
    if (currentWave < 0 || currentWave >= static_cast<int>(waveConfig.size())) return 0;
    const WaveConfig& wave = waveConfig[static_cast<size_t>(currentWave)];
    return wave.maxAllowedNpcs + wave.maxAllowedBosses;
}

// The caller passes its own marker, so different errors do not silence each other. The marker
// holds the last wave reported, and a new wave may report again.
void ZombieWaveManager::ReportOncePerWave(int& reportedWave, const std::string& line) const {
    if (reportedWave == currentWave) return;
    reportedWave = currentWave;
    engine::logError(line);
}

// ---------------------------------------------------------------- the wave routine

engine::Routine ZombieWaveManager::ActivateBehavior() {
    WaveConfig* wave = CurrentConfig();
    if (!wave) co_return;
    UpdateCurrentRankUI();
    engine::logInfo("Launching Zombies Wave");
    if (engine::Prefs::getInt("BossInfoPanel", 0) == 0 && AllBossesinfoPanel) {
        co_await engine::waitSeconds(3.0f);
        // Opening the panel also writes the key tested above, so later waves skip it.
        OpenBossInfoPanel(true);
    }
    co_await engine::waitSeconds(activationDelay);
    if (playrePositionUpdater) playrePositionUpdater->setActive(true);
    // Fetched again, since several seconds have passed since the first look.
    wave = CurrentConfig();
    if (!wave) co_return;
    if (engine::SceneObject* intro = wave->finalWaveIntro.get()) {
        intro->setActive(true);
        if (GeneralScript* script = intro->find<GeneralScript>()) {
            // Removed before it is added, so that an intro used more than once does not hold the
            // handler twice.
            script->onDisableEvents.remove(*this, &ZombieWaveManager::SetFinalIntroCompleted);
            script->onDisableEvents.add(*this, &ZombieWaveManager::SetFinalIntroCompleted);
        }
        engine::logInfo("Playing Final Intro");
        while (!finalIntroCompleted) co_await engine::nextFrame();
    }

    // `currentWave` starts at 0 while players count from 1, hence the + 1 here and in the messages
    // and event names further down.
    setText(currentWaveInfoTxt.get(), "current Wave <color=green>  " + std::to_string(currentWave + 1) +
                                          "  </color><color=orange>/ " + std::to_string(waveConfig.size()) + "</color>");
    UpdateNPCText();
    co_await engine::waitSeconds(spawnDelay);

    SHowWaveIncomingMessage();
    int count = waveLaunchTimer;
    setText(waveCounterTxt.get(), std::to_string(count));
    // With a timer of 3 the label shows 3, 2, 1 and GO!, one second apart. With 0 the loop is
    // skipped: the label shows 0, and there is no GO! and no sound.
    while (count > 0) {
        co_await engine::waitSeconds(1.0f);
        --count;
        if (count > 0) {
            setText(waveCounterTxt.get(), std::to_string(count));
            Play(counterSfX, 1.0f);
        } else {
            setText(waveCounterTxt.get(), "GO!");
            PlayRandom(readyGoSFX, 0.75f);
            Play(counterEndSFX, 1.0f);
        }
        if (waveCounterTxt) engine::punchScale(waveCounterTxt->transform(), {0.5f, 0.5f, 0.5f}, 0.2f, 10, 1.0f);
    }
    // The text is the name of the logged event, spelling included, for example
    // "ZombieWaveNo.1_Stareted"; changing it starts a different event.
    const std::string started = std::string(IsTDM ? "ZombieTDM_WaveNo." : "ZombieWaveNo.") + std::to_string(currentWave + 1) + "_Stareted";
    if (AdsHandler* ads = AdsHandler::instance.get()) ads->LogEvent(started);
    engine::logInfo(started);
    co_await engine::waitSeconds(spawnDelay * 0.5f);

    DisableWaveIncommingMessage();
    // From here on the wave's time runs and OnNpcDeath may complete the wave.
    waveActivated = true;
    // A number for this run of the loop. `waveActivated` alone would not do: a loop still waiting
    // when the next wave begins would find it true again and launch alongside the new one.
    const int run = ++waveRun;
    wave = CurrentConfig();
    // A time of 0 means that the bosses come with the wave instead of after a share of the kills.
    // The flag goes up first so that OnNpcDeath does not start a second boss routine.
    if (wave && wave->bossIncomingTime == 0.0f) {
        bossActivationInProcess = true;
        startRoutine(SpawnBossNpc());
    }
    // The loop belongs to its wave: it stops when that wave's quota is met or the wave has ended.
    while (run == waveRun && waveActivated && waveKills < Quota()) {
        wave = CurrentConfig();
        if (!wave) co_return;
        // Drawn before the batch but waited after it, so the pause comes on top of the time the
        // batch takes.
        const float pause = engine::Random::range(static_cast<float>(wave->minRespawnTime), wave->maxRespawnTime);
        if (launchedWavedNPCs <= wave->maxAllowedNpcs) {
            engine::RoutineHandle batch = startRoutine(SpawnNPCs());
            // Waiting for the batch keeps two from running at once; each works out its size from
            // the number already launched.
            co_await batch;
        } else if (DifficultyScaler* difficulty = DifficultyScaler::Instance.get()) {
            difficulty->canScaleDiff = false;
        }
        co_await engine::waitSeconds(pause);
    }
}

engine::Routine ZombieWaveManager::SpawnNPCs() {
    WaveConfig* wave = CurrentConfig();
    if (!wave) co_return;
    // Remembers the run, as the loop in ActivateBehavior does, so a batch caught in a wait when
    // its wave ends launches nothing into the next one.
    const int run = waveRun;
    if (engine::Random::value() <= 0.5f) PlayRandom(waveIncomingSFX, 1.0f);
    // The upper bound is excluded: 3 and 6 give 3, 4 or 5 zombies.
    int amount = engine::Random::range(wave->minWaveAmount, wave->maxWaveAmount);
    // Cut to what the wave has left: with 18 of 20 launched, a batch of 5 becomes 2. At the limit
    // it becomes 0 and the loop below does not run.
    if (amount + launchedWavedNPCs > wave->maxAllowedNpcs) amount = wave->maxAllowedNpcs - launchedWavedNPCs;
    co_await engine::waitSeconds(0.25f);
    for (int i = 0; i < amount; ++i) {
        if (run != waveRun || !waveActivated) co_return;
        wave = CurrentConfig();
        if (!wave) co_return;
        if (!possibleTarget) {
            ReportOncePerWave(missingTargetWave, object().path() + ": no spawn target (no zombie launched this wave)");
            co_return;
        }
        // Searched anew for every zombie, because the target moves between launches. Nearest
        // first, since LaunchNPC takes the first point that fits.
        FindSpawnPoints(possibleTarget->position(), wave->searchRadius, true);
        // The result is not needed: a refused launch uses up a turn of this batch but is not
        // counted, so a later batch makes up for it.
        LaunchNPC(wave->GetProbabRegNPC(), false);
        co_await engine::nextFrame();
        co_await engine::waitSeconds(engine::Random::range(1.0f, 1.5f));
        wave = CurrentConfig();
        // Stops as soon as the limit is reached, without spending the rest of the batch's turns.
        if (!wave || launchedWavedNPCs == wave->maxAllowedNpcs) co_return;
    }
}

// Squared distances give the same order as real ones and save the square root. Without a target no
// point comes before another.
bool ZombieWaveManager::CompareByDistanceToPlayer(const engine::Collider& a, const engine::Collider& b) const {
    if (!possibleTarget) return false;
    const engine::Vector3 at = possibleTarget->position();
    return (a.transform().position() - at).sqrMagnitude() < (b.transform().position() - at).sqrMagnitude();
}

// A fixed buffer of 64: no allocation per launch; a full one is reported once per wave.
void ZombieWaveManager::FindSpawnPoints(engine::Vector3 centre, float radius, bool sorted) {
    engine::QueryOptions options;
    options.mask = pointsSearchMask;
    options.triggers = engine::TriggerOption::Include;  // launch points are triggers
    spawnPointCount = engine::Physics::collidersInSphere(centre, radius, spawnPoints.data(), spawnPointCapacity, options);
    if (spawnPointCount >= spawnPointCapacity && fullSearchWave != currentWave) {
        fullSearchWave = currentWave;
        engine::logWarning(object().path() + ": more than 64 launch points in range; the farther ones are not used");
    }
    // Bosses ask for no sorting and take the points in the order of the physics query.
    if (!sorted || !possibleTarget) return;
    // Insertion sort on each point's distance, taken once (the order CompareByDistanceToPlayer
    // gives): stable, so equal distances keep the query's order.
    const engine::Vector3 at = possibleTarget->position();
    for (int i = 0; i < spawnPointCount; ++i)
        spawnPointDistances[static_cast<size_t>(i)] = (spawnPoints[static_cast<size_t>(i)]->transform().position() - at).sqrMagnitude();
    // Everything before `i` is already in order. Distances 9, 4, 6 become 4, 9, 6 and then 4, 6,
    // 9. The strict comparison below is what keeps equal distances in place.
    for (int i = 1; i < spawnPointCount; ++i) {
        engine::Collider* c = spawnPoints[static_cast<size_t>(i)];
        const float d = spawnPointDistances[static_cast<size_t>(i)];
        int j = i - 1;
        while (j >= 0 && d < spawnPointDistances[static_cast<size_t>(j)]) {
            // Both arrays move together; a distance left behind would belong to the wrong point in
            // the next round.
            spawnPoints[static_cast<size_t>(j + 1)] = spawnPoints[static_cast<size_t>(j)];
            spawnPointDistances[static_cast<size_t>(j + 1)] = spawnPointDistances[static_cast<size_t>(j)];
            --j;
        }
        spawnPoints[static_cast<size_t>(j + 1)] = c;
        spawnPointDistances[static_cast<size_t>(j + 1)] = d;
    }
}

// Prepares the zombie first and then offers it to the launch points found by the last
// FindSpawnPoints, so that search must come before this call. The counters rise only when a point
// takes it; otherwise the zombie goes back to its pool and the result is false.
bool ZombieWaveManager::LaunchNPC(engine::Ref<engine::SceneObject> zombie, bool isBoss) {
    if (!zombie) return false;
    WaveConfig* wave = CurrentConfig();
    if (!wave) return false;
    // Zombies are reused through the pool, so their parts are switched on here instead of relying
    // on the state the last use left behind.
    if (engine::Animator* animator = zombie->find<engine::Animator>()) animator->setEnabled(true);
    AIDamageComponent* health = zombie->find<AIDamageComponent>();
    if (health) health->setEnabled(true);
    if (AIAttackBrainController* brain = zombie->find<AIAttackBrainController>()) brain->setEnabled(true);
    AIMotorController* motor = zombie->find<AIMotorController>();
    // Bosses may get a random escape route of the wave. In team mode the random walk path chosen
    // further down replaces it, if there is one.
    if (isBoss && motor && wave->hasEscapeRoutes && !wave->escapeRoutes.empty())
        motor->waypointGroup = wave->escapeRoutes[static_cast<size_t>(engine::Random::range(0, static_cast<int>(wave->escapeRoutes.size())))];
    engine::logInfo(zombie->name() + " released");
    if (motor) {
        motor->setEnabled(true);
        // In team mode zombies patrol a random path; otherwise they hunt the player.
        if (IsTDM) {
            motor->huntPlayer = false;
            motor->patrolOnce = false;
            motor->walkOnPatrol = false;
            if (!randomWalkPath.empty())
                motor->waypointGroup = randomWalkPath[static_cast<size_t>(engine::Random::range(0, static_cast<int>(randomWalkPath.size())))];
        } else {
            motor->huntPlayer = true;
        }
    }
    if (health) {
        // A reused zombie may still carry the handler from its last launch; removing it first
        // keeps one death from calling twice.
        health->onDeath.remove(*this, &ZombieWaveManager::OnNpcDeath);
        health->onDeath.add(*this, &ZombieWaveManager::OnNpcDeath);
        // The factor is drawn per launch and the result is cut to a whole number: 50 points at
        // 1.25 give 62.
        health->hitPoints = static_cast<int>(
            std::trunc(engine::Random::range(wave->minHealthMulti, wave->maxHealthMulti) * static_cast<float>(health->hitPoints)));
    }
    if (Timed* dissolve = zombie->find<Timed>()) dissolve->setEnabled(false);

    // Takes the first free point that keeps its distance. With a minimum of 10 and sorted points
    // at 6, 12 and 20, the one at 12 gets the zombie, or the one at 20 if that is busy.
    for (int i = 0; i < spawnPointCount; ++i) {
        engine::Collider* point = spawnPoints[static_cast<size_t>(i)];
        ZombieSpawnLauncherBehavior* launcher = point ? point->object().find<ZombieSpawnLauncherBehavior>() : nullptr;
        if (!launcher || launcher->isBusy) continue;
        if (possibleTarget &&
            engine::Vector3::distance(launcher->transform().position(), possibleTarget->position()) < wave->minDistanceFromPlayer)
            continue;
        // The launcher must know its zombie before it is told to launch.
        launcher->npcToSpawn = zombie;
        launcher->LaunchSpawnBehavior();
        zombie->setActive(true);
        (isBoss ? launchedBoses : launchedWavedNPCs) += 1;
        ++currentWaveNPC;
        // This entry lets OnNpcDeath recognise the zombie; a death without one is not counted.
        if (health) launched.emplace_back(health);
        return true;
    }
    // Nobody took it: back to its container, inactive, so the pool does not grow.
    if (PoolItem* item = zombie->find<PoolItem>()) item->RePoolItem();
    return false;
}

// ---------------------------------------------------------------- bosses

engine::Routine ZombieWaveManager::SpawnBossNpc() {
    // The waits add up to 2.5 s, or 3.5 s the first time, when the boss panel is opened in
    // between.
    co_await engine::waitSeconds(2.0f);
    if (engine::Prefs::getInt("InFoPanelBoss", 0) != 0) {
        co_await engine::waitSeconds(0.5f);
    } else {
        co_await engine::waitSeconds(1.0f);
        OpenInfoPanelBoss(true);
        co_await engine::waitSeconds(0.5f);
    }
    engine::logInfo("Boss Wave Requested");
    WaveConfig* wave = CurrentConfig();
    if (!wave) co_return;
    // As with the batches, the upper bound is excluded (1 and 3 give 1 or 2) and the next line
    // cuts the number to what the wave still allows.
    int amount = engine::Random::range(wave->minBossWaveAmount, wave->maxBosswaveAmount);
    if (amount + launchedBoses > wave->maxAllowedBosses) amount = wave->maxAllowedBosses - launchedBoses;
    // The target is preferred; without it a random radius point serves as the centre.
    engine::Transform* centre = possibleTarget.get();
    if (!centre && !spawnRadiusPoints.empty())
        centre = spawnRadiusPoints[static_cast<size_t>(engine::Random::range(0, static_cast<int>(spawnRadiusPoints.size())))].get();
    if (!centre) {
        ReportOncePerWave(missingBossCentreWave, object().path() + ": no boss search centre (no boss launched this wave)");
        co_return;
    }
    // A copy of the position, so the search stays where it began even if the target moves or
    // disappears during the long waits below.
    const engine::Vector3 at = centre->position();
    while (true) {
        wave = CurrentConfig();
        if (!wave) co_return;
        // Twice the radius of the normal search and not sorted, so a boss may start farther away
        // than the nearest free point.
        FindSpawnPoints(at, 2.0f * wave->searchRadius, false);
        if (launchedBoses > wave->maxAllowedBosses) {
            bossActivationInProcess = false;
            co_return;
        }
        for (int i = 0; i < amount; ++i) {
            wave = CurrentConfig();
            // Once the wave has its bosses the routine ends here. `bossActivationInProcess` stays
            // set until OnWaveCompleted clears it, which keeps OnNpcDeath from starting another
            // one.
            if (!wave || launchedBoses == wave->maxAllowedBosses) co_return;
            engine::Ref<engine::SceneObject> picture;
            // Also fills `picture`, the image that belongs to the chosen boss.
            engine::Ref<engine::SceneObject> boss = wave->GetProbabBossNPC(picture);
            LaunchNPC(boss, true);
            const engine::Transform* frame = picture ? picture->transform().parent() : nullptr;
            // Opened only while the picture's frame is hidden, so a message already on screen is
            // left alone.
            if (picture && frame && !frame->object().activeInHierarchy()) OpenBossIncommingMsg(picture);
            engine::logInfo("Launched Bosses");
            co_await engine::waitSeconds(engine::Random::range(15.0f, 25.0f));
        }
        engine::logInfo("Wave Bossess Ended");
        // Refused launches are not counted, so another pass tries again after this wait until the
        // allowed number is reached.
        co_await engine::waitSeconds(2.0f);
        if (amount <= 0) co_return;  // a pass that can launch nothing would only spin
    }
}

// ---------------------------------------------------------------- kills

void ZombieWaveManager::OnNpcDeath(engine::Ref<AIDamageComponent> zombie) {
    // One count per launch: a zombie this director did not launch, or already counted, is ignored.
    auto it = std::find_if(launched.begin(), launched.end(),
                           [&](const engine::Ref<AIDamageComponent>& z) { return z.get() == zombie.get(); });
    // The null test must come before the entry is erased and before `zombie` is read below.
    if (!zombie || it == launched.end()) return;
    // Removed with the first death, so a second report is ignored, while a later launch of the
    // same zombie from the pool counts again.
    launched.erase(it);
    WaveConfig* wave = CurrentConfig();
    ++waveKills;
    if (engine::Random::value() <= 0.5f) PlayRandom(npcKillSFX, 0.75f);
    const bool head = zombie->lastBodyHit == HitBodyType::Head;
    if (head) ++headShotKills;
    // A draw from 30 to 49. With 41, a body hit adds 41 to the kill reward and shows 41; a head
    // shot also adds 20 (41 / 2, cut) to the head-shot reward and shows 82.
    int shown = engine::Random::range(30, 50);
    totalKillsReward += shown;
    if (head) {
        totalHeadShotReward += shown / 2;
        shown *= 2;
    }
    if (KillTextResponder* text = KillTextResponder::Instance.get()) text->SHowKillTextResponder(shown);
    launchedWavedNPCs = std::clamp(launchedWavedNPCs, 0, 100);
    // Has to follow the kill count above, from which the remaining number is worked out.
    UpdateNPCText();
    if (!wave) return;
    // The flag drops before the routine starts, so further deaths cannot complete the same wave
    // again.
    if (waveKills >= Quota() && waveActivated) {
        waveActivated = false;
        startRoutine(OnWaveCompleted());
    }
    // The share of the normal zombies killed: with 20 allowed and a boss time of 0.5, the tenth
    // kill calls the bosses.
    const float fraction = static_cast<float>(waveKills) / static_cast<float>(wave->maxAllowedNpcs);
    if (fraction >= wave->bossIncomingTime && !bossActivationInProcess && launchedBoses < wave->maxAllowedBosses) {
        bossActivationInProcess = true;
        startRoutine(SpawnBossNpc());
    }
}

// ---------------------------------------------------------------- wave end

bool ZombieWaveManager::ShowsAdAfterWave(int waveNumber, int spacing) { return spacing > 0 && waveNumber % spacing == 0; }

// Plays the slow motion after the last kill, restores the time, then shows the message, starts the
// report and unlocks what the wave gives. The flag is cleared first so that the next wave can call
// its own bosses.
engine::Routine ZombieWaveManager::OnWaveCompleted() {
    bossActivationInProcess = false;
    co_await engine::waitSeconds(0.15f);
    engine::setTimeScale(0.1f);
    // The physics step shrinks with the time scale: 0.002 s at a tenth of the speed still makes 50
    // steps per real second, so the slow motion stays smooth.
    engine::setFixedStep(0.1f * 0.02f);
    // Real seconds, because two seconds of slowed game time would last twenty.
    co_await engine::waitRealSeconds(2.0f);
    // Back to normal time at once, exactly 1.
    engine::setTimeScale(1.0f);
    engine::setFixedStep(0.02f);
    co_await engine::nextFrame();
    // Closes a boss message that is still open; its own delayed close may be up to ten seconds
    // away.
    DisableBossIncommingMsg();
    co_await engine::waitSeconds(3.0f);
    ShowAdd();
    const std::string completed = std::string(IsTDM ? "ZombieTDM_WaveNo" : "ZombieWaveNo") + std::to_string(currentWave + 1) + "_Completed";
    if (AdsHandler* ads = AdsHandler::instance.get()) ads->LogEvent(completed);
    engine::logInfo(std::string(IsTDM ? "ZombieTDM_WaveNo." : "ZombieWaveNo.") + std::to_string(currentWave + 1) + "_Completed");
    ShowWaveClearedMessage();
    if (tensionSFX) tensionSFX->stop();
    // OpenBossIncommingMsg had turned the music down; it comes back here, not when the message
    // closes.
    if (bgSoound) bgSoound->setVolume(1.0f);
    co_await engine::waitSeconds(3.0f);
    // Not waited for. The report raises `currentWave` only at its very end, many seconds later, so
    // the unlocks below still belong to the finished wave.
    startRoutine(ShowCombatPerformance());
    engine::logInfo("Congrats wave Killed");
    if (WaveConfig* wave = CurrentConfig()) {
        if (const LevelDataFile* level = wave->LeveToUnlock.get()) level->UnlockLevel();
        if (const ModesAssetFile* mode = wave->ModeToUnlock.get()) mode->UnlockMode();
    }
    if (IsFinal(currentWave)) engine::logInfo("All Waave Completed");
}

void ZombieWaveManager::ShowAdd() {
    // With a spacing of 3 an interstitial follows waves 3, 6 and 9; a spacing of 0 or less shows
    // none.
    if (ShowsAdAfterWave(currentWave + 1, GameUtils::Latest_ShowAd_AfterWavesCount)) {
        if (AdsHandler* ads = AdsHandler::instance.get()) ads->ShowInterstitialAd();
    } else {
        engine::logInfo("Ad Skipped");
    }
}

// Lets ActivateBehavior leave its loop; it is called when the intro object's disable event fires.
void ZombieWaveManager::SetFinalIntroCompleted() { finalIntroCompleted = true; }

void ZombieWaveManager::UpdateNPCText() { setText(killTxt.get(), std::to_string(Quota() - waveKills)); }

void ZombieWaveManager::UpdatePlayerCash() {
    if (playerWallet) setText(playerCash.get(), std::to_string(playerWallet->GetCoins()));
}

// ---------------------------------------------------------------- messages and panels

void ZombieWaveManager::Play(const engine::AudioClip& clip, float volume) const {
    if (clip) PlayAudioAtPos::PlayClipAt(clip, transform().position(), volume, 0.0f, 1.0f, 1.0f, 50.0f);
}

void ZombieWaveManager::PlayRandom(const std::vector<engine::AudioClip>& clips, float volume) const {
    // An empty list has no valid index to draw, so it must be turned away first.
    if (clips.empty()) return;
    Play(clips[static_cast<size_t>(engine::Random::range(0, static_cast<int>(clips.size())))], volume);
}

void ZombieWaveManager::SHowWaveIncomingMessage() {
    Play(wavePanelOpenSFx, 1.0f);
    PlayRandom(waveStartSFX, 0.75f);
    if (waveIncomingMessage) waveIncomingMessage->setActive(true);
    setText(IncomingWaveTxt.get(), "wave <color=green> " + std::to_string(currentWave + 1) + " </color> Incomming ");
    engine::SceneObject* root = waveIncomingTxtRoot.get();
    // The text has no width until the flare has opened; the tween at the end of this method then
    // unfolds it.
    if (root) root->transform().setLocalScale({0, 1, 1});
    engine::Tween flare = scaleBetween(waveIncomingFlarePng.get(), {1, 0, 1}, {1, 1, 1}, 0.15f, false);
    // The callback holds this reference instead of the raw pointer, since the object may be
    // destroyed while the flare is still moving.
    engine::Ref<engine::SceneObject> text = waveIncomingTxtRoot;
    // Without a flare there is no end to chain on, and the text keeps its width of zero.
    if (flare) flare.onComplete([text] { scaleBetween(text.get(), {0, 1, 1}, {1, 1, 1}, 0.3f, true); }, [text] { return bool(text); });
}

void ZombieWaveManager::DisableWaveIncommingMessage() {
    Play(wavePanelCloseSFx, 1.0f);
    scaleBetween(waveIncomingTxtRoot.get(), {1, 1, 1}, {0, 0, 0}, 0.3f, true);
    scaleBetween(waveIncomingFlarePng.get(), {1, 1, 1}, {1, 0, 1}, 0.15f, false);
    if (waveIncomingMessage) waveIncomingMessage->setActive(false);
    if (waveIncomingTxtRoot) waveIncomingTxtRoot->transform().setLocalScale({0, 0, 0});
}

void ZombieWaveManager::ShowWaveClearedMessage() {
    engine::Prefs::setInt("HasPlayedGameplay", 1);
    PlayRandom(waveCompleteSFX, 0.75f);
    Play(waveSurvivaPanelOpenSfx, 1.0f);
    setText(waveClearedTxt.get(), "Good Job!!!! Wave <color=green> " + std::to_string(currentWave + 1) + " </color> Survived");
    if (waveClearredMessage) waveClearredMessage->setActive(true);
    if (waveClearedTxtRoot) waveClearedTxtRoot->transform().setLocalScale({0, 1, 1});
    engine::Tween flare = scaleBetween(waveClearedFlarePng.get(), {1, 0, 1}, {1, 1, 1}, 0.15f, false);
    engine::Ref<engine::SceneObject> text = waveClearedTxtRoot;
    if (flare) flare.onComplete([text] { scaleBetween(text.get(), {0, 1, 1}, {1, 1, 1}, 0.3f, true); }, [text] { return bool(text); });
    // 2.45 s in all: the flare, the text, and then two seconds to read it.
    callLater("DisableWaveClearedMessage", 0.15f + 0.3f + 2.0f);
}

void ZombieWaveManager::DisableWaveClearedMessage() {
    Play(waveSurvivaPanelCloseSfx, 1.0f);
    scaleBetween(waveClearedTxtRoot.get(), {1, 1, 1}, {0, 0, 0}, 0.3f, true);
    scaleBetween(waveClearedFlarePng.get(), {1, 1, 1}, {1, 0, 1}, 0.15f, false);
    if (waveClearredMessage) waveClearredMessage->setActive(false);
    if (waveClearedTxtRoot) waveClearedTxtRoot->transform().setLocalScale({0, 0, 0});
}

void ZombieWaveManager::OpenBossIncommingMsg(engine::Ref<engine::SceneObject> picture) {
    if (tensionSFX) tensionSFX->play();
    // The tension sound takes over while the music is lowered; OnWaveCompleted puts both back.
    if (bgSoound) bgSoound->setVolume(0.1f);
    if (picture) picture->setActive(true);
    if (engine::UiGroup* flare = flareBossMsgRoot.get()) {
        flare->setAlpha(1.0f);
        engine::fade(*flare, 0.0f, 0.2f);
    }
    if (bossMsgRoot) bossMsgRoot->setActive(true);
    scaleBetween(bossMsgRoot.get(), {1, 0, 1}, {1, 1, 1}, 0.2f, false);
    // The time for the message to open plus ten seconds on screen.
    callLater("DisableBossIncommingMsg", 0.2f + 10.0f);
}

// May run twice for one message, from the delayed call and from OnWaveCompleted; it leaves the
// same end state each time.
void ZombieWaveManager::DisableBossIncommingMsg() {
    if (engine::UiGroup* flare = flareBossMsgRoot.get()) {
        flare->setAlpha(1.0f);
        engine::fade(*flare, 0.0f, 0.2f);
    }
    scaleBetween(bossMsgRoot.get(), {1, 1, 1}, {1, 0, 1}, 0.2f, false);
    if (bossMsgRoot) bossMsgRoot->setActive(false);
}

// The key is written on opening and on closing, and marks the panel as seen for good. Time runs at
// a tenth while it is open and at full speed once closed.
void ZombieWaveManager::SetPanel(engine::SceneObject* panel, const char* key, bool isActive) {
    engine::Prefs::setInt(key, 1);
    engine::setTimeScale(isActive ? 0.1f : 1.0f);
    if (panel) panel->setActive(isActive);
}

void ZombieWaveManager::OpenBossInfoPanel(bool isActive) { SetPanel(AllBossesinfoPanel.get(), "BossInfoPanel", isActive); }
void ZombieWaveManager::OpenInfoPanelBoss(bool isActive) { SetPanel(bossIntroPanel.get(), "InFoPanelBoss", isActive); }
void ZombieWaveManager::OpenInfoPanel(bool isActive) { SetPanel(waveIntroPanel.get(), "WaveInfoPanel", isActive); }

// ---------------------------------------------------------------- the wave's report

void ZombieWaveManager::ShowRow(engine::Text* text) const {
    if (!text) return;
    engine::Transform* parent = text->transform().parent();
    if (!parent) return;
    parent->object().setActive(true);
    if (engine::UiRect* rect = parent->object().find<engine::UiRect>()) {
        // Starts 30 units to the left and slides to its place in a quarter of a second; setting
        // the start each time lets the row slide in again after the next wave.
        rect->pos = {-30.0f, 0.0f};
        engine::anchorTo(*rect, {0.0f, 0.0f}, 0.25f);
    }
}

// Finds each row through one of its texts, as ShowRow does, so the next report starts empty.
void ZombieWaveManager::HideRows() const {
    for (engine::Text* first : {waveNoTxt.get(), waveCompletionTimeTxt.get(), totalKillTxt.get(), HeadShotKillTxt.get(),
                                accuracyTxt.get(), totalRewardTxt.get()})
        if (first && first->transform().parent()) first->transform().parent()->object().setActive(false);
}

// Shows and pays the wave's results step by step, then resets the wave and decides how the match
// goes on. The counters are read right up to the XP step, so the reset must stay behind it.
engine::Routine ZombieWaveManager::ShowCombatPerformance() {
    const WaveConfig* wave = CurrentConfig();
    if (!wave) co_return;
    // Copied now, because `wave` is not used after the first wait.
    const int completionReward = wave->waveCompletionReward;
    // 1. Open: the match totals take the wave's quota and its head shots.
    UpdateCurrentRankUI();
    totalSurvivalKills += wave->maxAllowedNpcs + wave->maxAllowedBosses;
    // Has to happen before the reset below clears the wave's head shots; the match total feeds the
    // end panel.
    totalSurvialHeadShotKills += headShotKills;
    engine::SceneObject* panel = progressReport.get();
    if (panel) {
        // Shrunk to nothing before it is activated, so the report does not show at full size
        // before the flash.
        panel->transform().setLocalScale({0, 0, 0});
        panel->setActive(true);
    }
    engine::logInfo("Showing combat performance");
    Play(wavePanelCloseSFx, 1.0f);
    {
        const engine::Ref<engine::SceneObject> report = progressReport;
        engine::Tween open = flash(flarePng.get(), 0.15f);
        auto grow = [report] { scaleBetween(report.get(), {1, 0, 1}, {1, 1, 1}, 0.15f, true); };
        // The report grows once the flash has ended, or at once when there is no flash to wait
        // for.
        if (open)
            open.onComplete(grow, [report] { return bool(report); });
        else
            grow();
    }
    co_await engine::waitSeconds(0.35f);

    // 2-6. The rows, one after the other.
    ShowRow(waveNoTxt.get());
    setText(waveNoTxt.get(), "+" + std::to_string(currentWave + 1));
    setText(waveRewardTxt.get(), "+" + std::to_string(completionReward));
    co_await engine::waitSeconds(0.2f);
    ShowRow(waveCompletionTimeTxt.get());
    setText(waveCompletionTimeTxt.get(), "+" + twoDecimals(elapsedTimePer) + "s");
    // Drawn from 30 to 69; the time shown beside it has no influence on it.
    timeReward = engine::Random::range(30, 70);
    setText(waveCompletionRewardTxt.get(), "+" + std::to_string(timeReward));
    co_await engine::waitSeconds(0.2f);
    ShowRow(totalKillTxt.get());
    setText(totalKillTxt.get(), "+" + std::to_string(waveKills));
    setText(totalKillRewardTxt.get(), "+" + std::to_string(totalKillsReward));
    co_await engine::waitSeconds(0.2f);
    ShowRow(HeadShotKillTxt.get());
    setText(HeadShotKillTxt.get(), "+" + std::to_string(headShotKills));
    setText(HeadShotKillRewardTxt.get(), "+" + std::to_string(totalHeadShotReward));
    co_await engine::waitSeconds(0.2f);
    ShowRow(accuracyTxt.get());
    const int p = engine::Random::range(70, 90);
    const int m = engine::Random::range(80, 120);
    // The shown percentage of a random base of 80 to 119, cut to a whole number: 75% of 90 is 67.5
    // and pays 67.
    accuracyReward = static_cast<int>(std::trunc(static_cast<float>(p) / 100.0f * static_cast<float>(m)));
    setText(accuracyTxt.get(), "%" + std::to_string(p));
    setText(accuracyRewardTxt.get(), "+" + std::to_string(accuracyReward));
    co_await engine::nextFrame();
    co_await engine::waitSeconds(0.2f);

    // 7. The total counts up by 70 x the wave's number each frame, then rests on the total.
    ShowRow(totalRewardTxt.get());
    // For example 67 + 820 + 100 + 500 + 45 = 1532. This sum is what the coins pay out below.
    totalWaveReward = accuracyReward + totalKillsReward + totalHeadShotReward + completionReward + timeReward;
    if (currentSFXCounter) currentSFXCounter->play();
    const int step = 70 * (currentWave + 1);
    int c = 0;
    // Runs past the total on purpose and is cut back afterwards: in the first wave, with steps of
    // 70 and a total of 1532, it stops at 1540 and the label then rests on 1532.
    while (c <= totalWaveReward) {
        c += step;
        setText(totalRewardTxt.get(), std::to_string(c));
        co_await engine::nextFrame();
    }
    if (currentSFXCounter) currentSFXCounter->stop();
    // The inner `max` keeps the upper bound from falling below 0, for which `clamp` is undefined.
    c = std::clamp(c, 0, std::max(totalWaveReward, 0));
    setText(totalRewardTxt.get(), std::to_string(c));
    co_await engine::waitSeconds(0.2f);

    // 8. Eight coins fly from the total into the wallet, each an eighth (the remainder is lost).
    setText(totalRewardTxt.get(), "0");
    if (CoinsManager* coins = CoinsManager::instance.get()) {
        // Without the label the coins start from this object's own position.
        const engine::Vector3 from = totalRewardTxt ? totalRewardTxt->transform().position() : transform().position();
        coins->AddCoins(from, 8, totalWaveReward);
    } else {
        engine::logError(object().path() + ": no coin counter in the match (the wave's coins are not paid)");
    }
    co_await engine::waitSeconds(1.0f);

    // 9-10. The XP, then the rank-up panel while it is open.
    engine::RoutineHandle xp = startRoutine(PopulateStatsRankStats());
    // Waited for, because the XP is worked out from the wave's head shots, which are cleared
    // further down.
    co_await xp;
    while (RanksDisplayController && RanksDisplayController->object().activeInHierarchy()) co_await engine::nextFrame();
    co_await engine::waitSeconds(1.0f);

    // 11. Close, and the per-wave values back to 0.
    {
        const engine::Ref<engine::SceneObject> report = progressReport;
        engine::Tween close = flash(flarePng.get(), 0.15f);
        // Flash, shrink and switch off follow one another through the callbacks. Each holds a
        // reference to the report and copes with its absence, and a missing tween goes straight to
        // the next step.
        auto shrink = [report] {
            engine::Tween t = scaleBetween(report.get(), {1, 1, 1}, {1, 0, 1}, 0.15f, false);
            auto off = [report] {
                if (report) report->setActive(false);
            };
            if (t)
                t.onComplete(off, [report] { return bool(report); });
            else
                off();
        };
        if (close)
            close.onComplete(shrink, [report] { return bool(report); });
        else
            shrink();
    }
    Play(wavePanelCloseSFx, 1.0f);
    UpdateCurrentRankUI();
    // Only values of the wave are cleared here and in the next two lines; `totalSurvivalKills` and
    // `totalSurvialHeadShotKills` go on growing over the match.
    totalKillsReward = totalHeadShotReward = currentWaveNPC = 0;
    elapsedTimePer = 0.0f;
    launchedWavedNPCs = launchedBoses = waveKills = headShotKills = 0;
    HideRows();

    // 12. The wave info panel, once: 2 s later, and the match goes on beneath it.
    if (engine::Prefs::getInt("WaveInfoPanel", 0) == 0) {
        co_await engine::waitSeconds(2.0f);
        OpenInfoPanel(true);
    }

    // 13. The final wave: the end panel, or in team mode the result scene.
    if (IsFinal(currentWave)) {
        co_await engine::waitSeconds(1.5f);
        // Must be set before the panel is activated: the panel reads the flag once, at the start
        // of its reveal, to choose between victory and defeat.
        isWaveSurvived = true;
        engine::logInfo("All wave Completed");
        const std::string event = IsTDM ? "ZombieMode_TDM_completed" : "ZombieMode_completed";
        if (IsTDM) {
            // The result is stored before the scene is left.
            if (MultiplayerPlayersLobby* lobby = playersLobby.get()) lobby->isMyTeamWinner = true;
            LeaveTo("TDMWinZombie");
        } else if (victoryPanel) {
            victoryPanel->setActive(true);
        }
        if (AdsHandler* ads = AdsHandler::instance.get()) ads->LogEvent(event);
        engine::logInfo(event);
        co_return;
    }

    // 14. The next wave, one difficulty level up.
    ++currentWave;
    if (DifficultyScaler* difficulty = DifficultyScaler::Instance.get()) {
        difficulty->currentLevel += 1;
        difficulty->canScaleDiff = true;
        engine::logInfo("Difficulty Level Increased == " + std::to_string(difficulty->currentLevel));
    }
    // The next wave gets a routine of its own, and this one ends right after.
    startRoutine(ActivateBehavior());
    engine::logInfo("Starting New Wave");
}

// Awards the XP and fills the bar for up to three seconds. Each way out after the award includes a
// wait of one second, so the caller goes on only when the result could be read.
engine::Routine ZombieWaveManager::PopulateStatsRankStats() {
    PlayerStatsProfileInfo* stats = StatsProfileInfo.get();
    const RanksProfiles* ranks = RankProfilesInfo.get();
    if (!stats || !ranks) {
        engine::logError(object().path() + (stats ? ": no rank table" : ": no player statistics") +
                         " (the wave's XP is not awarded)");
        co_return;
    }
    const int xp = totalSurvivalKills * stats->GetKillXp() + headShotKills * stats->GetHeadShotXp();
    engine::logInfo("TOtal XP : " + std::to_string(xp));
    // Taken before the award below, so the bar starts from the old value.
    const float start = static_cast<float>(stats->GetPlayerXp());
    const float target = start + static_cast<float>(xp);
    float elapsed = 0.0f;
    constexpr float duration = 3.0f;
    // Stored before the animation, so leaving the scene while the bar fills does not lose it.
    stats->AddPlayerXp(static_cast<int>(std::trunc(GameUtils::PlayerXpMultiplier * static_cast<float>(xp))));
    // Above this rank the XP is still stored, but there is no bar to fill towards a next one.
    if (ranks->GetCurrentRank() > 48) {
        engine::logInfo(" Maximum Rank Reached");
        co_await engine::waitSeconds(1.0f);
        co_return;
    }
    const int rankTarget = ranks->GetCurrentTargetXpToNextRank();
    // Also guards the division by `rankTarget` in the loop below.
    if (rankTarget <= 0) {
        // A rank without a target: the bar shows full, and there is nothing to rank up to.
        if (FillBarXp) FillBarXp->setFillAmount(1.0f);
        engine::logError(object().path() + ": the current rank has no XP target (no rank-up)");
        co_await engine::waitSeconds(1.0f);
        co_return;
    }
    while (true) {
        elapsed += engine::frameTime();
        // Moves evenly from the old XP to the new. From 400 with 300 to add and a rank target of
        // 500, the target is reached after about one second.
        const float v = start + (target - start) * std::clamp(elapsed / duration, 0.0f, 1.0f);
        if (FillBarXp) FillBarXp->setFillAmount(v / static_cast<float>(rankTarget));
        setText(CurrentTotalXp.get(), "<color=white>" + std::to_string(static_cast<long long>(std::floor(v))) +
                                          "</color>/" + std::to_string(rankTarget) + " Xp");
        // Tested before the time limit, so a target met exactly in the last frame still counts as
        // a rank-up.
        if (v >= static_cast<float>(rankTarget)) {
            setText(CurrentTotalXp.get(), "<color=white>" + std::to_string(rankTarget) + "</color>/" +
                                              std::to_string(rankTarget) + " Xp");
            co_await engine::waitSeconds(1.0f);
            if (RankShiftcontroller* rankUp = RanksDisplayController.get()) {
                // Receives the XP reached and what is left to add, about 500 and 200 in the
                // example above, before the panel is shown.
                rankUp->Init(v, target - v);
                rankUp->object().setActive(true);
            }
            co_return;
        }
        if (elapsed >= duration) {
            co_await engine::waitSeconds(1.0f);
            co_return;
        }
        co_await engine::nextFrame();
    }
}

void ZombieWaveManager::UpdateCurrentRankUI() {
    const PlayerStatsProfileInfo* stats = StatsProfileInfo.get();
    const RanksProfiles* ranks = RankProfilesInfo.get();
    // Silent, unlike PopulateStatsRankStats, as this only refreshes the display and is called
    // several times per wave.
    if (!stats || !ranks) return;
    const int xp = stats->GetPlayerXp();
    const int target = ranks->GetCurrentTargetXpToNextRank();
    const int rank = ranks->GetCurrentRank();
    if (FillBarXp) FillBarXp->setFillAmount(RanksProfiles::XpFraction(xp, target));
    setText(CurrentTotalXp.get(), "<color=white>" + std::to_string(xp) + "</color>/" + std::to_string(target) + " xp");
    if (NextRankXpPng) NextRankXpPng->sprite = ranks->GetRankProfileInfo(rank).rankSprite;
    // Ranks count from 0, so the next one in the player's counting is + 2: rank 0 shows "2".
    setText(NextRankNo.get(), std::to_string(rank + 2));
}

// ---------------------------------------------------------------- death and revive

void ZombieWaveManager::ShowRevivePanel() {
    callLater("OnPlayerDeath", 3.0f);
    Invoker::InvokeDelayed(Invokable(self(), [this] { RelocatePlayer(); }), 1.5f);
    const std::string event = "ZombieSurvival_UserDied_WaveNo" + std::to_string(currentWave);
    if (AdsHandler* ads = AdsHandler::instance.get()) ads->LogEvent(event);
    engine::logInfo(event);
}

void ZombieWaveManager::OnPlayerDeath() {
    // With the loading screen up the scene is already being left at normal speed, and slowing time
    // would work against that.
    if (!(loadingScreen && loadingScreen->activeSelf())) {
        engine::setTimeScale(0.01f);
        engine::setFixedStep(0.01f * 0.022f);
    }
    // Price and button are brought up to date before the panel becomes visible.
    UpdateReviveOffer();
    if (revivePanel) revivePanel->setActive(true);
}

void ZombieWaveManager::RelocatePlayer() {
    // The linked updater comes first; the shared instance is the fallback.
    PlayerPositinUpdater* updater = positinUpdater ? positinUpdater.get() : PlayerPositinUpdater::instance.get();
    if (!updater) {
        engine::logError(object().path() + ": no player placement in the match (the player stays where he fell)");
        return;
    }
    updater->UpdatePosition();
}

void ZombieWaveManager::UpdateReviveOffer() {
    setText(reviveTxtAmount.get(), std::to_string(revivePriceGold));
    // The gold button can be pressed when the balance covers the price, an exact match included;
    // without a wallet it is off.
    if (engine::Button* gold = reviveButtonGold.get())
        gold->interactable = playerWallet && playerWallet->GetCoins() >= revivePriceGold;
}

void ZombieWaveManager::OnPlayerRevive(bool viaVideo) {
    // Undoes the slow-down of OnPlayerDeath first, so play resumes at full speed however the
    // revive was paid for.
    engine::setTimeScale(1.0f);
    engine::setFixedStep(1.0f * 0.022f);
    // A revive by video costs no coins, so the balance and its label change only on the other
    // path.
    if (!viaVideo) {
        if (PlayerWallet* wallet = playerWallet.get()) wallet->BuyItemFromCoins(revivePriceGold);
        UpdatePlayerCash();
    }
    if (revivePanel) revivePanel->setActive(false);
    if (PlayerWeapons* weapons = playerWeaponsController.get()) weapons->RefilDefaultWeaponAmmo();
}

// ---------------------------------------------------------------- pause, restart, leaving

void ZombieWaveManager::ShowPausePanel(bool status) {
    if (SettingPanel) SettingPanel->setActive(status);
    if (status) {
        if (AdsHandler* ads = AdsHandler::instance.get()) ads->ShowInterstitialAd();
        // Stops the game completely, while the info panels only slow it; closing the pause panel
        // sets full speed.
        engine::setTimeScale(0.0f);
    } else {
        engine::setTimeScale(1.0f);
    }
}

// Covers the screen, stops the zombies and loads the scene six seconds later. BackTimeScale
// halfway through undoes a slow-down that came in after this call.
void ZombieWaveManager::Restart() {
    if (loadingScreen) loadingScreen->setActive(true);
    engine::setTimeScale(1.0f);
    engine::setFixedStep(0.02f);
    if (NPCRegistry* registry = NPCRegistry::instance.get()) registry->DisabelAll();
    callLater("DelayedRestart", 6.0f);
    Invoker::InvokeDelayed(Invokable(self(), [this] { BackTimeScale(); }), 3.0f);
}

// The same steps as Restart, with the menu as the destination.
void ZombieWaveManager::GoToMainMenu() {
    if (loadingScreen) loadingScreen->setActive(true);
    engine::setTimeScale(1.0f);
    engine::setFixedStep(0.02f);
    if (NPCRegistry* registry = NPCRegistry::instance.get()) registry->DisabelAll();
    callLater("DelayedMainMenue", 6.0f);
    Invoker::InvokeDelayed(Invokable(self(), [this] { BackTimeScale(); }), 3.0f);
}

// The scene carries the name of the selected level's environment. Without a selection the result
// is empty, which LeaveTo reports.
std::string ZombieWaveManager::RestartScene() const {
    const MenueSelectionStats* stats = menuAssetFile.get();
    const LevelDataFile* level = stats ? stats->selectedLevel.get() : nullptr;
    if (!level) return {};
    return std::string(engine::enumName(level->environment));
}

void ZombieWaveManager::DelayedRestart() { LeaveTo(RestartScene()); }

void ZombieWaveManager::DelayedMainMenue() { LeaveTo("MainMenue"); }

// The one way out to another scene. A name that is empty or unknown is caught here, because the
// callers may already have covered the screen.
void ZombieWaveManager::LeaveTo(const std::string& scene) {
    if (scene.empty() || !engine::Scenes::exists(scene)) {
        engine::logError(object().path() + (scene.empty() ? std::string(": no level selected to load")
                                                          : ": no scene named \"" + scene + "\" to load") +
                         " (the match goes on)");
        // Takes the loading screen away again, so the player is not left in front of it when
        // nothing loads.
        if (loadingScreen) loadingScreen->setActive(false);
        engine::setTimeScale(1.0f);
        return;
    }
    engine::Scenes::load(scene);
}

void ZombieWaveManager::BackTimeScale() {
    engine::setTimeScale(1.0f);
    engine::setFixedStep(0.02f);
}

// Opens the end panel without setting `isWaveSurvived`, so it shows a defeat unless the final
// wave's report has set the flag before.
void ZombieWaveManager::GameEnd() {
    engine::setTimeScale(1.0f);
    engine::setFixedStep(0.02f);
    if (victoryPanel) victoryPanel->setActive(true);
}

void ZombieWaveManager::AddSomeAmmoToPlayer() {
    PlayerWeapons* weapons = playerWeaponsController.get();
    WeaponBehavior* weapon = weapons ? weapons->GetDefaultWeapon() : nullptr;
    if (!weapon) return;
    // Three magazines go to the reserve: with 30 per clip, 90 becomes 180. The bullets in the
    // weapon stay as they are.
    weapon->ammo += 3 * weapon->bulletsPerClip;
    // The display belongs to the weapon in hand, so it is refreshed only when that is the one that
    // got the ammo.
    if (weapon == weapons->CurrentWeaponBehaviorComponent.get())
        if (GamePlayUIController* hud = GamePlayUIController::instance.get()) hud->UpdateAmmoTxt(weapon->bulletsLeft, weapon->ammo);
}
