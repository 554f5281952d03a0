#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// What the camera director knows of one virtual camera.
struct VirtualCameraState {
    int priority = 10;
    std::uint64_t activationSerial = 0;  // later activations count higher
    bool live = false;                   // active and enabled
};

// The live camera: highest priority, ties to the latest activated; -1 when none is live.
int chooseLiveCamera(const std::vector<VirtualCameraState>& cameras);

}  // namespace engine
