#pragma once
#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {

class Transform;
class UiRect;

// A minimap: icons of tracked objects placed in a map container by the profile (world centre of
// the map bounds, map units per world unit on x and z); in rotate-with-player mode the container
// turns with the tracked yaw so the player always faces up.
class Minimap : public Component {
    ENGINE_COMPONENT(Minimap, Component)

public:
    Ref<UiRect> mapContainer;
    Vector3 worldCentre;
    float scaleX = 1.0f;
    float scaleZ = 1.0f;
    bool rotateWithPlayer = false;
    Ref<Transform> player;        // its icon follows the player
    Ref<Transform> cameraTracker; // the yaw the map turns with (the player when empty)
    Ref<UiRect> playerIcon;

protected:
    void onLateFrame() override;
};

// Puts its object on the minimap as `icon` (a rect inside the map container).
class MinimapElement : public Component {
    ENGINE_COMPONENT(MinimapElement, Component)

public:
    Ref<UiRect> icon;

protected:
    void onEnable() override;
    void onDisable() override;

    friend class Minimap;
};

}  // namespace engine
