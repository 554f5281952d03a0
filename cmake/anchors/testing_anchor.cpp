// Keeps the test support library non-empty while no folder has test support yet.
namespace shooter { int testingAnchor = 0; }
