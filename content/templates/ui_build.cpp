#include "content/templates/ui_build.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

engine::Ref<engine::SceneObject> content_ui::widget(engine::SceneObject& parent, const std::string& name,
                                                    engine::Vector2 pos, engine::Vector2 size) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name, parent);
    auto& rect = o->add<engine::UiRect>();
    rect.pos = pos;
    rect.grow = size;
    return o;
}
