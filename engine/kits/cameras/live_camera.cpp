/*
 * Picks the camera to show in one pass over the list, remembering the best index so far.
 */
#include "engine/kits/cameras/live_camera.h"

namespace engine {

int chooseLiveCamera(const std::vector<VirtualCameraState>& cameras) {
    int best = -1;
    for (int i = 0; i < static_cast<int>(cameras.size()); ++i) {
        const auto& c = cameras[static_cast<std::size_t>(i)];
        if (!c.live) continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const auto& b = cameras[static_cast<std::size_t>(best)];
        // Strict comparisons, so a full tie keeps the earlier entry; priorities 10 and 10 with
        // serials 1 and 3 choose serial 3.
        if (c.priority > b.priority || (c.priority == b.priority && c.activationSerial > b.activationSerial)) best = i;
    }
    return best;
}

}  // namespace engine
