// The persistent services object: the ads and analytics facade with its analytics service, the
// ads core with the unit identifiers of "AdIds", and the loading cover of the paused interstitial.
#include "content/templates/ui_build.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/data/assets.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "services/ads/AdIds.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/RemoteServicesInit.h"

ENGINE_TEMPLATE(AppServices) {
    AdsHandler& facade = root.add<AdsHandler>();
    RemoteServicesInit& services = root.add<RemoteServicesInit>();

    engine::Ref<engine::SceneObject> core = engine::SceneObject::create("AdNetworkManager", root);
    AdNetworkManager& adManager = core->add<AdNetworkManager>();
    adManager.adId = engine::AssetRef<AdIds>::load("AdIds");
    adManager.retryBackoffSeconds = 30.0f;
    adManager.showDebugs = false;
    adManager.isTest = false;

    engine::Ref<engine::SceneObject> cover = engine::SceneObject::create("AdLoadingCanvas", root);
    cover->add<engine::UiRect>();
    cover->add<engine::Canvas>().sortingOrder = 100;
    // A dark screen with one line, over everything while the paused interstitial loads.
    engine::Ref<engine::SceneObject> shade = engine::SceneObject::create("Shade", *cover);
    auto& shadeRect = shade->add<engine::UiRect>();
    shadeRect.lo = {0.0f, 0.0f};
    shadeRect.hi = {1.0f, 1.0f};
    shadeRect.grow = {0.0f, 0.0f};
    auto& shadeImage = shade->add<engine::Image>();
    shadeImage.color = {0.0f, 0.0f, 0.0f, 0.85f};
    shadeImage.catchesPointer = false;
    content_ui::label(*cover, "Message", {0.0f, 0.0f}, {600.0f, 80.0f}, 40, "Loading ad...");
    cover->setActive(false);

    facade.adLoadingCanvas = cover;
    facade.isSetTargetFrameRate = true;
    facade.TargetFrameRate = 60;
    facade.servicesManager = services;
    facade.adManager = adManager;
}
