#pragma once
// The bot matches' mode scene "MultiplayerMode": the map controller and the maps of the bot-match
// environments with both pools (rows, bot templates, paths, spawn and intro places) and the
// player's respawn placer.
namespace botmatch_content {

// Builds the mode scene's objects into the scene being loaded. The map of the selected level's
// environment wakes when the controller wakes, so the controller scene loaded after it finds that
// map as `MultiplayerMap::instance`.
void buildMultiplayerMode();

}  // namespace botmatch_content
