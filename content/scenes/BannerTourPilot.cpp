// A developer's tour of the banners on "ServicesTest": the small banner through the facade, the
// medium rectangle asked with a result callback as an ad placement asks for it, a tap on the
// rectangle, both hidden, the small one shown again, then the end of the run.
#include <string>

#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/BannerAdUnit.h"

namespace {

void bannerTourPilotSay(const std::string& text) { engine::logInfo("[BannerTour] " + text); }

const char* state(bool displayed) { return displayed ? "displayed" : "hidden"; }

// What the screen shows of a banner.
bool onScreen(const BannerAdUnit* unit) { return unit && unit->mBannerAd && unit->mBannerAd->displayed(); }

class BannerTourPilot : public engine::Autopilot {
public:
    void frameStart() override {
        if (keyUpNext) {
            engine::Input::source().keyUp(engine::Key::F10);
            keyUpNext = false;
        }
        AdsHandler* facade = AdsHandler::instance.get();
        AdNetworkManager* core = AdNetworkManager::Instance();
        if (!facade || !core || !core->_smartBannerAd) return;   // the ads have not started yet
        const double now = engine::realTime();
        switch (step) {
            case 0:
                if (now < 3.0) return;
                facade->ShowAdBannerAd();
                break;
            case 1:
                if (now < 4.0) return;
                core->ShowRectBanner([](AdsResult result) { bannerTourPilotSay(std::string("result ") + engine::enumName(result)); });
                break;
            case 2:
                if (now < 6.0) return;
                engine::Input::source().keyDown(engine::Key::F10);   // the user taps the rectangle
                keyUpNext = true;
                break;
            case 3:
                if (now < 20.0) return;
                facade->HideAds();
                break;
            case 4:
                if (now < 22.0) return;
                facade->ShowAdBannerAd();
                break;
            case 5:
                if (now < 30.0) return;
                engine::App::quit();
                break;
            default: return;
        }
        ++step;
    }

    void frameEnd() override {
        const AdNetworkManager* core = AdNetworkManager::Instance();
        if (!core) return;
        const bool small = onScreen(core->_smartBannerAd.get()), rect = onScreen(core->_rectBannerAd.get());
        if (reported && small == smallShown && rect == rectShown) return;
        reported = true;
        smallShown = small;
        rectShown = rect;
        bannerTourPilotSay(std::string("small ") + state(small) + " rect " + state(rect));
    }

private:
    bool keyUpNext = false;
    int step = 0;
    bool reported = false, smallShown = false, rectShown = false;
};

}  // namespace

ENGINE_AUTOPILOT(BannerTour, BannerTourPilot, "ServicesTest: a tour of the banners (the small one, the medium rectangle, a tap, hidden and shown again)")
