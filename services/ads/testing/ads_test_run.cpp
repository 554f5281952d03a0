/*
 * Starts the simulated platform with its journal on, brings up the app services and answers the
 * tests' questions by filtering that journal. Configurations are loaded from test data and
 * adjusted per ad unit before a run begins. The run then advances only when the test runs frames,
 * and each query rereads the journal, so its answer covers everything recorded up to that moment.
 * The closing check combines the journal with the captured log.
 */
#include "services/ads/testing/ads_test_run.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/data/assets.h"
#include "engine/data/content.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "services/ads/AdIds.h"
#include "services/ads/AdNetworkManager.h"

namespace {

bool isBannerCall(const engine::JournalEntry& e) {
    return e.service == "banner" && (e.operation == "create" || e.operation == "load" || e.operation == "destroy");
}

// Both service and operation must match exactly, which leaves out the callbacks that the same
// services record.
bool isCallIntoSdk(const engine::JournalEntry& e) {
    if (e.service != "ads" && e.service != "consent") return false;
    for (const char* op : {"update", "run form", "initialize", "initialize refused", "load", "show", "destroy"})
        if (e.operation == op) return true;
    return false;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is
// never scanned.
bool startsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

}  // namespace

// A missing file fails the test but does not stop it: an empty JSON object is parsed instead, so
// the optional is never read without a value.
engine::PlatformConfig adsTestConfig(const std::string& name) {
    const std::optional<std::string> text = engine::Content::readFile("testdata/ads/" + name + ".json");
    EXPECT_TRUE(text) << "no test configuration " << name;
    return engine::parsePlatformConfig(text ? *text : std::string("{}"), {});
}

// The configuration is taken by value, so the caller's copy stays as it was. A unit without a
// script starts from a copy of the default one, which keeps the edit from reaching other units.
engine::PlatformConfig withUnit(engine::PlatformConfig config, const std::string& unit,
                                const std::function<void(engine::AdUnitScript&)>& edit) {
    engine::AdUnitScript script = config.ads.units.count(unit) ? config.ads.units[unit] : config.ads.defaultUnit;
    edit(script);
    config.ads.units[unit] = script;
    return config;
}

// Empty when the asset cannot be loaded.
std::vector<std::string> shippedAdIdentifiers() {
    const AdIds* ids = engine::AssetRef<AdIds>::load("AdIds").get();
    if (!ids) return {};
    return {ids->AppId, ids->bannerId, ids->bannerHfId, ids->bannerMfId, ids->rectBannerLfId, ids->rectBannerHfId,
            ids->rectBannerMfId, ids->interstitialIdHf, ids->interstitialIdMf, ids->interstitialIdLf,
            ids->rewardedHfId, ids->rewardedMfId, ids->rewardedLfId, ids->interstitialRewardHfId,
            ids->interstitialRewardMfId, ids->interstitialRewardLfId, ids->appOpenAdHfId, ids->appOpenAdMfId,
            ids->appOpenAdLfId};
}

AdsTestRun::AdsTestRun(engine::PlatformConfig config, const std::function<void(AdNetworkManager&)>& setUp,
                       const char* scene) {
    // Forced on whatever the configuration says, since every query below reads the journal.
    config.journal = true;
    platform = &engine::PlatformRuntime::start(folder.path(), config);
    if (scene) {
        engine::Scenes::load(scene);
        world.frame();   // the scene is built; its components start in the next frame
    } else {
        engine::create("AppServices");
    }
    // No frame runs between the manager's creation and this point, so `setUp` can still change
    // what its start will read.
    manager = AdNetworkManager::Instance();
    EXPECT_TRUE(manager) << "no ads core";
    if (manager && setUp) setUp(*manager);
}

AdNetworkManager& AdsTestRun::core() const { return *manager; }

void AdsTestRun::runFor(double seconds) { world.runUntil(engine::realTime() + seconds); }

// Press and release each get a frame of their own, so the key is seen held for one frame before it
// goes up.
void AdsTestRun::tap(engine::Key key) {
    engine::Input::source().keyDown(key);
    world.frame();
    engine::Input::source().keyUp(key);
    world.frame();
}

std::vector<std::string> AdsTestRun::calls() const {
    std::vector<std::string> out;
    for (const engine::JournalEntry& e : platform->journal().entries())
        if (isCallIntoSdk(e)) out.push_back(e.service + " " + e.operation + (e.arguments.empty() ? "" : " " + e.arguments));
    return out;
}

// The added space makes the format match as a whole word, so "inter" does not pick up
// "interstitial" loads.
std::vector<double> AdsTestRun::loadTimes(const std::string& format) const {
    std::vector<double> out;
    for (const engine::JournalEntry& e : platform->journal().find("ads", "load"))
        if (startsWith(e.arguments, format + " ")) out.push_back(e.time);
    return out;
}

// The unit starts after the format and one space: for "rewarded" that is position 9.
std::vector<std::string> AdsTestRun::loadedUnits(const std::string& format) const {
    std::vector<std::string> out;
    for (const engine::JournalEntry& e : platform->journal().find("ads", "load"))
        if (startsWith(e.arguments, format + " ")) out.push_back(e.arguments.substr(format.size() + 1));
    return out;
}

std::vector<std::string> AdsTestRun::shows() const {
    std::vector<std::string> out;
    for (const engine::JournalEntry& e : platform->journal().find("ads", "show")) out.push_back(e.arguments);
    return out;
}

int AdsTestRun::count(const std::string& service, const std::string& operation) const {
    return static_cast<int>(platform->journal().count(service, operation));
}

std::vector<std::string> AdsTestRun::banners(const std::string& operation) const {
    std::vector<std::string> out;
    for (const engine::JournalEntry& e : platform->journal().find("banner", operation)) out.push_back(e.arguments);
    return out;
}

// Callbacks are exempt from the thread check because the SDK may report on its own thread.
// Identifiers are searched for in full, so a masked one in the log passes.
void AdsTestRun::expectSoundRun() const {
    for (const engine::JournalEntry& e : platform->journal().entries()) {
        if (!isCallIntoSdk(e) && !isBannerCall(e)) continue;
        EXPECT_EQ(e.thread, "main") << e.service << " " << e.operation << " at " << e.time;
    }
    EXPECT_EQ(count("ads", "initialize refused"), 0);
    const std::vector<std::string> ids = shippedAdIdentifiers();
    for (const engine::LogLine& line : log.lines()) {
        for (const std::string& id : ids)
            EXPECT_EQ(line.text.find(id), std::string::npos) << "an identifier in \"" << line.text << "\"";
    }
}
