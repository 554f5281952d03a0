// The scene event sequencer and its actions side by side: enable events after scaled and real
// delays, a looped sequence, disable events after the object switched itself off, a fade bound
// to an enable event and a radio broadcast. A probe writes one line per raise.
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "services/util/BroadCasterMessage.h"
#include "services/util/GeneralActions.h"
#include "services/util/GeneralScript.h"

namespace {

// Writes "<what> at <scaled>/<real> s" for every event bound to it.
class SequencerProbe : public engine::Behaviour {
    ENGINE_COMPONENT(SequencerProbe, engine::Behaviour)

public:
    void Heard(std::string what) {
        engine::logInfo(engine::format("{0} at {1:0.00}/{2:0.00} s", what, engine::time(), engine::realTime()));
    }
};

GeneralScript& script(const char* name, SequencerProbe& probe) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name);
    o->setActive(false);  // fields first, then the enable
    GeneralScript& s = o->add<GeneralScript>();
    s.onEnableEvents.bind(probe, "Heard", engine::Value(std::string(name) + " enable"));
    s.onDisableEvents.bind(probe, "Heard", engine::Value(std::string(name) + " disable"));
    return s;
}

}  // namespace

ENGINE_METHODS(SequencerProbe, Heard)

ENGINE_SCENE(SequencerTest, Fixture,
             "the scene event sequencer: delayed, looped and disable events, a fade, a radio broadcast") {
    SequencerProbe& probe = engine::SceneObject::create("Probe")->add<SequencerProbe>();
    std::vector<engine::Ref<engine::SceneObject>> start;

    start.push_back(&script("NextFrame", probe).object());

    GeneralScript& scaled = script("AfterOneSecond", probe);
    scaled.onEnableWait = 1.0f;
    start.push_back(&scaled.object());

    GeneralScript& real = script("AfterOneRealSecond", probe);
    real.IsRealtimeWait = true;
    real.RealTimeonEnableWait = 1.0f;
    start.push_back(&real.object());

    GeneralScript& looped = script("Looped", probe);
    looped.executeLoopedSequence = true;
    looped.sequenceEvents.bind(probe, "Heard", engine::Value("Looped burst"));
    start.push_back(&looped.object());

    // Like the once-only intro: switches itself off, and its disable events come later.
    GeneralScript& intro = script("Intro", probe);
    intro.onEnableWait = 2.0f;
    intro.onDisableWait = 0.5f;
    intro.onEnableEvents.bind(intro.object(), "setActive", engine::Value(false));
    start.push_back(&intro.object());

    // A full-screen image that fades in when its object is enabled.
    engine::Ref<engine::SceneObject> canvas = engine::SceneObject::create("Canvas");
    canvas->add<engine::Canvas>();
    engine::Ref<engine::SceneObject> fader = engine::SceneObject::create("Fader", *canvas);
    fader->setActive(false);
    engine::UiRect& rect = fader->add<engine::UiRect>();
    rect.setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.grow = {0.0f, 0.0f};
    engine::Image& image = fader->add<engine::Image>();
    image.color = engine::Color(0.0f, 0.0f, 0.0f, 0.0f);
    GeneralActions& actions = fader->add<GeneralActions>();
    actions.fadeImage = image;
    GeneralScript& fadeStart = fader->add<GeneralScript>();
    fadeStart.onEnableEvents.bind(actions, "FadeIn", engine::Value(2.0f));
    start.push_back(fader);

    engine::Ref<engine::SceneObject> radio = engine::SceneObject::create("Radio", *canvas);
    radio->setActive(false);
    engine::Text& speaker = engine::SceneObject::create("SpeakerText", *radio)->add<engine::Text>();
    engine::Text& message = engine::SceneObject::create("MessageText", *radio)->add<engine::Text>();
    BroadCasterMessage& broadcaster = radio->add<BroadCasterMessage>();
    broadcaster.broadCastMessages = {{1.0f, "HQ", "GO"}, {0.0f, "Alpha", ""}};
    broadcaster.speakerTxt = speaker;
    broadcaster.messageTxt = message;
    start.push_back(radio);

    for (const engine::Ref<engine::SceneObject>& o : start) o->setActive(true);
}
