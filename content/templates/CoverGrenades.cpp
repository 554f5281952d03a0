// The cover player's grenades: the thrower, its arc line, the grenade with its blast, and the HUD
// parts that show the stock and offer more for a rewarded video.
#include "content/templates/CoverGrenades.h"

#include "content/templates/CoverRig.h"
#include "content/templates/ui_build.h"
#include "engine/anim/animator.h"
#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/input/touch_controls.h"
#include "engine/physics/physics.h"
#include "engine/render/line.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "missions/coverplayer/DrawProjection.h"
#include "missions/coverplayer/GrenadeBlast.h"
#include "missions/coverplayer/GrenadeController.h"
#include "missions/coverplayer/GrenadeFiller.h"
#include "missions/coverplayer/IKControl.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/WeaponControl.h"
#include "player/DestroySelf.h"
#include "services/ads/AdsHandler.h"

namespace cover_grenades {

// The offer's watch button: a rewarded video, whose reward is two grenades.
class GrenadeVideoOffer : public engine::Behaviour {
    ENGINE_COMPONENT(GrenadeVideoOffer, engine::Behaviour)

public:
    engine::Ref<GrenadeController> thrower;
    // The offer's label spells out "2 Grenades" as fixed text, so a change here needs the same
    // change there.
    int reward = 2;

    // Runs when the offer's watch button is clicked, through the binding made in buildGrenadeHud.
    // Without a thrower there is nobody to reward, so no video is requested.
    void Watch() {
        if (!thrower) return;
        // Copied into a local so that the reward callback carries the number itself and does not
        // reach back into this component when the video ends.
        const int grenades = reward;
        AdsHandler::ShowRewardedThenGrant("GrenadeVideoOffer", *thrower,
                                          [grenades](GrenadeController& g) { g.Grenaderewrad(grenades); });
    }
};

engine::Ref<engine::SceneObject> grenadePart(const char* name, engine::SceneObject& parent, engine::Vector3 at) {
    return cover_content::part(name, parent, at);
}

}  // namespace cover_grenades

// Registers the method under its name; the watch button's click is bound by the string "Watch", so
// renaming the method means changing both.
ENGINE_METHODS(cover_grenades::GrenadeVideoOffer, Watch)

// A hand grenade: a small heavy ball that bounces, and the blast's flash and smoke, shown when it
// goes off.
ENGINE_TEMPLATE(CoverGrenade) {
    cover_content::addModel(root, "Sphere", {}, {0.12f, 0.12f, 0.12f}, "CoverGrenade", {0.25f, 0.3f, 0.2f, 1.0f});
    // Half of the model's 0.12 scale; resize the two together.
    root.add<engine::SphereCollider>().setRadius(0.06f);
    auto& body = root.add<engine::RigidBody>();
    body.setMass(0.4f);
    body.setDrag(0.1f);
    auto& blast = root.add<GrenadeBlast>();
    engine::Ref<engine::SceneObject> effect = cover_grenades::grenadePart("Explosion", root, {});
    cover_content::addModel(*effect, "Sphere", {}, {2.0f, 2.0f, 2.0f}, "CoverBlast", {1.0f, 0.55f, 0.15f, 0.8f});
    auto& smoke = effect->add<engine::ParticleSystem>();
    // One burst of 40 particles at time zero, each living 1 second. The 1.5 second removal below
    // therefore leaves half a second to spare; a longer burst needs a longer removal time.
    cover_content::setBurst(smoke, 1.0f, 4.0f, 0.6f, 40);
    // Has to follow setBurst, which switches playOnEnable off. With it on, activating the effect
    // object is enough to start the smoke.
    smoke.settings().playOnEnable = true;
    // Out once the burst is over, rather than hanging where the grenade went off.
    effect->add<DestroySelf>().destroyTime = 1.5f;
    // Kept inactive inside the template, so the burst does not play while the grenade is still in
    // flight.
    effect->setActive(false);
    blast.explosionEffect = effect;
}

// Looks up the player's animator and hubs once, so they must already be on the player: the
// CoverPlayer template calls this last. A hub added later would leave its reference here empty.
GrenadeController& cover_content::addGrenadeThrower(engine::SceneObject& player) {
    engine::Ref<engine::SceneObject> o = cover_grenades::grenadePart("GrenadeThrower", player, {0.0f, 1.5f, 0.0f});
    auto& thrower = o->add<GrenadeController>();
    thrower.animatorController = player.find<engine::Animator>();
    thrower.iKControl = player.find<IKControl>();
    thrower.inputControl = player.find<InputControl>();
    thrower.grenade = engine::Templates::get("CoverGrenade");
    // The thrower sits 1.5 up, so this point is 1.6 above the player's origin and 0.6 ahead. That
    // is outside the body capsule of radius 0.3, so a grenade starting here does not begin inside
    // the player.
    thrower.ShotPoint = cover_grenades::grenadePart("ShotPoint", *o, {0.25f, 0.1f, 0.6f})->transform();
    // Same offset as ShotPoint but a separate object; move both if the drawn arc and the release
    // are to keep a common place.
    thrower.GrenadeReleasePoint = cover_grenades::grenadePart("GrenadeReleasePoint", *o, {0.25f, 0.1f, 0.6f})->transform();
    thrower.GrenadePull = engine::AudioClip::find("CoverUnload");
    thrower.GrenadeThrow = engine::AudioClip::find("CoverSwish");
    auto& line = o->add<engine::Line>();
    line.startWidth = 0.06f;
    line.endWidth = 0.02f;
    line.startColor = {1.0f, 0.9f, 0.3f, 0.9f};
    line.endColor = {1.0f, 0.4f, 0.1f, 0.6f};
    // Materials are shared by name. The colour is set only when the material is first created, so
    // later throwers reuse it as it stands.
    line.material = engine::Material::find("GrenadeArc");
    if (!line.material) {
        line.material = engine::Material::create("GrenadeArc");
        line.material->setColor("_Color", {1.0f, 0.8f, 0.2f, 1.0f});
    }
    // The arc stops short of the walls one takes cover at.
    o->add<DrawProjection>().CollidableLayers = engine::LayerMask::of(cover_content::coverLayer);
    // The link back from the weapon hub; a player without that hub still gets a working reference
    // to the thrower.
    if (WeaponControl* weapons = player.find<WeaponControl>()) weapons->grenadeController = thrower;
    return thrower;
}

// Hangs the count and ring on an existing touch button and the offer on the HUD root, handing each
// to the thrower as it is built. The touch controls must therefore be in the HUD before this runs.
void cover_content::buildGrenadeHud(engine::SceneObject& hudRoot, GrenadeController& thrower) {
    engine::TouchButton* button = nullptr;
    std::vector<engine::TouchButton*> buttons;
    // The true flag takes in inactive objects too, which matters because a scene still being built
    // counts as inactive.
    hudRoot.findAllInChildren(buttons, true);
    for (engine::TouchButton* b : buttons)
        if (b->buttonName == "g") button = b;
    // The button is matched by its input name "g", not its object name, and the last match wins.
    // With no match the thrower gets no count, ring or offer.
    if (!button) return;
    engine::SceneObject& grenadeButton = button->object();
    thrower.GrenadeButton = grenadeButton;
    thrower.GrenadeQuantity_text = content_ui::label(grenadeButton, "GrenadeQuantityTxt", {50.0f, 50.0f}, {60.0f, 60.0f}, 34, "0");
    engine::Text& word = content_ui::label(grenadeButton, "Label", {0.0f, -10.0f}, {150.0f, 60.0f}, 28, "Grenade");
    word.color = {0.1f, 0.1f, 0.1f, 1.0f};

    // The cooldown ring after each throw.
    engine::Ref<engine::SceneObject> ring = content_ui::widget(grenadeButton, "GrenadeFiller", {}, {150.0f, 150.0f});
    auto& fill = ring->add<engine::Image>();
    fill.color = {0.1f, 0.1f, 0.1f, 0.6f};
    fill.imageType = engine::ImageType::Filled;
    fill.fillMethod = engine::FillMethod::Radial360;
    // The ring covers the button's face, so it must let touches through to the button beneath.
    fill.catchesPointer = false;
    ring->setActive(false);
    // Sits on the button rather than on the ring, which starts inactive and is only the image
    // being filled.
    auto& filler = grenadeButton.add<GrenadeFiller>();
    filler.ThisButton = *button;
    filler.fillerImage = fill;
    thrower.onThrowGrenadeEvent.bind(filler, "StartFillerSequence");

    // The offer when the stock is empty; it lies over the touch controls, so its taps reach it.
    engine::Ref<engine::SceneObject> offer = content_ui::widget(hudRoot, "WatchVideoToGetGrenade", {}, {900.0f, 500.0f});
    offer->add<engine::Image>().color = {0.0f, 0.0f, 0.0f, 0.85f};
    content_ui::label(*offer, "OfferTxt", {0.0f, 120.0f}, {800.0f, 80.0f}, 40, "Watch a video to get 2 Grenades");
    // Builds one labelled button on the offer and returns it, so the caller can bind its click
    // straight away.
    auto offerButton = [&](const char* name, engine::Vector2 at, const char* text) -> engine::Button& {
        engine::Ref<engine::SceneObject> b = content_ui::widget(*offer, name, at, {260.0f, 110.0f});
        b->add<engine::Image>().color = {1.0f, 1.0f, 1.0f, 0.9f};
        engine::Text& t = content_ui::label(*b, "Label", {}, {260.0f, 110.0f}, 36, text);
        t.color = {0.1f, 0.1f, 0.1f, 1.0f};
        return b->add<engine::Button>();
    };
    auto& watch = offer->add<cover_grenades::GrenadeVideoOffer>();
    watch.thrower = thrower;
    // The two buttons sit 300 apart and are 260 wide, which leaves a gap of 40 between them.
    offerButton("WatchVideoBtn", {-150.0f, -120.0f}, "WatchVideo").onClick.bind(watch, "Watch");
    offerButton("CloseBtn", {150.0f, -120.0f}, "Close").onClick.bind(thrower, "closeRewardPanel");
    // Hidden until the thrower, which receives it on the next line, brings it up.
    offer->setActive(false);
    thrower.WatchVideoToGetGrenade = offer;
}
