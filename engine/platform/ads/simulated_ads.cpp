/*
 * Simulates a mobile ads SDK: scripted load and show outcomes are played back as scheduled tasks,
 * with journal entries and app pause requests along the way. The service owns one shared core,
 * while ads and banner slots point to it weakly and become inert once it is gone. A load draws the
 * unit's next outcome after its latency, and a show moves through open and finish. One mutex in
 * the core guards the changing state of the service and its handles; handlers are copied under it
 * and called after it is released, so they may call back in.
 */
#include "engine/platform/ads/simulated_ads.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>

namespace engine {

// These names go into the journal, where tests look for them. A value outside the enum gives "?".
const char* adFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::RewardedInterstitial: return "rewarded_interstitial";
        case AdFormat::AppOpen: return "app_open";
    }
    return "?";
}

// Rounds before clamping, so the result is a whole number from 50 to 90. A width of 360 gives 54.
float adaptiveBannerHeight(float screenWidth) {
    return std::clamp(std::round(screenWidth * 0.15f), 50.0f, 90.0f);
}

// Works out both edges and the centre on each axis, then picks a pair. The insets shift the centre
// too: with width 300 on a 360 screen and a left inset of 10, the slack is 50 and x becomes 10 +
// 25 = 35.
BannerRect placeBanner(BannerPosition preset, float width, float height, float screenWidth, float screenHeight,
                       float safeLeft, float safeTop, float safeRight, float safeBottom) {
    const float left = safeLeft;
    const float right = screenWidth - safeRight - width;
    const float centreX = safeLeft + (screenWidth - safeLeft - safeRight - width) * 0.5f;
    const float top = safeTop;
    const float bottom = screenHeight - safeBottom - height;
    const float centreY = safeTop + (screenHeight - safeTop - safeBottom - height) * 0.5f;
    switch (preset) {
        case BannerPosition::Top: return {centreX, top, width, height};
        case BannerPosition::Bottom: return {centreX, bottom, width, height};
        case BannerPosition::TopLeft: return {left, top, width, height};
        case BannerPosition::TopRight: return {right, top, width, height};
        case BannerPosition::BottomLeft: return {left, bottom, width, height};
        case BannerPosition::BottomRight: return {right, bottom, width, height};
        // A custom position has no coordinates here, so it falls back to the centre. The banner's
        // rect() handles Custom itself before it would call this.
        case BannerPosition::Center:
        case BannerPosition::Custom: return {centreX, centreY, width, height};
    }
    return {};
}

namespace {

constexpr const char* kNotInitialised = "not initialised";
constexpr const char* kNetworkError = "network error";
// In millionths of the currency unit, so 1500 is 0.0015 USD.
constexpr long long kPaidMicros = 1500;  // what one banner impression earns in the simulation

bool rewardedKind(AdFormat f) { return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial; }

// State shared by the service and every ad and slot it made. Ads hold it weakly, so a handle
// kept after the Platform is gone does nothing.
struct AdsCore {
    // Stores references, so the context and the consent service have to outlive the core.
    AdsCore(PlatformContext& c, ConsentService& cs) : ctx(c), consent(cs) {}

    PlatformContext& ctx;
    ConsentService& consent;
    // Guards the fields below as well as the mutable fields of the ads and slots. It is not
    // recursive, so nothing that locks it, such as started() or nextOutcome(), may be called while
    // it is held.
    std::mutex mutex;
    // Moves from Off to Starting to Started and does not go back.
    enum class Start { Off, Starting, Started } start = Start::Off;
    // Completions of the first start and of repeats that arrive while it is running, answered
    // together when it ends.
    std::vector<PlatformErrorCallback> waitingStarts;
    // Outcomes drawn so far per unit id. Full-screen ads and banners with the same id share one
    // count.
    std::map<std::string, std::size_t> loadsPerUnit;
    // Identifies the ad that holds the screen, null when none does. It is compared and never
    // dereferenced, so it does not need to keep the ad alive.
    const void* fullScreenUp = nullptr;
    std::vector<std::weak_ptr<BannerSlot>> banners;  // every slot created, oldest first

    // Returns a reference into the configuration; an id that is not listed uses the default unit.
    const AdUnitScript& unit(const std::string& id) const {
        auto it = ctx.config.ads.units.find(id);
        return it == ctx.config.ads.units.end() ? ctx.config.ads.defaultUnit : it->second;
    }

    // The unit's next load outcome: one per load, the last repeating.
    std::string nextOutcome(const std::string& id) {
        const auto& script = unit(id).load;
        // Besides giving a default, this early return keeps size() - 1 below from wrapping around
        // on an empty script.
        if (script.empty()) return "fill";
        std::lock_guard lock(mutex);
        const std::size_t n = loadsPerUnit[id]++;
        // With the script fill, no_fill the first load takes index 0, the second index 1, and the
        // third min(2, 1) = 1, which is no_fill again.
        return script[std::min(n, script.size() - 1)];
    }

    bool started() {
        std::lock_guard lock(mutex);
        return start == Start::Started;
    }

    // The id is masked before it reaches the journal. The consent flag is read at call time, so
    // the suffix reflects the latest update.
    std::string requestText(const std::string& unitId) const {
        return maskIdentifier(unitId) + (consent.underAge() ? " restricted" : "");
    }

    // Raises one event of an ad or slot: its handler is copied under the lock (nothing once the
    // unit is destroyed), the journal line written, then the handler called outside the lock.
    template <class Handler, class... Args>
    void raiseEvent(const bool& destroyed, const Handler& handler, const char* channel, const std::string& what,
                    const std::string& detail, Args&&... args) {
        Handler fn;
        {
            // The flag and the handler are passed by reference so that they are read here, under
            // the lock, and not when the caller builds the arguments.
            std::lock_guard lock(mutex);
            if (destroyed) return;
            fn = handler;
        }
        // The entry is written even when no handler is set, so the journal shows the event either
        // way.
        ctx.note(channel, what, detail);
        if (fn) fn(std::forward<Args>(args)...);
    }

    // Raises an event with the app pause pair in the configured order. Runs on the SDK thread.
    void raiseWithPause(bool paused, std::function<void()> raise) {
        // Used for opening with true and for closing with false. In the last order the event waits
        // for the next step so that the pause request goes out first, which means the state may
        // have changed by the time it is raised.
        switch (ctx.config.ads.pauseOrder) {
            case PauseOrder::None: raise(); break;
            case PauseOrder::AfterOpened:
                raise();
                ctx.requestAppPause(paused);
                break;
            case PauseOrder::BeforeOpened:
                ctx.requestAppPause(paused);
                ctx.scheduler.scheduleNextStep(std::move(raise));
                break;
        }
    }
};

// Interprets a load outcome: true with no error for a fill; otherwise the error (or none).
bool filled(const std::string& outcome, std::optional<std::string>& error) {
    // The caller passes an empty error, and error_without_object leaves it so: false with no error
    // is a failure that carries no message. "error:x" yields "x", and a misspelt outcome becomes
    // an error that names it.
    if (outcome == "fill") return true;
    if (outcome == "no_fill") error = "No fill.";
    else if (outcome.rfind("error:", 0) == 0) error = outcome.substr(6);
    else if (outcome != "error_without_object") error = "unknown load outcome " + outcome;
    return false;
}

// A single-use ad. show() claims the screen, open() raises the opening and schedules the end, and
// finish() frees the screen, rewards and raises the close. Queued tasks hold a strong reference,
// so a show runs to its end even if the game drops its handle; this requires the ad to be owned by
// a shared_ptr.
class SimulatedFullScreenAd final : public FullScreenAd, public std::enable_shared_from_this<SimulatedFullScreenAd> {
public:
    SimulatedFullScreenAd(std::weak_ptr<AdsCore> c, AdFormat f, std::string unit, AdUnitScript s)
        : core(std::move(c)), kind(f), unitId(std::move(unit)), script(std::move(s)) {}

    AdFormat format() const override { return kind; }

    // Replaces the whole set, so handlers left empty in the new one are gone.
    void setEvents(FullScreenAdEvents e) override {
        auto c = core.lock();
        if (!c) return;
        std::lock_guard lock(c->mutex);
        events = std::move(e);
    }

    // Speaks for this ad alone. Another ad on screen is not considered, so a show can still be
    // refused after this returned true.
    bool canShow() const override {
        auto c = core.lock();
        if (!c) return false;
        std::lock_guard lock(c->mutex);
        return script.canShow && !shown && !destroyed;
    }

    void show() override { startShow({}); }
    void show(std::function<void(const AdReward&)> onReward) override { startShow(std::move(onReward)); }

    void destroy() override {
        auto c = core.lock();
        if (!c) return;
        bool releasePause = false;
        {
            std::lock_guard lock(c->mutex);
            if (destroyed) return;
            destroyed = true;
            // Dropping the handlers also releases whatever they captured.
            events = {};
            reward = {};
            if (up) {
                up = false;
                if (c->fullScreenUp == this) c->fullScreenUp = nullptr;
                // True only if the show got as far as requesting a pause. The request itself is
                // made after the lock is released.
                releasePause = pauseSent;
            }
        }
        c->ctx.note("ads", "destroy", adFormatName(kind));
        // The show ends silently, but the game must not stay paused behind an ad that is gone.
        if (releasePause) c->ctx.requestAppPause(false);
    }

    void click() override {
        auto c = core.lock();
        if (!c) return;
        {
            std::lock_guard lock(c->mutex);
            if (!up || destroyed) return;
        }
        c->ctx.note("ads", "click", adFormatName(kind));
        auto self = shared_from_this();
        // Queued so that the handler runs on the SDK thread and not inside the caller. If the ad
        // is destroyed before then, raise() drops the event.
        c->ctx.scheduler.schedule(0.0, [self] { self->raise(&FullScreenAdEvents::clicked); });
    }

private:
    // Tests the reasons for refusal in a fixed order and claims the screen under the same lock, so
    // two shows cannot both find it free. Apart from the fault option and a destroyed ad, a
    // refusal is reported later through failedToShow.
    void startShow(std::function<void(const AdReward&)> rewardCallback) {
        auto c = core.lock();
        if (!c) return;
        if (c->ctx.config.ads.showThrows) throw std::runtime_error("ads: show failed (fault option)");
        std::string failure;
        {
            std::lock_guard lock(c->mutex);
            if (destroyed) {
                c->ctx.log(PlatformLogLevel::Warning, "ads: show on a destroyed ad ignored");
                return;
            }
            // The ad's own state is tested before the screen, so a used ad reports "already shown"
            // even while another is up. A refusal because of another ad leaves `shown` unset, and
            // the show can be tried again.
            if (!script.canShow) failure = "ad cannot be shown";
            else if (shown) failure = "ad already shown";
            else if (c->fullScreenUp) failure = "another full-screen ad is showing";
            else if (script.show.rfind("error:", 0) == 0) {
                failure = script.show.substr(6);
                shown = true;  // the SDK gave this ad its one chance
            }
            if (failure.empty()) shown = true;
            if (failure.empty()) {
                up = true;
                c->fullScreenUp = this;
                // Kinds that give no reward drop the callback here, so finish() needs no check of
                // the kind.
                reward = rewardedKind(kind) ? std::move(rewardCallback) : nullptr;
            }
        }
        c->ctx.note("ads", "show", std::string(adFormatName(kind)) + " " + c->requestText(unitId));
        auto self = shared_from_this();
        if (!failure.empty()) {
            c->ctx.scheduler.schedule(0.0, [self, failure] { self->raiseFailed(failure); });
            return;
        }
        c->ctx.scheduler.schedule(0.0, [self] { self->open(); });
    }

    // Answers for this moment only, since the lock is released on return. Later steps check again.
    bool live(const std::shared_ptr<AdsCore>& c) {
        std::lock_guard lock(c->mutex);
        return !destroyed;
    }

    void open() {
        auto c = core.lock();
        if (!c || !live(c)) return;
        {
            std::lock_guard lock(c->mutex);
            // Recorded before the pause is requested, so a destroy() that comes between knows that
            // it has to release it.
            pauseSent = c->ctx.config.ads.pauseOrder != PauseOrder::None;
        }
        auto self = shared_from_this();
        c->raiseWithPause(true, [self] {
            auto inner = self->core.lock();
            // When the pause goes first this runs one step later, and the ad may have been
            // destroyed in between. Returning here also leaves the end of the show unscheduled.
            if (!inner || !self->live(inner)) return;
            self->raise(&FullScreenAdEvents::opened);
            const bool watched = self->script.show == "watched";
            // Anything but "watched" counts as closed early and lasts half as long: 1 s when
            // displaySeconds is 2.
            const double seconds = watched ? self->script.displaySeconds : self->script.displaySeconds * 0.5;
            inner->ctx.scheduler.schedule(seconds, [self, watched] { self->finish(watched); });
        });
    }

    // Ends the show once: `up` is cleared under the lock, so a second call or one after destroy()
    // returns without effect.
    void finish(bool watched) {
        auto c = core.lock();
        if (!c) return;
        std::function<void(const AdReward&)> rewardCallback;
        {
            std::lock_guard lock(c->mutex);
            if (destroyed || !up) return;
            up = false;
            // The screen is freed before the handlers run, so a reward or closed handler can show
            // another ad at once.
            if (c->fullScreenUp == this) c->fullScreenUp = nullptr;
            if (watched) rewardCallback = std::move(reward);
            reward = {};
        }
        // The reward comes before the close, so a game that reacts to the close already knows
        // whether it was earned.
        if (rewardCallback) {
            c->ctx.note("ads", "reward", script.rewardType + " " + std::to_string(script.rewardAmount));
            rewardCallback(AdReward{script.rewardType, script.rewardAmount});
        }
        auto self = shared_from_this();
        c->raiseWithPause(false, [self] { self->raise(&FullScreenAdEvents::closed); });
    }

    // Takes a pointer to the member, so one function serves the three events without arguments and
    // derives the journal word from it. failedToShow carries a message and has its own function
    // below.
    void raise(std::function<void()> FullScreenAdEvents::*which) {
        if (auto c = core.lock())
            c->raiseEvent(destroyed, events.*which, "ads",
                          which == &FullScreenAdEvents::opened   ? "opened"
                          : which == &FullScreenAdEvents::closed ? "closed"
                                                                 : "clicked",
                          adFormatName(kind));
    }

    void raiseFailed(const std::string& message) {
        if (auto c = core.lock()) c->raiseEvent(destroyed, events.failedToShow, "ads", "failed to show", message, message);
    }

    std::weak_ptr<AdsCore> core;
    const AdFormat kind;
    const std::string unitId;
    // The ad's own constant copy, which can be read without the lock.
    const AdUnitScript script;
    // Guarded by the core's mutex.
    FullScreenAdEvents events;
    std::function<void(const AdReward&)> reward;
    // Once set it stays set, which makes the ad single-use.
    bool shown = false;
    // True from an accepted show() until finish() or destroy(), so it already holds before
    // "opened" is raised.
    bool up = false;
    bool destroyed = false;
    bool pauseSent = false;
};

// A slot that is displayed while visible, loaded and not destroyed. Both the end of a load and
// show() lead to checkDisplayed(), which raises the impression and the payment once per load. Like
// the ads, it has to be owned by a shared_ptr because its tasks hold a reference to it.
class SimulatedBanner final : public BannerSlot, public std::enable_shared_from_this<SimulatedBanner> {
public:
    SimulatedBanner(std::weak_ptr<AdsCore> c, std::string unit, BannerSize s, BannerPosition p, float cx, float cy)
        : core(std::move(c)), unitId(std::move(unit)), size(s), preset(p), customX(cx), customY(cy) {}

    void setEvents(BannerEvents e) override {
        withLive("set events", [&](AdsCore&) { events = std::move(e); });
    }

    void load(const AdRequest&) override {
        auto c = core.lock();
        // The empty function makes withLive() a plain check that warns when the slot is destroyed.
        if (!c || !withLive("load", [](AdsCore&) {})) return;
        c->ctx.note("banner", "load", c->requestText(unitId));
        auto self = shared_from_this();
        if (!c->started()) {
            c->ctx.scheduler.schedule(0.0, [self] { self->failed(kNotInitialised); });
            return;
        }
        const double latency = c->unit(unitId).latency;
        c->ctx.scheduler.schedule(latency, [self] { self->loadDone(); });
    }

    void show() override {
        auto c = core.lock();
        if (!c || !withLive("show", [](AdsCore&) {})) return;
        {
            std::lock_guard lock(c->mutex);
            visible = true;
        }
        auto self = shared_from_this();
        // Queued so that a first impression is raised on the SDK thread and not inside the caller.
        c->ctx.scheduler.schedule(0.0, [self] { self->checkDisplayed(); });
    }

    void hide() override {
        withLive("hide", [&](AdsCore&) { visible = false; });
    }

    void destroy() override {
        auto c = core.lock();
        if (!c || !withLive("destroy", [&](AdsCore&) { destroyed = true; events = {}; })) return;
        c->ctx.note("banner", "destroy", maskIdentifier(unitId));
    }

    void setPosition(BannerPosition p) override {
        withLive("set position", [&](AdsCore&) { preset = p; });
    }

    // Computed on demand, so a new preset shows at the next call. It does not depend on the slot
    // being loaded or visible.
    BannerRect rect() const override {
        auto c = core.lock();
        if (!c) return {};
        const AdsConfig& a = c->ctx.config.ads;
        const float w = size == BannerSize::Adaptive ? a.screenWidth : 300.0f;
        const float h = size == BannerSize::Adaptive ? adaptiveBannerHeight(a.screenWidth) : 250.0f;
        std::lock_guard lock(c->mutex);
        if (preset == BannerPosition::Custom) return {customX, customY, w, h};
        return placeBanner(preset, w, h, a.screenWidth, a.screenHeight, a.safeLeft, a.safeTop, a.safeRight, a.safeBottom);
    }

    bool displayed() const override {
        auto c = core.lock();
        if (!c) return false;
        std::lock_guard lock(c->mutex);
        return visible && loaded && !destroyed;
    }

    void click() override {
        auto c = core.lock();
        if (!c || !displayed()) return;
        c->ctx.note("banner", "click", maskIdentifier(unitId));
        auto self = shared_from_this();
        const double seconds = c->unit(unitId).displaySeconds;
        // Opens the full-screen view now and closes it after the unit's display time. Destroying
        // the slot in between silences the closed event, but the pause is still released because
        // that request does not look at the slot. The screen claim of full-screen ads is not
        // touched.
        c->ctx.scheduler.schedule(0.0, [self, seconds] {
            auto inner = self->core.lock();
            if (!inner) return;
            inner->raiseWithPause(true, [self, seconds] {
                self->raise(&BannerEvents::fullScreenOpened, "full-screen opened");
                if (auto again = self->core.lock())
                    again->ctx.scheduler.schedule(seconds, [self] {
                        if (auto last = self->core.lock())
                            last->raiseWithPause(false, [self] { self->raise(&BannerEvents::fullScreenClosed, "full-screen closed"); });
                    });
            });
        });
    }

private:
    // Runs `f` under the lock unless the slot is destroyed (then warns); false when it did not run.
    template <class F>
    bool withLive(const char* what, F f) const {
        auto c = core.lock();
        if (!c) return false;
        {
            std::lock_guard lock(c->mutex);
            if (!destroyed) {
                // Runs with the lock held, so the function passed in must not call anything that
                // takes it again.
                f(*c);
                return true;
            }
        }
        c->ctx.log(PlatformLogLevel::Warning, std::string("ads: ") + what + " on a destroyed banner ignored");
        return false;
    }

    void loadDone() {
        auto c = core.lock();
        if (!c) return;
        // Connectivity is judged when the load ends, not when it was asked for, and before an
        // outcome is drawn, so an offline load does not use up a step of the script.
        if (!c->ctx.online()) {
            failed(kNetworkError);
            return;
        }
        std::optional<std::string> error;
        if (!filled(c->nextOutcome(unitId), error)) {
            // The banner event takes a plain string, so a failure without a message arrives as an
            // empty one. A failed reload leaves `loaded` alone, and an earlier ad stays displayed.
            failed(error.value_or(""));
            return;
        }
        {
            std::lock_guard lock(c->mutex);
            if (destroyed) return;
            loaded = true;
            impressed = false;  // a new load earns its own impression
        }
        raise(&BannerEvents::loaded, "loaded");
        // Comes after the loaded event, so a handler that hides the slot there also holds back the
        // impression.
        checkDisplayed();
    }

    void checkDisplayed() {
        auto c = core.lock();
        if (!c) return;
        std::function<void()> impression;
        std::function<void(long long, const std::string&)> paid;
        {
            std::lock_guard lock(c->mutex);
            if (destroyed || !visible || !loaded || impressed) return;
            // Set under the same lock as the test, so show() and a finishing load cannot both
            // claim one impression.
            impressed = true;
            impression = events.impression;
            paid = events.paid;
        }
        c->ctx.note("banner", "impression", maskIdentifier(unitId));
        if (impression) impression();
        c->ctx.note("banner", "paid", std::to_string(kPaidMicros) + " USD");
        if (paid) paid(kPaidMicros, "USD");
    }

    void failed(const std::string& message) {
        if (auto c = core.lock()) c->raiseEvent(destroyed, events.loadFailed, "banner", "load failed", message, message);
    }

    void raise(std::function<void()> BannerEvents::*which, const char* name) {
        if (auto c = core.lock()) c->raiseEvent(destroyed, events.*which, "banner", name, maskIdentifier(unitId));
    }

    std::weak_ptr<AdsCore> core;
    const std::string unitId;
    const BannerSize size;
    // Guarded by the core's mutex.
    BannerPosition preset;
    // Used only while the preset is Custom. They stay stored when another preset is chosen, and
    // are 0, 0 for a slot created with a preset.
    float customX, customY;
    BannerEvents events;
    bool visible = true;
    bool loaded = false;
    bool impressed = false;
    bool destroyed = false;
};

class SimulatedAds final : public AdsService {
public:
    SimulatedAds(PlatformContext& ctx, ConsentService& consent) : core(std::make_shared<AdsCore>(ctx, consent)) {}

    // Checks consent on every call, repeats included. The first accepted call schedules the start,
    // calls made meanwhile join its waiting list, and later ones are simply answered. Completions
    // are queued and do not run inside this call.
    void initialize(PlatformErrorCallback done) override {
        PlatformContext& ctx = core->ctx;
        const ConsentStatus consent = core->consent.status();
        if (consent != ConsentStatus::Obtained && consent != ConsentStatus::NotRequired) {
            ctx.note("ads", "initialize refused", consentStatusName(consent));
            ctx.log(PlatformLogLevel::Error, "ads: start refused, consent not obtained");
            ctx.scheduler.schedule(0.0, [done = std::move(done)] {
                if (done) done(std::string("consent not obtained"));
            });
            return;
        }
        bool begin = false;
        {
            std::lock_guard lock(core->mutex);
            switch (core->start) {
                case AdsCore::Start::Off:
                    core->start = AdsCore::Start::Starting;
                    core->waitingStarts.push_back(std::move(done));
                    begin = true;
                    break;
                case AdsCore::Start::Starting: core->waitingStarts.push_back(std::move(done)); break;
                case AdsCore::Start::Started:
                    ctx.scheduler.schedule(0.0, [done = std::move(done)] {
                        if (done) done(std::nullopt);
                    });
                    break;
            }
        }
        ctx.note("ads", "initialize", begin ? "start" : "repeat");
        if (!begin) return;
        std::weak_ptr<AdsCore> weak = core;
        // The task holds the core weakly, so if the service is destroyed before the latency has
        // passed, the waiting completions are not called.
        ctx.scheduler.schedule(ctx.config.ads.initLatency, [weak] {
            auto c = weak.lock();
            if (!c) return;
            std::vector<PlatformErrorCallback> waiting;
            {
                std::lock_guard lock(c->mutex);
                c->start = AdsCore::Start::Started;
                // Swapped out under the same lock that sets Started, so a repeat either joins this
                // list or sees the finished start; none is left waiting.
                waiting.swap(c->waitingStarts);
            }
            c->ctx.note("ads", "started");
            for (auto& cb : waiting)
                if (cb) cb(std::nullopt);
        });
    }

    bool initialized() const override { return core->started(); }

    void load(AdFormat format, const std::string& unitId, const AdRequest&, AdLoadCallback done) override {
        PlatformContext& ctx = core->ctx;
        // Written before the start check, so refused loads appear in the journal too.
        ctx.note("ads", "load", std::string(adFormatName(format)) + " " + core->requestText(unitId));
        if (!core->started()) {
            ctx.scheduler.schedule(0.0, [done = std::move(done)] {
                if (done) done(nullptr, std::string(kNotInitialised));
            });
            return;
        }
        std::weak_ptr<AdsCore> weak = core;
        const AdUnitScript& script = core->unit(unitId);
        ctx.scheduler.schedule(script.latency, [weak, format, unitId, done = std::move(done)] {
            auto c = weak.lock();
            if (!c) return;
            std::optional<std::string> error;
            std::shared_ptr<FullScreenAd> ad;
            // An offline load draws no outcome. Otherwise the result is an ad, an error text, or
            // neither, and the journal line below tells the three apart.
            if (!c->ctx.online()) error = kNetworkError;
            else if (filled(c->nextOutcome(unitId), error))
                ad = std::make_shared<SimulatedFullScreenAd>(weak, format, unitId, c->unit(unitId));
            c->ctx.note("ads", "load done",
                        std::string(adFormatName(format)) + " " + maskIdentifier(unitId) + " " +
                            (ad ? "filled" : error ? "error=" + *error : "error without object"));
            if (done) done(ad, error);
        });
    }

    std::shared_ptr<BannerSlot> createBanner(const std::string& unitId, BannerSize size, BannerPosition preset) override {
        core->ctx.note("banner", "create", maskIdentifier(unitId));
        // The coordinates are placeholders, since the preset decides the position. A slot can be
        // created before the SDK has started; only its load would fail then.
        return remember(std::make_shared<SimulatedBanner>(core, unitId, size, preset, 0.0f, 0.0f));
    }

    std::shared_ptr<BannerSlot> createBanner(const std::string& unitId, BannerSize size, float x, float y) override {
        core->ctx.note("banner", "create", maskIdentifier(unitId));
        return remember(std::make_shared<SimulatedBanner>(core, unitId, size, BannerPosition::Custom, x, y));
    }

    bool clickDisplayedBanner() override {
        std::vector<std::shared_ptr<BannerSlot>> live;
        {
            // Takes strong references under the lock and asks the slots after releasing it. The
            // walk from the back finds the newest displayed one, as the list is in order of
            // creation.
            std::lock_guard lock(core->mutex);
            for (const auto& weak : core->banners)
                if (auto slot = weak.lock()) live.push_back(std::move(slot));
        }
        // displayed() and click() take the lock themselves.
        for (auto it = live.rbegin(); it != live.rend(); ++it)
            if ((*it)->displayed()) {
                (*it)->click();
                return true;
            }
        return false;
    }

    // Gives the size alone, with x and y at 0. The figures have to agree with those in the
    // banner's rect().
    BannerRect bannerSize(BannerSize size) const override {
        const AdsConfig& a = core->ctx.config.ads;
        if (size == BannerSize::MediumRectangle) return {0, 0, 300.0f, 250.0f};
        return {0, 0, a.screenWidth, adaptiveBannerHeight(a.screenWidth)};
    }

private:
    std::shared_ptr<BannerSlot> remember(std::shared_ptr<BannerSlot> slot) {
        std::lock_guard lock(core->mutex);
        // Drops slots that no longer exist, so the list does not grow with each banner ever made.
        // A destroyed slot that is still held stays listed, and displayed() rules it out.
        std::erase_if(core->banners, [](const std::weak_ptr<BannerSlot>& w) { return w.expired(); });
        core->banners.push_back(slot);
        return slot;
    }

    // The lasting strong reference. Tasks and handles lock the core only briefly, so the
    // simulation ends with the service.
    std::shared_ptr<AdsCore> core;
};

}  // namespace

// The service keeps references to both arguments, so they have to outlive it.
std::unique_ptr<AdsService> makeSimulatedAds(PlatformContext& ctx, ConsentService& consent) {
    return std::make_unique<SimulatedAds>(ctx, consent);
}

}  // namespace engine
