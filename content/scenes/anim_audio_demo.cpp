// AnimAudioDemo: a headless showcase of animation and audio driving game logic. A root-motion
// walker walks a square, a shooter fires only while its clip's "FireFree" curve allows, a zombie
// announces its spawn through an animation event, a camera bob clip drives a Vector3 field, a
// weapon schedules its shots on the audio clock and a sound ring plays UI clicks.
#include "content/scenes/greybox.h"
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_source_pool.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "player/CamAndWeapAnims.h"

namespace {

using namespace engine;

std::string fmt(const char* format, double a = 0, double b = 0, double c = 0, double d = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

// Walks a square: 2 s straight ahead ("SPD" 1), then a 90° turn on the spot ("Turn" 1), four times.
class SquareWalker : public Behaviour {
    ENGINE_COMPONENT(SquareWalker, Behaviour)
public:
    void Footstep(int foot) { ++steps_; (void)foot; }

protected:
    void onFrame() override {
        Animator* anim = find<Animator>();
        const float t = time();
        const int leg = static_cast<int>(t / 3.0f);
        const bool turning = t - 3.0f * static_cast<float>(leg) >= 2.0f;
        const bool done = leg >= 4;
        anim->set(spd_, done ? 0.0f : 1.0f);
        anim->set(turn_, !done && turning ? 1.0f : 0.0f);
        const int phase = done ? 8 : leg * 2 + (turning ? 1 : 0);
        if (phase != phase_) {
            phase_ = phase;
            const Vector3 p = transform().position();
            logInfo(fmt("walker phase %.0f at (%.2f, %.2f, %.2f)", phase, p.x, p.y, p.z) +
                    fmt(" yaw %.1f", transform().euler().y) +
                    " steps " + std::to_string(steps_));
        }
    }

private:
    AnimParam spd_ = Animator::param("SPD");
    AnimParam turn_ = Animator::param("Turn");
    int phase_ = -1;
    int steps_ = 0;
};
ENGINE_METHODS(SquareWalker, Footstep)

// Holds the trigger from 0.5 s to 7 s and tries a shot every 0.1 s; "FireFree" gates it.
class GatedShooter : public Behaviour {
    ENGINE_COMPONENT(GatedShooter, Behaviour)
protected:
    void onFrame() override {
        Animator* anim = find<Animator>();
        const float t = time();
        anim->set("Armed", t >= 1.0f && t < 6.0f);
        if (t >= 0.5f && t < 7.0f && t >= nextTry_) {
            nextTry_ = t + 0.1f;
            if (anim->getFloat("FireFree") > 0.5f) ++allowed_;
            else ++refused_;
        }
        if (t >= nextReport_) {
            nextReport_ += 1.0f;
            logInfo("shooter at " + fmt("%.2f", t) + ": allowed " + std::to_string(allowed_) + ", refused " +
                    std::to_string(refused_) + ", state " + (anim->currentState().isName("Fire") ? "Fire" : "Holster"));
        }
    }

private:
    float nextTry_ = 0.0f;
    float nextReport_ = 0.0f;
    int allowed_ = 0, refused_ = 0;
};

// Spawns at 2 s; the entry clip calls back when the zombie may start chasing.
class ZombieEntry : public Behaviour {
    ENGINE_COMPONENT(ZombieEntry, Behaviour)
public:
    void OnSpawnStarted() { logInfo("zombie spawn started at " + fmt("%.3f", time())); }
    void OnSpawnCompleted() { logInfo("zombie spawn completed at " + fmt("%.3f", time())); }

protected:
    void onFrame() override {
        Animator* anim = find<Animator>();
        if (!spawned_ && time() >= 2.0f) {
            spawned_ = true;
            anim->fire("Spawn");
        }
        const bool chasing = anim->currentState().isName("Chase");
        if (chasing != chasing_) {
            chasing_ = chasing;
            logInfo("zombie chasing from " + fmt("%.3f", time()));
        }
    }

private:
    bool spawned_ = false;
    bool chasing_ = false;
};
ENGINE_METHODS(ZombieEntry, OnSpawnStarted, OnSpawnCompleted)

// Reports the camera's animated offset, which the bob clip's curves write, twice a second.
class BobReport : public Behaviour {
    ENGINE_COMPONENT(BobReport, Behaviour)

protected:
    void onLateFrame() override {
        if (time() < nextReport_) return;
        nextReport_ += 0.5f;
        const CamAndWeapAnims* anims = find<CamAndWeapAnims>();
        const Vector3 bob = anims ? anims->camPosAnim : Vector3{};
        logInfo(fmt("camera bob (%.4f, %.4f, %.4f)", bob.x, bob.y, bob.z));
    }

private:
    float nextReport_ = 0.0f;
};

// An automatic weapon held from 3 s to 5 s: shots every 0.1 s on the audio clock, on two
// alternating sources, scheduled when the clock comes within a frame of the next shot.
class ScheduledWeapon : public Behaviour {
    ENGINE_COMPONENT(ScheduledWeapon, Behaviour)
protected:
    void onStart() override {
        std::vector<AudioSource*> found;
        object().findAll<AudioSource>(found);
        for (std::size_t i = 0; i < 2 && i < found.size(); ++i) sources_[i] = Ref<AudioSource>(found[i]);
    }
    void onFrame() override {
        if (!sources_[0] || !sources_[1]) return;
        AudioSource* sources[2] = {sources_[0].get(), sources_[1].get()};
        const double clock = Audio::clock();
        const bool held = time() >= 3.0f && time() < 5.0f;
        if (!held) {
            nextShot_ = -1.0;
        } else {
            if (nextShot_ < 0.0) nextShot_ = clock;   // the first shot leaves at once
            while (nextShot_ <= clock + 1.0 / 60.0) {
                AudioSource* s = sources[static_cast<std::size_t>(alternate_)];
                s->playAt(nextShot_);
                logInfo(fmt("weapon shot %.0f scheduled for %.4f on source %.0f", ++shots_, nextShot_, alternate_));
                alternate_ = 1 - alternate_;
                nextShot_ += 0.1;
            }
        }
        for (std::size_t i = 0; i < 2; ++i) {
            const bool playing = sources[i]->playback().mainPlaying();
            if (playing && !wasPlaying_[i])
                logInfo(fmt("source %.0f sounding at clock %.4f offset %.4f", static_cast<double>(i), clock,
                            sources[i]->time()));
            wasPlaying_[i] = playing;
        }
    }

private:
    Ref<AudioSource> sources_[2];   // the first and second source of the object, alternating
    double nextShot_ = -1.0;
    int alternate_ = 0;
    double shots_ = 0;
    bool wasPlaying_[2] = {false, false};
};

// A ring of three UI sources handing out a click every 0.75 s.
class SoundRing : public Behaviour {
    ENGINE_COMPONENT(SoundRing, Behaviour)
public:
    Ref<AudioSource> templateSource;

protected:
    void onStart() override {
        pool_ = std::make_unique<AudioSourcePool>(*templateSource, 3, &transform());
        pool_->start();
    }
    void onFrame() override {
        if (time() < nextClick_) return;
        nextClick_ += 0.75f;
        Ref<AudioSource> s = pool_->next();
        const bool wasPlaying = s->isPlaying();
        s->object().setActive(true);
        s->play();
        logInfo("ui click " + std::to_string(++clicks_) + " on " + s->object().name() + " #" +
                std::to_string(slot_) + (wasPlaying ? " (was still playing)" : ""));
        slot_ = (slot_ + 1) % 3;
    }

private:
    std::unique_ptr<AudioSourcePool> pool_;
    float nextClick_ = 0.5f;
    int clicks_ = 0;
    int slot_ = 0;
};

Animator& animated(SceneObject& o, const char* controller) {
    Animator& a = o.add<Animator>();
    a.setController(controller);
    return a;
}

}  // namespace

ENGINE_SCENE(AnimAudioDemo, Demo,
             "animation and audio: root motion, clip curves and events, the audio clock, a sound ring") {
    Ref<SceneObject> camera = SceneObject::create("Main Camera");
    camera->add<AudioListener>();
    camera->add<CamAndWeapAnims>();
    camera->add<BobReport>();
    animated(*camera, "CameraBob");

    Ref<SceneObject> ground = SceneObject::create("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->add<BoxCollider>().setSize({40, 1, 40});

    // The walker moves only by root motion, through its character mover.
    Ref<SceneObject> walker = SceneObject::create("Walker");
    walker->transform().setPosition({0, 0.1f, 0});
    walker->add<CharacterMover>().setCenter({0, 1, 0});
    animated(*walker, "DemoWalker").setRootMotion(true);
    walker->add<SquareWalker>();

    Ref<SceneObject> shooter = SceneObject::create("Shooter");
    animated(*shooter, "DemoShooter");
    shooter->add<GatedShooter>();

    Ref<SceneObject> zombie = SceneObject::create("Zombie");
    animated(*zombie, "ZombieEntry");
    zombie->add<ZombieEntry>();

    Ref<SceneObject> weapon = SceneObject::create("Weapon");
    for (int i = 0; i < 2; ++i) {
        AudioSource& s = weapon->add<AudioSource>();
        s.clip = Audio::clip("Shot");
        s.playOnEnable = false;
        s.outputGroup = "SFX";
    }
    weapon->add<ScheduledWeapon>();

    Ref<SceneObject> ui = SceneObject::create("SoundsManager");
    Ref<SceneObject> templ = SceneObject::create("UiSound", *ui);
    templ->setActive(false);
    AudioSource& click = templ->add<AudioSource>();
    click.clip = Audio::clip("UiClick");
    click.playOnEnable = false;
    click.outputGroup = "SFX";
    ui->add<SoundRing>().templateSource = Ref<AudioSource>(&click);

    // Grey-box looks, made last so the demo's own objects keep their order.
    greybox::look(*ground, "Box", {40, 1, 40}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    greybox::look(*walker, "Capsule", {0.6f, 0.9f, 0.6f}, "GreyboxWalker", {0.25f, 0.4f, 0.7f, 1}, {0, 0.9f, 0});
    greybox::look(*shooter, "Box", {0.15f, 0.2f, 0.7f}, "GreyboxGun", {0.2f, 0.2f, 0.22f, 1}, {0.4f, 1.4f, 0.3f});
    greybox::look(*zombie, "Capsule", {0.6f, 0.9f, 0.6f}, "GreyboxZombie", {0.35f, 0.55f, 0.3f, 1}, {-2, 0.9f, 3});
    greybox::look(*weapon, "Box", {0.12f, 0.18f, 0.6f}, "GreyboxGun", {0.2f, 0.2f, 0.22f, 1}, {0.3f, 1.3f, 0.5f});
    greybox::viewCamera({0, 6, -12}, {0, 0.5f, 2});
}
