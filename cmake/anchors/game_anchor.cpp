// Keeps the game library non-empty while a folder has no sources yet.
namespace shooter { int gameAnchor = 0; }
