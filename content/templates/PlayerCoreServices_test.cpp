/*
 * Loads small scenes built by the service builder and checks the services as they run, through
 * their static `instance` pointers. Two scenes differ only in the ads flag; the tests that don't
 * concern ads use the one without it. Each test makes its own world before loading a scene, then
 * steps frames or runs to a given time, because the services set themselves up and do their work
 * over time and not during the load.
 */
#include "content/templates/PlayerCoreServices.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/CheckForGameplayAd.h"
#include "services/util/GenericUIDPooler.h"
#include "services/util/SoundsManager.h"

// The identifier pool argument is left at its default, so both scenes carry the pool and differ
// only in the ads facade.
ENGINE_SCENE(PlayerCoreServicesWithAds) {
    engine::Ref<engine::SceneObject> root = engine::SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*root, true);
}
ENGINE_SCENE(PlayerCoreServicesWithoutAds) {
    engine::Ref<engine::SceneObject> root = engine::SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*root, false);
}

namespace {

TEST(PlayerCoreServices, SoundRingOfTwoSources) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("PlayerCoreServicesWithoutAds"));
    world.frame();
    ASSERT_TRUE(SoundsManager::instance);
    SoundsManager& ring = *SoundsManager::instance;
    ASSERT_EQ(ring.pooledAudioSources.size(), 2u);
    const engine::AudioClip a = engine::Audio::addClip("ServicesA", {2.0f});
    const engine::AudioClip b = engine::Audio::addClip("ServicesB", {2.0f});
    const engine::AudioClip c = engine::Audio::addClip("ServicesC", {2.0f});
    for (const engine::AudioClip& clip : {a, b, c}) ring.PlaySound(clip);
    ring.PlaySound(engine::AudioClip());   // no clip: ignored, the ring stays where it is
    world.frame();
    // With two sources, a goes to source 0, b to source 1, and c wraps round to source 0 and
    // replaces a.
    EXPECT_EQ(ring.pooledAudioSources[0]->clip, c);
    EXPECT_EQ(ring.pooledAudioSources[1]->clip, b);
    EXPECT_TRUE(ring.pooledAudioSources[0]->isPlaying());
    EXPECT_TRUE(ring.pooledAudioSources[1]->isPlaying());
    // The counter isn't wrapped: three sounds leave it at 3, while the index used is its remainder
    // by 2. The empty clip must not count, or it would read 4 here.
    EXPECT_EQ(ring.currentPooledSource, 3);
}

TEST(PlayerCoreServices, IdentifierPoolServesUidOneAndNothingForUidTwo) {
    engine::test::World world;
    engine::LogCapture log;
    ASSERT_TRUE(engine::Scenes::load("PlayerCoreServicesWithoutAds"));
    world.frame();
    ASSERT_TRUE(GenericUIDPooler::instance);
    GenericUIDPooler& pooler = *GenericUIDPooler::instance;
    engine::Ref<engine::SceneObject> early = pooler.GetPooledItem(1);   // before the fill: made now
    ASSERT_TRUE(early);
    // An item is handed out inactive; whoever asks for it must switch it on.
    EXPECT_FALSE(early->activeSelf());

    world.runUntil(2.0);
    // The fill adds its full three copies even though one item was already made on request, and
    // that one is in use and not in the list.
    EXPECT_EQ(pooler.PooledContainers[0].pooledItems.size(), 3u);
    EXPECT_TRUE(log.contains("No Object availabel To Instantiate with UID : 2"));
    EXPECT_FALSE(pooler.GetPooledItem(2));

    // Used and put away: back in its container a moment later.
    early->setActive(true);
    world.frame();
    early->setActive(false);
    // The return isn't immediate, so the test allows 0.2 s of unscaled time after the switch-off.
    world.runUntil(engine::unscaledTime() + 0.2);
    // The three filled copies plus the returned early one: the container may grow past its
    // `poolSize`.
    EXPECT_EQ(pooler.PooledContainers[0].pooledItems.size(), 4u);
}

TEST(PlayerCoreServices, GameplayAdTimerOpensItsDialog) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("PlayerCoreServicesWithoutAds"));
    world.runFrames(2);
    ASSERT_TRUE(CheckForGameplayAd::instance);
    engine::Ref<engine::SceneObject> dialog = CheckForGameplayAd::instance->adShowwingDialog;
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->activeSelf());
    // This pins only that the dialog opens at some point after the first two frames and by 181 s,
    // not the exact interval.
    world.runUntil(181.0);
    EXPECT_TRUE(dialog->activeSelf());
}

TEST(PlayerCoreServices, AdsFacadeOnlyInTheVariantThatAsksForIt) {
    {
        // The inner scope ends this world before the next one is made, so the two variants never
        // run side by side.
        engine::test::World world;
        ASSERT_TRUE(engine::Scenes::load("PlayerCoreServicesWithoutAds"));
        world.runFrames(2);
        EXPECT_FALSE(AdsHandler::instance);
    }
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("PlayerCoreServicesWithAds"));
    world.runFrames(2);
    ASSERT_TRUE(AdsHandler::instance);
    const engine::Ref<AdsHandler> facade = AdsHandler::instance;
    EXPECT_TRUE(facade->object().scene()->isPersistent());
    ASSERT_TRUE(SoundsManager::instance);
    EXPECT_FALSE(SoundsManager::instance->object().scene()->isPersistent()) << "the scene's services stay in it";

    // Loading the scene again keeps the first facade and nothing else from before.
    ASSERT_TRUE(engine::Scenes::load("PlayerCoreServicesWithAds"));
    world.runFrames(3);
    EXPECT_EQ(AdsHandler::instance, facade);
    // Comparing `instance` alone would miss a second facade left beside the kept one, so the
    // objects are counted too.
    std::vector<AdsHandler*> facades;
    engine::findAllOfType(facades, true);
    EXPECT_EQ(facades.size(), 1u);
}

}  // namespace
