/*
 * Builds the crosshair as a tree of UI objects and hands its pieces to one CrossHairController.
 * The root is switched off first, the widgets are made and stored in the controller's fields, and
 * the root is switched on at the end, so the controller has its references before it becomes
 * active. Optional pieces follow the flags in CrossHairParts, and a flag that is off leaves the
 * matching field untouched.
 */
#include "content/templates/CrossHairHud.h"

#include "content/templates/ui_build.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "player/CrossHairController.h"

namespace hud_content {

using engine::Ref;
using engine::SceneObject;

CrossHairController& buildCrossHair(SceneObject& parent, const CrossHairParts& parts) {
    Ref<SceneObject> root = content_ui::widget(parent, "CrossHair", {0.0f, 0.0f}, {100.0f, 100.0f});
    root->setActive(false);  // wakes once its references are in place
    auto& cross = root->add<CrossHairController>();
    const engine::Color grey{0.5f, 0.5f, 0.5f, 1.0f};

    // The four bars get a parent of their own, so scaling it moves them without touching the dot
    // or the hit marker.
    Ref<SceneObject> reticle = content_ui::widget(*root, "Reticle", {0.0f, 0.0f}, {100.0f, 100.0f});
    struct Part {
        const char* name;
        engine::Vector2 pos, size;
    };
    // Centred 38 out and 24 long, a bar runs from 26 to 50, so its outer end meets the edge of the
    // 100-wide reticle.
    for (const Part& p : {Part{"Top", {0.0f, 38.0f}, {4.0f, 24.0f}}, Part{"Bottom", {0.0f, -38.0f}, {4.0f, 24.0f}},
                          Part{"Left", {-38.0f, 0.0f}, {24.0f, 4.0f}}, Part{"Right", {38.0f, 0.0f}, {24.0f, 4.0f}}}) {
        Ref<SceneObject> part = content_ui::widget(*reticle, p.name, p.pos, p.size);
        part->add<engine::Image>().color = grey;
        cross.crossHairComponent.push_back(part);
    }
    Ref<SceneObject> dot = content_ui::widget(*root, "CentreDot", {0.0f, 0.0f}, {6.0f, 6.0f});
    dot->add<engine::Image>().color = grey;

    Ref<SceneObject> marker = content_ui::widget(*root, "HitMarker", {0.0f, 0.0f}, {40.0f, 40.0f});
    marker->add<engine::Image>().color = {1.0f, 1.0f, 1.0f, 1.0f};
    marker->add<engine::UiGroup>().setAlpha(0.0f);
    content_ui::punch(*marker, 1.25f, 0.1f);  // a quick punch of the marker's scale
    if (parts.hitMarkSound) {
        auto& sound = marker->add<engine::AudioSource>();
        // Otherwise switching the root on at the end would play the hit sound at once.
        sound.playOnEnable = false;
        sound.clip = engine::AudioClip::find("HitMarker");
        cross.HitMarkSfx = sound;
    }

    if (parts.killFlash) {
        Ref<SceneObject> flash = content_ui::widget(*root, "KillFlash", {0.0f, 0.0f}, {60.0f, 60.0f});
        flash->add<engine::Image>().color = {1.0f, 0.2f, 0.2f, 1.0f};
        flash->add<engine::UiGroup>().setAlpha(0.0f);
        cross.killFlash = flash;
    }
    if (parts.ironSight) {
        Ref<SceneObject> sight = content_ui::widget(*root, "IronSight", {0.0f, 0.0f}, {420.0f, 420.0f});
        sight->add<engine::Image>().color = {0.1f, 0.1f, 0.1f, 0.8f};
        // Hidden by its own active flag rather than by alpha, so waking the root leaves it off.
        sight->setActive(false);
        cross.ironSight = sight;
    }
    cross.exapandableRoot = reticle;
    cross.centredDot = dot;
    cross.hitMarker = marker;
    cross.centreReticleScale = 0.5f;
    cross.hitMarketAlphsSlowDown = 2.0f;
    root->setActive(true);
    return cross;
}

}  // namespace hud_content
