#pragma once
// Tween shortcuts for UI and designer-set tweens.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/tween/tween.h"

namespace engine {

class UiRect;
class UiGroup;
class Graphic;

// Anchored position of a UI rect, or one of its axes.
Tween anchorTo(UiRect& rect, Vector2 end, float duration);
Tween anchorAxisTo(UiRect& rect, int axis, float end, float duration);
// Alpha of a canvas group or of a graphic (image, text).
Tween fade(UiGroup& group, float end, float duration);
Tween fade(Graphic& graphic, float end, float duration);

// The designer-set tween of an object: what it animates, to where, how; played on start when
// `autoPlay`. It stays around after completing unless `autoKill`.
class TweenComponent : public Component {
    ENGINE_COMPONENT(TweenComponent, Component)

public:
    enum class Kind : std::uint8_t { Move, LocalMove, Scale, Rotate, AnchorPos, Fade };

    Kind kind = Kind::Move;
    Vector3 endValue;          // Fade uses x
    float duration = 1.0f;
    float delay = 0.0f;
    Ease ease = defaultEase;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool autoPlay = true;
    bool autoKill = false;
    bool unscaled = false;

    void restart();
    void play();
    void playBackwards();
    void rewind();
    bool isPlaying() const { return tween_.isPlaying(); }
    Tween tween() const { return tween_; }

protected:
    void onStart() override;
    void onDestroy() override;

private:
    void build();
    Tween tween_;
    bool backwards_ = false;
};

}  // namespace engine
