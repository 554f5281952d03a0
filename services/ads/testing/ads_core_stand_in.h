#pragma once
// Stand-ins for the ads core behind the facade, for tests that record what the facade asks.
#include "engine/core/lifecycle.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/AdsHandler.h"

// A core that only records: it asks for no consent and starts no SDK.
class AdsCoreStandIn : public AdNetworkManager {
    ENGINE_COMPONENT(AdsCoreStandIn, AdNetworkManager)

protected:
    void onStart() override {}
};

// Puts a new T on the running facade's object in place of its ads core: the persistent core is
// removed first, so the stand-in becomes the manager of the run. Empty without a facade.
template <class T>
engine::Ref<T> standInForAdsCore() {
    AdsHandler* facade = AdsHandler::instance.get();
    if (!facade) return {};
    if (AdNetworkManager* real = AdNetworkManager::_instance.get()) engine::destroyNow(real->object());
    T& core = facade->object().add<T>();
    facade->adManager = core;
    return core;
}
