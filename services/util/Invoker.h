#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "services/util/Invokable.h"

// Runs parameterless calls after a delay of real time, so the delay passes at the same speed
// whatever the time scale (a paused game included). The scheduler object belongs to the scene
// that was current when it was first used: a scene load drops it with every pending call.
class Invoker : public engine::Behaviour {
    ENGINE_COMPONENT(Invoker, engine::Behaviour)

public:
    struct InvokableItem {
        Invokable func;
        double executeAtTime = 0.0;   // seconds of real time since start-up
    };

    // Schedules `func` once, `delaySeconds` of real time from now; it runs at the scheduler's
    // update (never inside this call, never in the frame it was scheduled from a running call).
    static void InvokeDelayed(Invokable func, float delaySeconds);
    // The scheduler of the running scene, created when there is none.
    static Invoker& Instance();

    float RealDeltaTime() const { return fRealDeltaTime; }

    static inline engine::Instance<Invoker> _instance{"_instance"};

protected:
    void onFrame() override;

private:
    double fRealTimeLastFrame = 0.0;
    float fRealDeltaTime = 0.0f;
    std::vector<InvokableItem> invokeList;
    std::vector<InvokableItem> invokeListPendingAddition;
};
