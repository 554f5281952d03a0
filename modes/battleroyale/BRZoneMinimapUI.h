#pragma once
// The zone on the minimap: the blue and the white circle placed by the minimap's profile, an arrow
// at the map's edge pointing back to the current circle while the player is outside it, and a line
// from the player to the next circle's edge while he is outside that one.
#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {
class Image;
class Minimap;
class SceneObject;
}  // namespace engine

class BRZoneMinimapUI : public engine::Behaviour {
    ENGINE_COMPONENT(BRZoneMinimapUI, engine::Behaviour)

public:
    // Needs the minimap, its canvas and its map container. The first call moves the three images
    // under the container.
    void UpdateZoneCircles(engine::Vector3 currentCenter, float currentRadius, engine::Vector3 nextCenter,
                           float nextRadius);

    // ---- Designer data
    engine::Ref<engine::Minimap> minimap;  // the minimap package's map: profile and container
    engine::Ref<engine::Image> blueCircleImage, whiteCircleImage, playerToSafeZoneLine;
    bool showZoneEdgeIndicator = true;
    engine::Ref<engine::SceneObject> zoneEdgeArrow;

protected:
    void onFrame() override;

private:
    void AdoptImage(engine::Image& image, bool isLine) const;
    void UpdateEdgeArrow(engine::Vector3 player, engine::Vector3 centre, bool outside) const;
    void UpdateLine(engine::Vector3 player) const;
};
