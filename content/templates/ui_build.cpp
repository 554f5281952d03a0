/*
 * Builds UI objects in code: each rect is created under its parent and then sized, a label is such
 * a rect with a text added, and a punch is a tween added to an existing object.
 */
#include "content/templates/ui_build.h"

#include "engine/core/scene_object.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

engine::Ref<engine::SceneObject> content_ui::widget(engine::SceneObject& parent, const std::string& name,
                                                    engine::Vector2 pos, engine::Vector2 size) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name, parent);
    auto& rect = o->add<engine::UiRect>();
    rect.pos = pos;
    rect.grow = size;
    return o;
}

engine::Text& content_ui::label(engine::SceneObject& parent, const std::string& name, engine::Vector2 pos,
                                engine::Vector2 size, int fontSize, const std::string& text) {
    auto& t = widget(parent, name, pos, size)->add<engine::Text>();
    t.text = text;
    t.size = fontSize;
    t.alignment = engine::TextAlign::MiddleCenter;
    t.catchesPointer = false;
    return t;
}

engine::TweenComponent& content_ui::punch(engine::SceneObject& o, float scale, float seconds) {
    auto& t = o.add<engine::TweenComponent>();
    t.kind = engine::TweenComponent::Kind::Scale;
    t.endValue = {scale, scale, 1.0f};
    t.duration = seconds;
    // The two loops are the way out and the way back, so 0.2 seconds a way makes a punch of 0.4 in
    // all.
    t.loops = 2;
    t.loopType = engine::LoopType::Yoyo;
    t.autoPlay = false;
    return t;
}
