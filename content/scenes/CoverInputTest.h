#pragma once
// The cover player's input test scene: what its zoom recorder counted.
#include "engine/core/component.h"

// Counts the raises of the cover input hub's three zoom lists: the two designer lists are bound to
// it in the scene, the bool list takes it as a listener when it starts.
class ZoomRecorder : public engine::Behaviour {
    ENGINE_COMPONENT(ZoomRecorder, engine::Behaviour)

public:
    void ZoomIn();
    void ZoomOut();
    void OnZoomedInOut(bool status);

    int zoomIns = 0, zoomOuts = 0;
    int zoomedTrue = 0, zoomedFalse = 0;
    bool lastZoomed = false;
    // Raise order of the last frame: 'i' in, 'o' out, 't' true, 'f' false.
    char lastOrder[3] = {};

protected:
    void onStart() override;
    void onFrame() override;

private:
    void Note(char what);
    int noted = 0;
};
