// The zombie survival's mode scene "ZombieMode": the wave director with its two waves, the
// identifier pool of the zombies, bosses and spawn effects, the director's HUD texts, banners and
// first-time info panels, and "ZombieModeLinks", which ties the director to the player and the
// gameplay hub of the other scenes when the match starts.
#include "content/scenes/match/ZombieMode.h"

#include <initializer_list>
#include <tuple>
#include <vector>

#include "content/templates/ui_build.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/selection/ModeFile.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "player/FPSPlayer.h"
#include "player/GameManagerController.h"
#include "services/util/GenericUIDPooler.h"

namespace {

using engine::Ref;
using engine::SceneObject;

constexpr int modeLaunchPointLayer = 2;

// Fills at start what a builder cannot link across scenes: the spawn target is the player, and
// the gameplay hub knows the director.
class ZombieModeLinks : public engine::Behaviour {
    ENGINE_COMPONENT(ZombieModeLinks, engine::Behaviour)

public:
    engine::Ref<ZombieWaveManager> director;

protected:
    void onStart() override {
        ZombieWaveManager* d = director.get();
        if (!d) return;
        if (FPSPlayer* player = FPSPlayer::instance.get())  // without one the director reports its waves
            d->possibleTarget = player->transform();
        if (GameManagerController* hub = GameManagerController::instance.get()) hub->zombieWaveManager = d->self();
    }
};

Ref<SceneObject> panel(SceneObject& canvas, const char* name, const char* title, ZombieWaveManager& director,
                       const char* close) {
    Ref<SceneObject> p = content_ui::widget(canvas, name, {0, 0}, {700, 420});
    p->add<engine::Image>().color = {0.05f, 0.05f, 0.08f, 0.9f};
    content_ui::label(*p, "Title", {0, 150}, {600, 60}, 36, title);
    Ref<SceneObject> button = content_ui::widget(*p, "CloseButton", {0, -150}, {220, 70});
    button->add<engine::Image>().color = {0.8f, 0.2f, 0.1f, 1};
    button->add<engine::Button>().onClick.bind(director, close, engine::Value(false));
    content_ui::label(*button, "Label", {0, 0}, {220, 70}, 28, "Close");
    p->setActive(false);
    return p;
}

WaveConfig wave(int regulars, int minBatch, int maxBatch, int bosses, bool final) {
    WaveConfig w;
    w.maxAllowedNpcs = regulars;
    w.minWaveAmount = minBatch;
    w.maxWaveAmount = maxBatch;
    w.maxAllowedBosses = bosses;
    w.minBossWaveAmount = bosses > 0 ? 1 : 0;
    w.maxBosswaveAmount = bosses > 0 ? 2 : 0;
    w.searchRadius = 40.0f;
    w.minDistanceFromPlayer = 12.0f;
    w.minRespawnTime = 3;
    w.maxRespawnTime = 5.0f;
    w.isFinalWave = final;
    w.regularNpcs = {{1, {}, 1, 0.0f}};
    if (bosses > 0) w.bossNpcs = {{1, {}, 2, 0.0f}};
    return w;
}

}  // namespace

ENGINE_FIELDS(ZombieModeLinks, director)

namespace zombie_content {

void buildZombieMode() {
    SceneObject::create("ZombieMode")->add<ModeFile>();

    Ref<SceneObject> pools = SceneObject::create("ZombiePools");
    pools->setActive(false);
    auto& pooler = pools->add<GenericUIDPooler>();
    for (const auto& [uid, name, size] : {std::tuple{1, "Zombie", 10}, std::tuple{2, "ZombieBoss", 2}, std::tuple{3, "ZombieSpawnFx", 4}}) {
        PoolContainer container(uid);
        container.name = name;
        container.poolSize = size;
        container.poolableItemPrefab = engine::Templates::get(name);
        pooler.PooledContainers.push_back(container);
    }
    pools->setActive(true);

    Ref<SceneObject> o = SceneObject::create("ZombieWaveManager");
    o->setActive(false);
    auto& director = o->add<ZombieWaveManager>();
    director.pointsSearchMask = engine::LayerMask::of(modeLaunchPointLayer);
    director.playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    WaveConfig first = wave(4, 2, 4, 0, false);
    first.waveCompletionReward = 3500;
    WaveConfig second = wave(6, 2, 4, 1, true);
    second.bossIncomingTime = 0.5f;
    director.waveConfig = {first, second};

    // The director's HUD: texts, the three banners and the first-time panels.
    Ref<SceneObject> canvas = SceneObject::create("ZombieHud", *o);
    canvas->add<engine::Canvas>().sortingOrder = 5;
    canvas->add<engine::UiRect>();
    director.killTxt = content_ui::label(*canvas, "ZombiesLeft", {-700, 480}, {200, 50}, 30).self();
    director.currentWaveInfoTxt = content_ui::label(*canvas, "WaveInfo", {0, 480}, {500, 50}, 30).self();
    director.playerCash = content_ui::label(*canvas, "PlayerCash", {700, 480}, {200, 50}, 30).self();
    director.waveCounterTxt = content_ui::label(*canvas, "WaveCounter", {0, 200}, {300, 150}, 96).self();

    Ref<SceneObject> incoming = content_ui::widget(*canvas, "WaveIncoming", {0, 100}, {900, 160});
    director.waveIncomingMessage = incoming;
    director.waveIncomingFlarePng = content_ui::widget(*incoming, "Flare", {0, 0}, {900, 160});
    director.waveIncomingFlarePng->add<engine::Image>().color = {1, 0.6f, 0.1f, 0.5f};
    director.waveIncomingTxtRoot = content_ui::widget(*incoming, "TextRoot", {0, 0}, {900, 160});
    director.IncomingWaveTxt = content_ui::label(*director.waveIncomingTxtRoot, "Text", {0, 0}, {900, 160}, 56).self();
    incoming->setActive(false);

    Ref<SceneObject> cleared = content_ui::widget(*canvas, "WaveCleared", {0, 100}, {900, 160});
    director.waveClearredMessage = cleared;
    director.waveClearedFlarePng = content_ui::widget(*cleared, "Flare", {0, 0}, {900, 160});
    director.waveClearedFlarePng->add<engine::Image>().color = {0.2f, 1, 0.3f, 0.5f};
    director.waveClearedTxtRoot = content_ui::widget(*cleared, "TextRoot", {0, 0}, {900, 160});
    director.waveClearedTxt = content_ui::label(*director.waveClearedTxtRoot, "Text", {0, 0}, {900, 160}, 56).self();
    cleared->setActive(false);

    Ref<SceneObject> boss = content_ui::widget(*canvas, "BossIncoming", {0, -100}, {700, 200});
    director.bossMsgRoot = boss;
    Ref<SceneObject> flare = content_ui::widget(*canvas, "BossFlare", {0, -100}, {700, 200});
    flare->add<engine::Image>().color = {1, 0.1f, 0.1f, 1};
    director.flareBossMsgRoot = flare->add<engine::UiGroup>().self();
    Ref<SceneObject> pictures = content_ui::widget(*boss, "Pictures", {0, 0}, {200, 200});
    Ref<SceneObject> picture = content_ui::widget(*pictures, "ZombieBoss", {0, 0}, {200, 200});
    picture->add<engine::Image>().color = {0.6f, 0.2f, 0.2f, 1};
    director.waveConfig[1].bossIntroSprites = {picture};
    boss->setActive(false);

    director.AllBossesinfoPanel = panel(*canvas, "AllBossesInfoPanel", "The bosses of the town", director, "OpenBossInfoPanel");
    director.bossIntroPanel = panel(*canvas, "BossIntroPanel", "A boss is coming", director, "OpenInfoPanelBoss");
    director.waveIntroPanel = panel(*canvas, "WaveInfoPanel", "Survive the waves", director, "OpenInfoPanel");

    // Sounds: the one-shots play flat at the director; the music, the boss tension and the report's
    // count-up are sources of its own.
    auto clips = [](std::initializer_list<const char*> names) {
        std::vector<engine::AudioClip> out;
        for (const char* name : names) out.push_back(engine::AudioClip::find(name));
        return out;
    };
    director.waveStartSFX = clips({"ZombieWaveStart", "ZombieRoar"});
    director.waveIncomingSFX = clips({"ZombieWaveIncoming", "ZombieRoar"});
    director.npcKillSFX = clips({"ZombieKill", "NpcDie1", "NpcDie2"});
    director.waveCompleteSFX = clips({"ZombieWaveCleared"});
    director.readyGoSFX = clips({"ZombieReadyGo"});
    director.wavePanelOpenSFx = engine::AudioClip::find("ZombiePanelOpen");
    director.wavePanelCloseSFx = engine::AudioClip::find("ZombiePanelClose");
    director.waveSurvivaPanelOpenSfx = engine::AudioClip::find("ZombiePanelOpen");
    director.waveSurvivaPanelCloseSfx = engine::AudioClip::find("ZombiePanelClose");
    director.counterSfX = engine::AudioClip::find("UiClick");
    director.counterEndSFX = engine::AudioClip::find("UiConfirm");
    auto source = [&](const char* name, const char* clip, bool loop, bool playNow) {
        Ref<SceneObject> s = SceneObject::create(name, *o);
        auto& a = s->add<engine::AudioSource>();
        a.clip = engine::AudioClip::find(clip);
        a.loop = loop;
        a.playOnEnable = playNow;
        a.spatialBlend = 0.0f;
        return engine::Ref<engine::AudioSource>(&a);
    };
    director.bgSoound = source("Music", "ZombieAmbience", true, true);
    director.tensionSFX = source("BossTension", "ZombieTension", true, false);
    director.currentSFXCounter = source("CountUp", "ZombieCountUp", true, false);

    SceneObject::create("ZombieModeLinks")->add<ZombieModeLinks>().director = director;
    o->setActive(true);
}

}  // namespace zombie_content
