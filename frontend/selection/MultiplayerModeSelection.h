#pragma once
// The bot-match mode list, parent of the mode tiles. A chosen mode (the message
// "MultiplayerModeSelected") is stored in the selection and opens the map screen, except the
// battle royale, which has its own menu entry and only logs its choice.
#include "engine/core/component.h"
#include "engine/data/assets.h"
#include "frontend/selection/MenueSelectionStats.h"

class MultiplayerModeSelection : public engine::Behaviour {
    ENGINE_COMPONENT(MultiplayerModeSelection, engine::Behaviour)

public:
    engine::AssetRef<::MenueSelectionStats> MenueSelectionStats;

    void MultiplayerModeSelected(engine::AssetRef<ModesAssetFile> mode);
};
