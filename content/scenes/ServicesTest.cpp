// A scene holding only the app services, for the services' own runs and tests.
#include "engine/core/scenes.h"
#include "engine/core/templates.h"

ENGINE_SCENE(ServicesTest) { engine::create("AppServices"); }
