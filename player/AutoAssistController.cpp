#include "player/AutoAssistController.h"

#include "engine/core/methods.h"
#include "engine/core/reset.h"

ENGINE_FIELDS(AutoAssistController, IsFpsMode)

engine::Ref<AutoAssistController> AutoAssistController::instance;

ON_ENGINE_RESET([] {
    AutoAssistController::instance = nullptr;
    AutoAssistController::canAutoZoom = false;
})

void AutoAssistController::onWake() { instance = self(); }
