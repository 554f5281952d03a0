// The cover player on a floor with its camera rig and the cover HUD, a scripted-walk object, the
// mission finish director and a recorder of the zoom events, for the input hub's runs and tests.
// Its autopilot walks, toggles run mode, aims, fires, takes cover at a wall it raises and blind
// fires from it, melees, switches, rolls, dies and recovers.
#include "content/scenes/CoverInputTest.h"

#include <string>

#include "content/templates/CoverRig.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CoverSystemControl.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/MoveToLocation.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/killcam/GameEffectsController.h"

ENGINE_METHODS(ZoomRecorder, ZoomIn, ZoomOut, OnZoomedInOut)

void ZoomRecorder::onStart() {
    if (InputControl::instance)
        InputControl::instance->onZoomedInOutDelegateEvents.add(*this, &ZoomRecorder::OnZoomedInOut);
}

void ZoomRecorder::onFrame() {
    noted = 0;
    lastOrder[0] = lastOrder[1] = lastOrder[2] = 0;
}

void ZoomRecorder::Note(char what) {
    if (noted < 2) lastOrder[noted++] = what;
}

void ZoomRecorder::ZoomIn() {
    ++zoomIns;
    Note('i');
}

void ZoomRecorder::ZoomOut() {
    ++zoomOuts;
    Note('o');
}

void ZoomRecorder::OnZoomedInOut(bool status) {
    ++(status ? zoomedTrue : zoomedFalse);
    lastZoomed = status;
    Note(status ? 't' : 'f');
}

ENGINE_SCENE(CoverInputTest, Fixture,
             "the cover player with its camera rig and HUD, for the cover input") {
    engine::Ref<engine::SceneObject> floor = engine::SceneObject::create("Floor");
    floor->transform().setPosition({0.0f, -0.5f, 0.0f});
    floor->add<engine::BoxCollider>().setSize({40.0f, 1.0f, 40.0f});
    cover_content::addModel(*floor, "Box", {0.0f, 0.0f, 0.0f}, {40.0f, 1.0f, 40.0f}, "CoverFloor",
                            {0.5f, 0.5f, 0.45f, 1.0f});

    engine::create("CoverHudHub");
    engine::Ref<engine::SceneObject> player = cover_content::createCoverRig({0.0f, 0.0f, 0.0f});
    auto& walk = engine::SceneObject::create("ScriptedWalk")->add<MoveToLocation>();
    engine::SceneObject::create("GameEffectsController")->add<GameEffectsController>();
    auto& recorder = engine::SceneObject::create("ZoomRecorder")->add<ZoomRecorder>();
    if (!player) return;
    if (InputControl* input = player->find<InputControl>()) {
        input->MoveCustom_Script = walk;
        input->onZoomInEvents.bind(recorder, "ZoomIn");
        input->onZoomOutEvents.bind(recorder, "ZoomOut");
    }
}

namespace {

using engine::Input;
using engine::Key;

void coverInputTestSay(const std::string& text) { engine::logInfo("[CoverInputTest] " + text); }

const char* flag(bool on) { return on ? "1" : "0"; }

// Presses keys of the desktop bindings on a timeline of frames, and once a second prints the
// hub's flags and the zoom raises counted so far.
class CoverInputPilot : public engine::Autopilot {
public:
    void frameStart() override {
        const int f = script.begin();
        InputControl* input = InputControl::instance.get();
        if (!input) return;
        engine::InputSource& in = Input::source();
        auto hold = [&](Key key, int from, int to) { script.hold(key, from, to); };
        hold(Key::W, 30, 170);            // walk
        hold(Key::LeftAlt, 90, 92);       // run mode on, then off again
        hold(Key::LeftShift, 110, 125);   // sprint
        hold(Key::LeftAlt, 150, 152);
        hold(Key::Z, 200, 330);           // aim
        hold(Key::LeftControl, 250, 330); // fire while aiming
        if (f == 340) PlaceCoverWall(input->object());
        hold(Key::C, 350, 352);           // take cover at the wall
        hold(Key::LeftControl, 380, 460); // blind fire from cover
        hold(Key::Space, 470, 472);       // roll out of cover
        hold(Key::V, 500, 560);           // melee: the rifle goes
        hold(Key::Tab, 590, 592);         // next weapon
        if (f == 630) in.wheel(-1.0f);    // previous weapon
        if (f == 650) SetHealth(*input, 0.0f);
        hold(Key::Space, 660, 700);       // no effect while dead
        hold(Key::Tab, 670, 672);
        hold(Key::T, 680, 700);
        if (f == 730) SetHealth(*input, 100.0f);
        hold(Key::Tab, 745, 747);         // the rifle again
        hold(Key::T, 790, 870);           // taunt: the rifle goes
    }

    void frameEnd() override {
        const InputControl* input = InputControl::instance.get();
        const auto f = engine::frameCount();
        if (!input || f % 60 != 0 || !input->AS_Script) return;
        const AnimStates& states = *input->AS_Script;
        const ZoomRecorder* zoom = engine::findFirstOfType<ZoomRecorder>();
        std::string line = "t=" + std::to_string(f / 60) + " v=" + engine::toText(input->v) +
                           " H=" + engine::toText(input->H) + " sprint=" + flag(input->Sprint) +
                           " run=" + flag(states.ToggleRun) + " aim=" + flag(input->aim) + " fire=" + flag(input->fire) +
                           " melee=" + flag(input->melee) + " aggressive=" + flag(states.Aggressive) +
                           " taunt=" + flag(states.Taunting) + " cover=" + flag(states.InCover);
        if (input->Health_Script) line += std::string(" alive=") + flag(input->Health_Script->alive);
        if (input->Weap_Script) line += " slot=" + std::to_string(input->Weap_Script->CurrentSlot);
        if (zoom)
            line += " zoomIn=" + std::to_string(zoom->zoomIns) + " zoomOut=" + std::to_string(zoom->zoomOuts) +
                    " zoomed=" + std::to_string(zoom->zoomedTrue) + "/" + std::to_string(zoom->zoomedFalse);
        coverInputTestSay(line);
    }

private:
    // A wall on the cover layer 1.5 m ahead of the player, raised only now so the walk, the aim
    // and the shots before it see the open floor.
    static void PlaceCoverWall(engine::SceneObject& player) {
        const engine::Transform& body = player.transform();
        engine::Ref<engine::SceneObject> wall = engine::SceneObject::create("CoverWall");
        wall->setLayer(cover_content::coverLayer);
        wall->transform().setPositionAndRotation(body.position() + body.forward() * 1.7f + engine::Vector3{0.0f, 1.5f, 0.0f},
                                                 body.rotation());
        wall->add<engine::BoxCollider>().setSize({3.0f, 3.0f, 0.4f});
        cover_content::addModel(*wall, "Box", {}, {3.0f, 3.0f, 0.4f}, "CoverFloor", {0.5f, 0.5f, 0.45f, 1.0f});
    }

    cover_content::KeyScript script;

    static void SetHealth(InputControl& input, float value) {
        if (input.Health_Script) input.Health_Script->health = value;
        coverInputTestSay("health " + engine::toText(value));
    }
};

}  // namespace

ENGINE_AUTOPILOT(CoverInputScript, CoverInputPilot,
                 "CoverInputTest: walks, aims, fires from cover, melees, rolls, dies and recovers")
