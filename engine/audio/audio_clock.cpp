/*
 * Rounds accumulated real time down to whole buffers: 0.7 s reads as 0.5 s with a 0.25 s quantum.
 */
#include "engine/audio/audio_clock.h"

#include <cmath>

namespace engine {

double AudioClock::now() const { return std::floor(realTime_ / quantum_ + 1e-9) * quantum_; }

}  // namespace engine
