#include "engine/core/core_state.h"

namespace engine::detail {
void routinesHostGone(Component&) {}
void routinesHostInactive(Component&) {}
void callsHostGone(Component&) {}
void routinesAfterPhysicsStep() {}
void routinesFramePhase() {}
void routinesEndOfFrame() {}
void delayedCallsPhase() {}
}  // namespace engine::detail
