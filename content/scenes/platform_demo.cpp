// PlatformDemo: walks the platform services the way the game uses them (consent, ads start, an
// interstitial and a rewarded show, two analytics events, a remote fetch and activation) and
// quits, so a headless run prints a short, fixed transcript.
#include "content/scenes/greybox.h"
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/platform/ads/ads_service.h"
#include "engine/platform/ads/consent_service.h"
#include "engine/platform/analytics/analytics_service.h"
#include "engine/platform/device/device_service.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/remote_config/remote_config_service.h"

namespace {

using namespace engine;

// Demo ad units: fake identifiers, as everywhere in the repository.
constexpr const char* kInterstitialUnit = "demo-interstitial-0001";
constexpr const char* kRewardedUnit = "demo-rewarded-0002";

// The demo is one chain of callbacks: consent update, consent form, ads start, interstitial,
// rewarded ad, analytics, remote fetch, quit. A step is started from the completion of the one
// before it, which keeps the steps in order. The posted lambdas hold a bare `this`, so the
// component has to outlive any step still pending.
class PlatformDemo : public Component {
    ENGINE_COMPONENT(PlatformDemo, Component)

protected:
    void onStart() override {
        // The runner starts the platform on the run's data folder before the first scene.
        platform = PlatformRuntime::current();
        // The device service that quits the run is reached through the platform, so without one
        // this path logs and starts no step.
        if (!platform) {
            logError("platform demo: no platform services are running");
            return;
        }
        say("consent update");
        // The error arrives by reference, so the inner lambda captures its own copy for use after
        // this callback has returned.
        platform->consent().update(false, [this](const std::optional<std::string>& error) {
            MainThread::post([this, error] { consentUpdated(error); });
        });
    }

private:
    static void say(const std::string& line) { logInfo("platform demo: " + line); }

    void consentUpdated(const std::optional<std::string>& error) {
        // An error ends the chain: fail() logs and quits, and the form is not run.
        if (error) return fail("consent update failed: " + *error);
        say(std::string("consent status ") + consentStatusName(platform->consent().status()));
        platform->consent().runForm([this](const std::optional<std::string>& formError) {
            MainThread::post([this, formError] { formDone(formError); });
        });
    }

    void formDone(const std::optional<std::string>& error) {
        if (error) return fail("consent form failed: " + *error);
        say(std::string("consent ") + consentStatusName(platform->consent().status()));
        // The consent status above is logged, not tested; whether ads may start is left to
        // initialize(), which reports a refusal through startError.
        platform->ads().initialize([this](const std::optional<std::string>& startError) {
            MainThread::post([this, startError] {
                if (startError) return fail("ads start refused: " + *startError);
                say("ads started");
                load(AdFormat::Interstitial, kInterstitialUnit);
            });
        });
    }

    void load(AdFormat format, const char* unit) {
        // The format travels with the callback because both ads share this method. Copying the
        // shared pointer into the post keeps the ad alive until loaded() runs.
        platform->ads().load(format, unit, {}, [this, format](std::shared_ptr<FullScreenAd> ad,
                                                              const std::optional<std::string>& error) {
            MainThread::post([this, format, ad, error] { loaded(format, ad, error); });
        });
    }

    void loaded(AdFormat format, std::shared_ptr<FullScreenAd> ad, const std::optional<std::string>& error) {
        // A null ad, not the error, decides failure; the fallback text covers a null ad that comes
        // without an error.
        if (!ad) return fail(std::string(adFormatName(format)) + " did not load: " + error.value_or("no error object"));
        say(std::string(adFormatName(format)) + " loaded");
        // Holds the ad after this method's own pointer is gone, while it is on screen; closed()
        // lets it go.
        current = ad;
        FullScreenAdEvents events;
        events.opened = [format] { MainThread::post([format] { say(std::string(adFormatName(format)) + " opened"); }); };
        events.closed = [this, format] { MainThread::post([this, format] { closed(format); }); };
        events.failedToShow = [this](const std::string& m) { MainThread::post([this, m] { fail("show failed: " + m); }); };
        // The handlers go in before show(), so that an early opened or failed event finds them in
        // place.
        ad->setEvents(events);
        if (format == AdFormat::Rewarded)
            ad->show([](const AdReward& r) {
                MainThread::post([r] { say("reward " + std::to_string(r.amount) + " " + r.type); });
            });
        else
            ad->show();
    }

    void closed(AdFormat format) {
        say(std::string(adFormatName(format)) + " closed");
        current.reset();
        // The interstitial's close sends the rewarded ad through the same load, loaded, closed
        // path; the rewarded ad's close falls through to the finish. Both ads have therefore
        // closed by the time the count of 2 is logged.
        if (format == AdFormat::Interstitial) return load(AdFormat::Rewarded, kRewardedUnit);
        AnalyticsService& analytics = platform->analytics();
        analytics.log("demo_ads_watched", "count", 2);
        analytics.log("demo_finished");
        say("two analytics events logged");
        // thenOnMain takes the place of the MainThread::post used in the other callbacks.
        platform->remoteConfig().fetchThenActivate().thenOnMain([this](const PlatformTask<bool>& t) {
            if (!t.completed()) return fail("remote fetch failed: " + t.error());
            // A completed task can still hold false, which prints "unchanged"; the message text is
            // read in both cases.
            say(std::string("remote values ") + (t.value() ? "activated" : "unchanged") + ", welcome_message \"" +
                platform->remoteConfig().getText("welcome_message") + "\"");
            platform->device().quit();
        });
    }

    // The failure exit of the chain: it quits so that a run does not wait for a step that will
    // never start. It does not stop its caller, which has to return by itself.
    void fail(const std::string& why) {
        logError("platform demo: " + why);
        platform->device().quit();
    }

    Platform* platform = nullptr;
    std::shared_ptr<FullScreenAd> current;
};

}  // namespace

ENGINE_SCENE(PlatformDemo, Demo,
             "the simulated platform services: consent, ads, analytics, remote configuration") {
    SceneObject::create("Platform Demo")->add<PlatformDemo>();
    // Nothing of the demo is in the world: a ground under the sky, where banners show on top.
    greybox::prop("Ground", "Box", {0, -0.5f, 10}, {40, 1, 40}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    greybox::viewCamera({0, 2, -6}, {0, 0.5f, 6});
}
