/*
 * Drives the video counter through its three forms: with a weapon, with a skin and with no asset.
 * Each test builds an inactive counter, sets its asset or needed count, and then activates it,
 * which loads and shows the counts. Stored values, label texts, completions and recorded ad events
 * are then compared after each simulated video.
 */
#include "frontend/shop/GetFreeGun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/testing/temp_content.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "frontend/shop/SkinsAssetFile.h"
#include "modes/botmatch/testing/bot_match_content.h"

namespace free_gun_test {

class FreeGun : public engine::test::TempContentRoot {
protected:
    void SetUp() override {
        // The base set-up comes first, because the asset files below are written into the content
        // root it prepares.
        TempContentRoot::SetUp();
        // Value 25 is Mp5_1, which is why the weapon test looks for the key "Mp5_1WVIDEO".
        write("data/CustomGunsDetail/Smg.json", "{\"weaponName\": 25, \"watchVideos\": 3}");
        write("data/SkinsAssetFile/Elite.json", "{\"Name\": \"EliteSkin\", \"watchVideos\": 2}");
    }
};

GetFreeGun& counter(const char* uid) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Counter");
    // Kept inactive so that onEnable does not run before the test has filled in the asset and the
    // labels.
    o->setActive(false);
    auto& c = o->add<GetFreeGun>();
    c.UID = uid;
    c.adsCountTxt = engine::SceneObject::create("Needed", *o)->add<engine::Text>();
    c.currentWatchedAdsCountTxt = engine::SceneObject::create("Watched", *o)->add<engine::Text>();
    return c;
}

int countOf(const std::vector<std::string>& events, const char* name) {
    return static_cast<int>(std::count(events.begin(), events.end(), name));
}


TEST_F(FreeGun, AWeaponCounterStoresEachVideoAndCompletesOnceOnTheLast) {
    engine::test::World world;
    bot_match_test::RecordingAds ads;
    world.runFrames(2);
    GetFreeGun& c = counter("WVIDEO");
    c.customGunDetail = engine::AssetRef<CustomGunsDetail>::load("Smg");
    int completed = 0;
    c.onCountComplete.add([&] { ++completed; });
    // Activation triggers RefreshScript, which replaces the default needed count of 0 with the
    // asset's 3.
    c.object().setActive(true);
    EXPECT_EQ(c.adsCount, 3);
    EXPECT_EQ(c.adsCountTxt->text, "/3");
    EXPECT_EQ(c.currentWatchedAdsCountTxt->text, "0");
    for (int watched = 1; watched <= 3; ++watched) {
        c.VideoWatched();
        EXPECT_EQ(engine::Prefs::getInt("Mp5_1WVIDEO"), watched);
        EXPECT_EQ(completed, watched == 3 ? 1 : 0);
    }
    EXPECT_EQ(c.currentWatchedAdsCountTxt->text, "3");
    // A fourth video goes past the needed 3: the completion count stays at 1, yet the ad event is
    // still logged, hence 4 events below.
    c.VideoWatched();
    EXPECT_EQ(completed, 1) << "watching more does not complete again";
    EXPECT_EQ(countOf(ads.events(), "RewardedAd_penal_Gun"), 4);
}

TEST_F(FreeGun, ASkinCounterIsKeyedByTheSkinsNameAndLogsItsOwnEvent) {
    engine::test::World world;
    bot_match_test::RecordingAds ads;
    world.runFrames(2);
    // One video is already stored before the counter wakes, so a single further one reaches the
    // needed 2.
    engine::Prefs::setInt("EliteSkinCVIDEO", 1);
    GetFreeGun& c = counter("CVIDEO");
    c.CharacterSkinFile = engine::AssetRef<SkinsAssetFile>::load("Elite");
    c.object().setActive(true);
    EXPECT_EQ(c.adsCount, 2);
    EXPECT_EQ(c.currentWatchedAdsCount, 1);
    engine::LogCapture log;
    c.VideoWatched();
    EXPECT_EQ(engine::Prefs::getInt("EliteSkinCVIDEO"), 2);
    EXPECT_TRUE(log.contains("video watched for CVIDEO"));
    EXPECT_EQ(countOf(ads.events(), "RewardedAd_penal_Character"), 1);
    EXPECT_EQ(countOf(ads.events(), "RewardedAd_penal_Gun"), 0);
}

TEST_F(FreeGun, ACounterWithoutAssetKeepsItsNeededCountAndResets) {
    engine::test::World world;
    bot_match_test::RecordingAds ads;
    world.runFrames(2);
    GetFreeGun& c = counter("CrateTry");
    // Set by hand because no asset supplies it; the check after activation proves that the refresh
    // leaves it alone.
    c.adsCount = 2;
    int completed = 0;
    c.onCountComplete.add([&] { ++completed; });
    c.object().setActive(true);
    EXPECT_EQ(c.adsCount, 2);
    c.VideoWatched();
    c.VideoWatched();
    EXPECT_EQ(completed, 1);
    // Without an asset the key is the UID alone, which is also the key that ResetMe clears.
    EXPECT_EQ(engine::Prefs::getInt("CrateTry"), 2);
    EXPECT_EQ(countOf(ads.events(), "RewardedAd_penal_Gun") + countOf(ads.events(), "RewardedAd_penal_Character"), 0);
    c.ResetMe();
    // The reset reaches the count in memory only through this reload.
    c.RefreshScript();
    EXPECT_EQ(c.currentWatchedAdsCount, 0);
}

}  // namespace free_gun_test
