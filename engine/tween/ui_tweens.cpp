/*
 * Each shortcut wraps one UI property in a getter and a setter and passes them, with the object's
 * address, to the tween system. TweenComponent picks a shortcut or a transform tween from its
 * designer fields: build() replaces the tween held in tween_, and the playback methods drive that
 * handle. Only build() reads the fields, so later edits do not reach a tween that is still active.
 */
#include "engine/tween/ui_tweens.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

namespace engine {

Tween anchorTo(UiRect& rect, Vector2 end, float duration) {
    UiRect* r = &rect;
    return tweenVector2(r, [r] { return r->pos; }, [r](Vector2 v) { r->pos = v; }, end, duration);
}

Tween anchorAxisTo(UiRect& rect, int axis, float end, float duration) {
    UiRect* r = &rect;
    // Axis 1 is y and any other value counts as x, so the index stays in range. The other
    // component of pos is never written.
    const int a = axis == 1 ? 1 : 0;
    return tweenFloat(r, [r, a] { return r->pos[a]; }, [r, a](float v) { r->pos[a] = v; }, end, duration);
}

Tween fade(UiGroup& group, float end, float duration) {
    UiGroup* g = &group;
    return tweenFloat(g, [g] { return g->alpha(); }, [g](float v) { g->setAlpha(v); }, end, duration);
}

Tween fade(Graphic& graphic, float end, float duration) {
    Graphic* g = &graphic;
    return tweenFloat(g, [g] { return g->color.a; }, [g](float v) { g->color.a = v; }, end, duration);
}

void TweenComponent::build() {
    // Ends the previous tween first, or both could write to the object at once.
    tween_.kill();
    Transform& t = transform();
    switch (kind) {
        case Kind::Move: tween_ = moveTo(t, endValue, duration); break;
        case Kind::LocalMove: tween_ = moveLocalTo(t, endValue, duration); break;
        case Kind::Scale: tween_ = scaleTo(t, endValue, duration); break;
        case Kind::Rotate: tween_ = rotateTo(t, endValue, duration); break;
        case Kind::AnchorPos:
            if (UiRect* r = object().find<UiRect>()) tween_ = anchorTo(*r, {endValue.x, endValue.y}, duration);
            break;
        case Kind::Fade:
            // The group wins when the object has both a group and a graphic.
            if (UiGroup* g = object().find<UiGroup>()) tween_ = fade(*g, endValue.x, duration);
            else if (Graphic* gr = object().find<Graphic>()) tween_ = fade(*gr, endValue.x, duration);
            break;
    }
    tween_.setEase(ease).setDelay(delay).setLoops(loops, loopType).setRelative(relative).setAutoKill(autoKill)
        .setUnscaled(unscaled);
}

void TweenComponent::onStart() {
    if (!autoPlay) return;
    build();
}

void TweenComponent::onDestroy() { tween_.kill(); }

void TweenComponent::restart() {
    // An inactive handle, as before the first build, leaves nothing to restart, so a new tween is
    // made from the current fields.
    if (!tween_.isActive()) build();
    else tween_.restart();
    backwards_ = false;
}

void TweenComponent::play() {
    if (!tween_.isActive()) build();
    else tween_.play();
}

void TweenComponent::playBackwards() {
    tween_.playBackwards();
    backwards_ = true;
}

void TweenComponent::rewind() {
    tween_.rewind();
    backwards_ = false;
}

}  // namespace engine

ENGINE_METHODS(engine::TweenComponent, restart, play, playBackwards, rewind)
