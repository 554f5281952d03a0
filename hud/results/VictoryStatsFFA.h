#pragma once
// One row of the free-for-all standings panel: its canvas group and its name, kills, deaths and
// kill/death labels.
#include "engine/core/methods.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
class UiGroup;
}  // namespace engine

struct VictoryStatsFFA {
    engine::Ref<engine::UiGroup> panelRoot;
    engine::Ref<engine::Text> playerName, playerKills, playerDeaths, playerKD;

    // A copied panel fills its own rows.
    void remapRefs(engine::RefRemap remap, void* context) {
        for (engine::RefBase* r : {static_cast<engine::RefBase*>(&panelRoot), static_cast<engine::RefBase*>(&playerName),
                                   static_cast<engine::RefBase*>(&playerKills),
                                   static_cast<engine::RefBase*>(&playerDeaths), static_cast<engine::RefBase*>(&playerKD)})
            *r = remap(*r, context);
    }
};
