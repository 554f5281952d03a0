// The persistent services object: the ads and analytics facade with its analytics service, the
// ads core and the loading cover of the paused interstitial.
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/RemoteServicesInit.h"

ENGINE_TEMPLATE(AppServices) {
    AdsHandler& facade = root.add<AdsHandler>();
    RemoteServicesInit& services = root.add<RemoteServicesInit>();

    engine::Ref<engine::SceneObject> core = engine::SceneObject::create("AdNetworkManager", root);
    AdNetworkManager& adManager = core->add<AdNetworkManager>();

    engine::Ref<engine::SceneObject> cover = engine::SceneObject::create("AdLoadingCanvas", root);
    cover->setActive(false);

    facade.adLoadingCanvas = cover;
    facade.isSetTargetFrameRate = true;
    facade.TargetFrameRate = 60;
    facade.servicesManager = services;
    facade.adManager = adManager;
}
