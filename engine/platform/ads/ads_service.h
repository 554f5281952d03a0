#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/ads/consent_service.h"

namespace engine {

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, AppOpen };
const char* adFormatName(AdFormat f);

struct AdRequest {
    std::vector<std::string> keywords;
};

struct AdReward {
    std::string type;
    int amount = 0;
};

// Events of one full-screen ad, raised on the SDK thread.
struct FullScreenAdEvents {
    std::function<void()> clicked;
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void(const std::string& message)> failedToShow;
};

// A loaded full-screen ad. Nothing is raised after destroy().
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual AdFormat format() const = 0;
    virtual void setEvents(FullScreenAdEvents events) = 0;
    virtual bool canShow() const = 0;
    virtual void show() = 0;
    // Rewarded kinds: `reward` runs at most once per show, when the user watched to the end.
    virtual void show(std::function<void(const AdReward&)> reward) = 0;
    virtual void destroy() = 0;
    // The user taps the ad while it is up (tests, a developer key).
    virtual void click() = 0;
};

// A load ends with an ad, or with an error message, or with an error that carries no object
// (both empty).
using AdLoadCallback = std::function<void(std::shared_ptr<FullScreenAd> ad, const std::optional<std::string>& error)>;

enum class BannerSize { Adaptive, MediumRectangle };
enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center, Custom };

// Density-independent pixels, origin at the screen's top left.
struct BannerRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// Events of a banner slot, raised on the SDK thread.
struct BannerEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> loadFailed;
    std::function<void(long long microUnits, const std::string& currency)> paid;
    std::function<void()> impression;
    std::function<void()> fullScreenOpened;
    std::function<void()> fullScreenClosed;
};

// A banner view. New slots are visible; hide lasts until show; it is displayed when visible and
// loaded. Calls on a destroyed slot only warn.
class BannerSlot {
public:
    virtual ~BannerSlot() = default;
    virtual void setEvents(BannerEvents events) = 0;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual void setPosition(BannerPosition preset) = 0;
    virtual BannerRect rect() const = 0;
    virtual bool displayed() const = 0;
    // The user taps the banner (tests, a developer key): full-screen opened, later closed.
    virtual void click() = 0;
};

// The mobile ads SDK. Refuses to start before consent; refuses loads before start.
class AdsService {
public:
    virtual ~AdsService() = default;

    // Completes on the SDK thread; a repeat completes again without restarting.
    virtual void initialize(PlatformErrorCallback done) = 0;
    virtual bool initialized() const = 0;

    virtual void load(AdFormat format, const std::string& unitId, const AdRequest& request, AdLoadCallback done) = 0;

    virtual std::shared_ptr<BannerSlot> createBanner(const std::string& unitId, BannerSize size, BannerPosition preset) = 0;
    virtual std::shared_ptr<BannerSlot> createBanner(const std::string& unitId, BannerSize size, float x, float y) = 0;
    // The user taps the banner on screen (a developer key): clicks the newest displayed slot.
    // False when no slot is displayed.
    virtual bool clickDisplayedBanner() = 0;

    // The banner size in density-independent pixels for the current screen.
    virtual BannerRect bannerSize(BannerSize size) const = 0;
};

// Where a banner of `width` × `height` sits for a preset on a screen with a safe area.
BannerRect placeBanner(BannerPosition preset, float width, float height, float screenWidth, float screenHeight,
                       float safeLeft, float safeTop, float safeRight, float safeBottom);
// Full-width adaptive banner height for a screen width.
float adaptiveBannerHeight(float screenWidth);

}  // namespace engine
