#include "frontend/selection/MenueSelectionStats.h"

engine::AssetRef<MenueSelectionStats> MenueSelectionStats::Shared() {
    return engine::AssetRef<MenueSelectionStats>::load("MenueSelectionStats");
}
