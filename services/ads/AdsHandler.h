#pragma once
#include <functional>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/core/events.h"

class AdNetworkManager;
class RemoteServicesInit;
namespace engine {
class Routine;
}

// The one persistent entry point for ads and analytics events: forwards every request to the
// ads core or to the analytics service, owns the completion slot of rewarded videos, runs the
// loading-cover interstitial and optionally sets the frame rate at start. Callers reach it
// through `instance` and test it first: no facade, no ad and no event.
class AdsHandler : public engine::Behaviour {
    ENGINE_COMPONENT(AdsHandler, engine::Behaviour)

public:
    // The completion slot: the grants to perform when the user earns a rewarded video's reward.
    // Changed on the main thread only (a change from elsewhere is refused with an error line).
    class RewardedEvent {
    public:
        template <class T>
        void add(T& owner, void (T::*grant)()) {
            if (onMainThread()) grants.add(owner, grant);
        }
        template <class T>
        void remove(T& owner, void (T::*grant)()) {
            if (onMainThread()) grants.remove(owner, grant);
        }
        engine::ListenerToken add(std::function<void()> grant);
        void remove(engine::ListenerToken token);
        void clear();
        bool empty() const { return grants.empty(); }
        // The grants as they are now; later changes to the slot do not change the copy.
        const engine::Delegate<>& value() const { return grants; }

    private:
        static bool onMainThread();
        engine::Delegate<> grants;
    };

    // The first facade that started; it stays for the run and a later copy removes its object.
    static inline engine::Instance<AdsHandler, engine::At::Start, engine::Keep::FirstAcrossLoads> instance;
    static RewardedEvent OnRewardedAdCompleteEvent;
    // The facade for a caller's ad step, or null with the error line "<caller>: no ads facade
    // (AdsHandler.instance); skipped" (a scene run alone, or before the facade started).
    static AdsHandler* ForStep(const char* caller);

    // A rewarded video past the completion slot, straight to one grant: the earned reward runs
    // `grant` (a member of `owner`, or a callable taking it) while `owner` still exists, on the
    // main thread. Without a facade or its ads core: the error line "<caller>: no ads core to show
    // the rewarded video", no video and false. No ad, or no reward earned, grants nothing.
    template <class T, class Grant>
    static bool ShowRewardedThenGrant(const char* caller, const T& owner, Grant grant) {
        return ShowRewardedThen(caller, [me = owner.self(), grant = std::move(grant)] {
            if (T* target = me.get()) std::invoke(grant, *target);
        });
    }
    static bool ShowRewardedThen(const char* caller, std::function<void()> onEarned);

    // Designer-set
    engine::Ref<engine::SceneObject> adLoadingCanvas;  // cover shown around the paused interstitial
    engine::Ref<AdNetworkManager> adManager;
    engine::Ref<RemoteServicesInit> servicesManager;
    bool isSetTargetFrameRate = false;
    int TargetFrameRate = 60;
    engine::EventList<> onReward;  // present for scenes; nothing raises it

    void ShowInterstitialAd();
    void ShowInteInterstitialWithLoading();
    void ShowAdBannerAd();
    void HideAdBannerAd();
    void ShowRectBannerAd();
    void HideRectBannerAd();
    void HideAds();
    void ShowAppOPen();
    void ShowRewardedVideoAd();
    void ClearRewardedEvent();
    void GrantReward();
    void LogEvent(std::string name);
    void LaunchInAppReview();

    engine::Routine InterstitialWithLoading();

protected:
    void onStart() override;

private:
    AdNetworkManager* ads(const char* operation) const;
};
