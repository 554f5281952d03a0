// The content's scene list: which scene a plain run starts with.
#include "engine/core/scenes.h"

namespace {
const bool startSceneSet = (engine::Scenes::setStartScene("Startup"), true);
}
