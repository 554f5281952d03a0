#pragma once
// A one-time scroll hint: each time it is enabled with a scroll view set, the view's horizontal
// position goes from 0 to 1 at `scrollSpeed` per scaled second after 0.5 s, stays `waitTime`
// seconds, and comes back to 0 at twice the speed. A speed of 0 or less scrolls nothing.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Routine;
class ScrollView;
}  // namespace engine

class AutoScroll : public engine::Behaviour {
    ENGINE_COMPONENT(AutoScroll, engine::Behaviour)

public:
    engine::Ref<engine::ScrollView> scrollRect;
    float scrollSpeed = 0.5f;
    float waitTime = 1.0f;

protected:
    void onEnable() override;

private:
    engine::Routine ScrollHint();
    void SetPosition(float x);
};
