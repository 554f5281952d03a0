/*
 * Checks the static fields of GameUtils: what they hold at launch, that written values outlive a
 * scene load, and that a new engine world puts the launch values back. One table gives each field
 * a check and a write, and offLaunch() turns the checks into a list of names that the first two
 * tests compare. The writes need a running world, because one of them creates a scene object. The
 * remaining tests pin the numbers behind two enums and the internet answer for three reachability
 * states.
 */
#include "frontend/GameUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/core/scenes.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/testing/world.h"

// A scene with nothing in it, so the load in the survival test changes the active scene without
// scene code of its own touching a static.
ENGINE_SCENE(GameUtilsTestScene) {}

namespace {

// One row per static. A row is useful only if its write makes its check answer false, which the
// survival test asserts for every row before relying on it.
struct Static {
    const char* name;
    // True while the field holds its launch value, so a field that starts as true is returned as
    // it is and one that starts as false is negated.
    std::function<bool()> atLaunchValue;
    std::function<void()> write;  // some other value
};

const std::vector<Static>& statics() {
    using G = GameUtils;
    // Built once, on the first call, but the lambdas read the fields each time they run, so the
    // same table serves every world. The whole-number rows write 7, which none of them has at
    // launch; a new row has to keep its written value different too. The two enum rows also
    // compare the underlying number, 8 and 2, so renumbering the enum fails here even if the name
    // stays.
    static const std::vector<Static> table = {
        {"Latest_DisableMainMenuInterstial", [] { return !G::Latest_DisableMainMenuInterstial; }, [] { G::Latest_DisableMainMenuInterstial = true; }},
        {"Latest_DisableMainMenuInterstial_2", [] { return !G::Latest_DisableMainMenuInterstial_2; }, [] { G::Latest_DisableMainMenuInterstial_2 = true; }},
        {"Latest_DisableMainMenuInterstial_3", [] { return !G::Latest_DisableMainMenuInterstial_3; }, [] { G::Latest_DisableMainMenuInterstial_3 = true; }},
        {"Latest_ShowAd_AfterWavesCount", [] { return G::Latest_ShowAd_AfterWavesCount == 2; }, [] { G::Latest_ShowAd_AfterWavesCount = 7; }},
        {"Latest_MP_ShowAdAfterDeathCount", [] { return G::Latest_MP_ShowAdAfterDeathCount == 1; }, [] { G::Latest_MP_ShowAdAfterDeathCount = 7; }},
        {"ShowMPInterstialOnDeath", [] { return G::ShowMPInterstialOnDeath == 2; }, [] { G::ShowMPInterstialOnDeath = 7; }},
        {"openSpecialScreenRequest", [] { return !G::openSpecialScreenRequest; }, [] { G::openSpecialScreenRequest = true; }},
        {"userDirectedZoom", [] { return !G::userDirectedZoom; }, [] { G::userDirectedZoom = true; }},
        {"specialScreeToOpen", [] { return G::specialScreeToOpen == MenueScreenType::UnKnown && static_cast<int>(G::specialScreeToOpen) == 8; },
         [] { G::specialScreeToOpen = MenueScreenType::LevelSelectionScreenCampaign; }},
        {"prioritzeShopPanel", [] { return G::prioritzeShopPanel == ShopScreenType::Weapons && static_cast<int>(G::prioritzeShopPanel) == 2; },
         [] { G::prioritzeShopPanel = ShopScreenType::Gold; }},
        {"userPressedFPS", [] { return G::userPressedFPS; }, [] { G::userPressedFPS = false; }},
        {"isPlayerFiring", [] { return !G::isPlayerFiring; }, [] { G::isPlayerFiring = true; }},
        {"userDefinedZoomed", [] { return !G::userDefinedZoomed; }, [] { G::userDefinedZoomed = true; }},
        {"weaponStreakAcitve", [] { return !G::weaponStreakAcitve; }, [] { G::weaponStreakAcitve = true; }},
        {"InAutoShootTargetAim", [] { return !G::InAutoShootTargetAim; }, [] { G::InAutoShootTargetAim = true; }},
        {"currentSelectedStreak", [] { return G::currentSelectedStreak.generation() == 0; },
         [] { G::currentSelectedStreak = engine::refFromBase<WeaponBehavior>(engine::RefBase(&*engine::SceneObject::create("Streak"))); }},
        {"offerPanelsFrequency", [] { return G::offerPanelsFrequency == 0; }, [] { G::offerPanelsFrequency = 7; }},
        {"CampaignAdFrequency", [] { return G::CampaignAdFrequency == 0; }, [] { G::CampaignAdFrequency = 7; }},
        {"ModeSetting", [] { return G::ModeSetting == 3; }, [] { G::ModeSetting = 7; }},
        {"WeaponSetting", [] { return G::WeaponSetting == 1; }, [] { G::WeaponSetting = 7; }},
        {"ShowGameplayInterstitial", [] { return G::ShowGameplayInterstitial == 0; }, [] { G::ShowGameplayInterstitial = 7; }},
        {"GameplayInterstitialTime", [] { return G::GameplayInterstitialTime == 180; }, [] { G::GameplayInterstitialTime = 7; }},
        {"ShowGadsMe", [] { return G::ShowGadsMe == 0; }, [] { G::ShowGadsMe = 7; }},
        {"BannerRefreshRate", [] { return G::BannerRefreshRate == 60; }, [] { G::BannerRefreshRate = 7; }},
        {"SmallBannerIndex", [] { return G::SmallBannerIndex == 0; }, [] { G::SmallBannerIndex = 7; }},
        {"BigBannerIndex", [] { return G::BigBannerIndex == 0; }, [] { G::BigBannerIndex = 7; }},
        {"IAPFrequency", [] { return G::IAPFrequency == 2; }, [] { G::IAPFrequency = 7; }},
        {"PlayerXpMultiplier", [] { return G::PlayerXpMultiplier == 1.0f; }, [] { G::PlayerXpMultiplier = 2.5f; }},
        {"PlayerFallIndex", [] { return G::PlayerFallIndex == 0; }, [] { G::PlayerFallIndex = 7; }},
        {"DoHideLeftBannerAd", [] { return G::DoHideLeftBannerAd; }, [] { G::DoHideLeftBannerAd = false; }},
        {"CanShowInGameAd", [] { return G::CanShowInGameAd; }, [] { G::CanShowInGameAd = false; }},
        {"SelectedEpisodeNum", [] { return G::SelectedEpisodeNum == 1; }, [] { G::SelectedEpisodeNum = 7; }},
        {"SelectedMissionNum", [] { return G::SelectedMissionNum == 1; }, [] { G::SelectedMissionNum = 7; }},
        {"ModeSelectedName", [] { return G::ModeSelectedName.empty(); }, [] { G::ModeSelectedName = "ZombieMode"; }},
    };
    return table;
}

// Names of the statics that do not hold their launch value.
std::string offLaunch() {
    std::string out;
    // Goes in table order and puts a space after each name, so a failed comparison prints which
    // fields are off instead of a bare false.
    for (const Static& s : statics())
        if (!s.atLaunchValue()) out += std::string(s.name) + " ";
    return out;
}

TEST(GameUtilsDeathTest, FreshProcessStartsFromTheLaunchValues) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-runs the binary: a process of its own
    // The child process hands its result back as the exit code: 0 when the list is empty, 1
    // otherwise. No world is made first, so the check sees the values from static initialisation
    // and not those an engine start may put back.
    EXPECT_EXIT(std::exit(offLaunch().empty() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(GameUtils, WrittenValuesSurviveSceneLoadsAndANewEngineStartsOver) {
    {
        engine::test::World world;
        EXPECT_EQ(offLaunch(), "");
        for (const Static& s : statics()) s.write();
        // Without this check a write equal to the launch value would let the comparison after the
        // load pass for nothing.
        for (const Static& s : statics()) EXPECT_FALSE(s.atLaunchValue()) << s.name << ": the write changes it";
        // Holds every name at this point. A field reset by the load would drop out of the second
        // list and make the two differ. The streak row looks at the reference's generation, not at
        // whether its object still exists, so it stays in the list either way.
        const std::string written = offLaunch();
        engine::Scenes::load("GameUtilsTestScene");
        world.runFrames(2);
        // Stops the test if the scene did not change, since the next comparison would then prove
        // nothing.
        ASSERT_EQ(engine::Scenes::active()->name(), "GameUtilsTestScene");
        EXPECT_EQ(offLaunch(), written) << "a scene load resets nothing";
    }
    engine::test::World next;
    EXPECT_EQ(offLaunch(), "");
}

TEST(GameUtils, ScreenAndShopTypesKeepTheirNumbers) {
    // The casts go from number to name, so a member inserted in the middle shifts the later ones
    // and fails. The count of 25 catches one added at the end, after number 24.
    EXPECT_EQ(engine::enumName(static_cast<MenueScreenType>(24)), "MultiplayerMatchMakingScreen_BR");
    EXPECT_EQ(engine::enumName(static_cast<MenueScreenType>(10)), "LevelSelectionScreenCampaign");
    EXPECT_EQ(engine::enumValues<MenueScreenType>().size(), 25u);
    EXPECT_EQ(engine::enumName(static_cast<ShopScreenType>(4)), "FreeStuff");
    EXPECT_EQ(engine::enumName(static_cast<ShopScreenType>(0)), "Gold");
}

TEST(GameUtils, InternetIsAvailableUnlessNotReachable) {
    engine::test::World world;
    engine::test::TempFolder folder;
    // The platform comes back as a reference, so the loop changes the running one that the query
    // reads.
    engine::Platform& platform = engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
    const std::pair<engine::Reachability, bool> cases[] = {
        {engine::Reachability::NotReachable, false},
        {engine::Reachability::CarrierData, true},
        {engine::Reachability::LocalNetwork, true},
    };
    for (const auto& [reachability, available] : cases) {
        SCOPED_TRACE(engine::reachabilityName(reachability));
        platform.setReachability(reachability);
        // Asked again after each change: an answer kept from the first row, false, would fail the
        // second.
        EXPECT_EQ(GameUtils::isInternetAvailble(), available);
    }
}

}  // namespace
