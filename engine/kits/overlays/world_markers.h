#pragma once
#include "engine/core/component.h"

namespace engine {

class Camera;
class SceneObject;
class Text;
class UiRect;

// Places the HUD markers of every target each late frame: in front and on screen at the projected
// point with the on-screen picture; otherwise on the screen edge pointing towards the target
// (mirrored when behind) with the off-screen picture. No camera or an inactive canvas hides them.
class WorldMarkers : public Component {
    ENGINE_COMPONENT(WorldMarkers, Component)

public:
    Ref<Camera> playerCamera;  // settable at run time (e.g. the chase camera while driving)
    Ref<SceneObject> canvas;
    float edgeMargin = 30.0f;  // pixels

protected:
    void onLateFrame() override;
};

// On a target: its indicator (a rect on the marker canvas, with children such as a health bar).
class WorldMarker : public Component {
    ENGINE_COMPONENT(WorldMarker, Component)

public:
    Ref<UiRect> indicator;
    Ref<SceneObject> onScreenPicture;
    Ref<SceneObject> offScreenPicture;
    Ref<Text> distanceText;  // optional
    float maxDistance = 0.0f;  // 0: always shown

    bool shown() const { return visible; }
    bool onScreen() const { return inView; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class WorldMarkers;
    void hide();
    bool visible = false;
    bool inView = false;
};

}  // namespace engine
