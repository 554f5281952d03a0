/*
 * Logs each request to show an offer and changes no other state.
 */
#include "frontend/shop/OfferPanelsController.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"

ENGINE_METHODS(OfferPanelsController, ShowOffer)

void OfferPanelsController::ShowOffer() { engine::logInfo("OfferPanelsController: ShowOffer (no offers yet)"); }
