#pragma once
// The "loading" caption of a loading screen: after `startDelay` it shows `baseMessage`, then one,
// two and three dots `dotInterval` apart, holds the three dots for `dotInterval` + `cyclePause`
// and starts again, without end. With `fadeDots` off it jumps from the bare message to three dots.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"

namespace engine {
class Text;
class Text3D;
}  // namespace engine

class LoadingTextAnimator : public engine::Behaviour {
    ENGINE_COMPONENT(LoadingTextAnimator, engine::Behaviour)

public:
    engine::Ref<engine::Text> uiText;     // a canvas text; may be absent
    engine::Ref<engine::Text3D> tmpText;  // a world text; may be absent
    std::string baseMessage = "Asset Loading";
    float dotInterval = 0.4f;   // seconds
    bool fadeDots = true;
    float cyclePause = 0.3f;    // seconds
    float startDelay = 0.2f;    // seconds

    // Writes `text` into whichever of the two texts is present.
    void SetText(const std::string& text);

protected:
    void onWake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void Kill();

    engine::Tween sequence;
    std::string captions[4];   // the message with 0 to 3 dots, built when enabled
};
