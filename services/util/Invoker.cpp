#include "services/util/Invoker.h"

#include <utility>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace {
constexpr const char* schedulerName = "_Invoker";
}

bool Invokable::canRun() const {
    if (!fn_) return false;
    if (!hasTarget_) return true;
    const engine::Object* target = target_.object();
    return target && !target->isDestroyMarked();
}

Invoker& Invoker::Instance() {
    Invoker* current = _instance.get();
    if (!current || current->isDestroyMarked() || current->object().isDestroyMarked()) {
        engine::Ref<engine::SceneObject> o = engine::SceneObject::create(schedulerName);
        current = &o->add<Invoker>();
        current->fRealTimeLastFrame = engine::realTime();  // it took `_instance` when it woke
    }
    return *current;
}

void Invoker::InvokeDelayed(Invokable func, float delaySeconds) {
    // Measured from the real clock throughout: on the app's first frame it reads 0, which is
    // where a delay taken as an absolute time would have put it too.
    Instance().invokeListPendingAddition.push_back({std::move(func), engine::realTime() + delaySeconds});
}

void Invoker::onFrame() {
    const double now = engine::realTime();
    fRealDeltaTime = static_cast<float>(now - fRealTimeLastFrame);
    fRealTimeLastFrame = now;

    for (InvokableItem& item : invokeListPendingAddition) invokeList.push_back(std::move(item));
    invokeListPendingAddition.clear();

    // A due call leaves the list before it runs: if it throws, the calls that already ran are
    // gone and the rest wait for the next update, in their order.
    for (size_t i = 0; i < invokeList.size();) {
        if (now < invokeList[i].executeAtTime) {
            ++i;
            continue;
        }
        Invokable due = std::move(invokeList[i].func);
        invokeList.erase(invokeList.begin() + static_cast<std::ptrdiff_t>(i));
        due();
    }
}
