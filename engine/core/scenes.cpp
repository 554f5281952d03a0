/*
 * Keeps the loaded scenes and carries out requests to load and unload them. Load and unload calls
 * append a Request to a queue, and processSceneChanges works it off. A background load is built
 * dormant at its first pass, counts down its loading frames and then waits until the game and
 * every system let it activate; a synchronous load is built and activated in one go. Scenes are
 * deleted through unloadScenes once loaded, or through freeScene while only prepared. Builders
 * stay in a registry that resetScenes leaves alone, while the scene lists and the queue live in
 * State.
 */
#include "engine/core/scenes.h"

#include <algorithm>
#include <map>

#include "engine/core/builder_registry.h"
#include "engine/core/core_state.h"
#include "engine/core/errors.h"
#include "engine/core/reset.h"
#include "engine/core/system.h"
#include "engine/core/time.h"

namespace engine {
namespace detail {
std::vector<System*>& systems();
}

namespace {
struct Registry {
    detail::BuilderRegistry<SceneBuilder> builders{"scene", "ENGINE_SCENE_OVERRIDE"};
    std::map<std::string, SceneInfo, std::less<>> infos;
    std::string startScene;
};
Registry& registry() {
    static Registry r;
    return r;
}

// One queued change. A synchronous load has neither background nor operation set, a background
// load has both, and an unload has background and unload set.
struct Request {
    std::string name;
    LoadMode mode = LoadMode::Replace;
    std::shared_ptr<SceneOperation> operation;  // background load or unload
    bool background = false;
    bool unload = false;
    // A handle, not a pointer, since the scene may be deleted before the request is carried out.
    uint32_t unloadHandle = 0;
    // Owned by the request until runLoad takes it over; dropping a Request does not free it, so
    // freeScene must come first.
    Scene* prepared = nullptr;  // background: built, dormant
    int framesLeft = 0;
};

struct State {
    std::vector<Scene*> loaded;
    // Kept out of loaded, so Replace loads pass it by; destroyEverything adds it for the final
    // unload.
    Scene* persistent = nullptr;
    Scene* active = nullptr;
    uint32_t nextHandle = 1;
    std::vector<Request> requests;
    int backgroundFrames = 2;
    int unloadingDepth = 0;
    bool quitting = false;
};
State* g = nullptr;

State& state() {
    if (!g) g = new State();
    return *g;
}

Scene* newScene(std::string_view name, bool persistent) {
    Scene* s = CoreAccess::makeScene();
    CoreAccess::sceneName(*s) = std::string(name);
    CoreAccess::sceneHandle(*s) = state().nextHandle++;
    CoreAccess::persistentFlag(*s) = persistent;
    return s;
}

// Points buildingScene at the new scene while the builder runs, so that objects it creates land
// there, and restores the earlier value for nested builds. A throwing builder is reported and the
// scene is returned with whatever it had made, so the load still goes on. The name must be
// registered, which load and loadInBackground check.
Scene* buildScene(const std::string& name) {
    SceneBuilder builder = registry().builders.find(name);
    Scene* s = newScene(name, false);
    detail::Core& k = detail::core();
    Scene* previous = k.buildingScene;
    k.buildingScene = s;
    try {
        builder();
    } catch (const std::exception& e) {
        reportEngineError("exception in the builder of scene " + name + ": " + e.what());
    } catch (...) {
        reportEngineError("exception in the builder of scene " + name);
    }
    k.buildingScene = previous;
    return s;
}

// For scenes that were prepared but never entered the loaded list. Systems are told after the
// objects are gone but before the delete, as they get a reference.
void freeScene(Scene* s) {
    // Roots of a dormant or unloaded scene: every disable, then every destroy.
    std::vector<SceneObject*> roots = CoreAccess::roots(*s);
    CoreAccess::unloading(*s) = true;
    detail::destroyAllNow(roots);
    // Systems may have started work for it when it was prepared.
    for (System* sys : detail::systems()) sys->sceneUnloaded(*s);
    CoreAccess::roots(*s).clear();
    delete s;
}

// A background load may activate once its loading frames are over, the game allows it and every
// system is ready for its scene.
bool readyToRun(const Request& r) {
    if (!r.background || r.unload) return true;
    if (r.framesLeft > 0 || !r.operation->allowActivation()) return false;
    if (!r.prepared) return true;
    // processSceneChanges may ask twice in one pass, and one refusal ends the loop, so a system
    // must not count on the number of these calls.
    for (System* sys : detail::systems())
        if (!sys->sceneReadyToActivate(*r.prepared)) return false;
    return true;
}

// Systems hear of the scene before its objects wake. The live flag must be set before
// refreshActivity, since an object counts as active only in a live scene. The roots are copied
// because waking objects may change the list.
void activate(Scene& s) {
    for (System* sys : detail::systems()) sys->sceneActivating(s);
    CoreAccess::live(s) = true;
    std::vector<SceneObject*> roots = CoreAccess::roots(s);
    for (SceneObject* r : roots)
        if (!r->isDestroyMarked()) detail::refreshActivity(*r);
}

SceneChangeListener g_listener = nullptr;

void announce(std::string_view what, const Scene& s) {
    if (g_listener) g_listener(std::string(what) + " " + s.name());
}

// Takes the list by value, as st.loaded shrinks while it runs. The roots of all scenes go into one
// destroyAllNow call, so every disable comes before the first destroy across all of them. The
// active scene may be left null, and callers choose the next one.
void unloadScenes(std::vector<Scene*> scenes) {
    State& st = state();
    ++st.unloadingDepth;
    std::vector<SceneObject*> roots;
    for (Scene* s : scenes) {
        CoreAccess::unloading(*s) = true;
        for (SceneObject* r : CoreAccess::roots(*s)) roots.push_back(r);
    }
    detail::destroyAllNow(roots);
    for (Scene* s : scenes) {
        st.loaded.erase(std::remove(st.loaded.begin(), st.loaded.end(), s), st.loaded.end());
        if (st.active == s) st.active = nullptr;
        for (System* sys : detail::systems()) sys->sceneUnloaded(*s);
        if (!s->isPersistent()) announce("unloaded", *s);
        CoreAccess::roots(*s).clear();
        delete s;
    }
    --st.unloadingDepth;
}

void complete(SceneOperation& op) {
    CoreAccess::finishOperation(op);
}

// Drops only background loads whose allowActivation is off; loads still counting down, or held by
// a system alone, stay queued. A cancelled operation never reports done and its callback is not
// run.
void cancelHeldLoads(const Request* except) {
    State& st = state();
    for (Request& r : st.requests) {
        if (&r == except || !r.background || r.unload || r.operation == nullptr) continue;
        if (r.operation->allowActivation()) continue;  // still loading towards activation
        CoreAccess::cancelOperation(*r.operation);
        if (r.prepared) {
            freeScene(r.prepared);
            r.prepared = nullptr;
        }
    }
    st.requests.erase(std::remove_if(st.requests.begin(), st.requests.end(),
                                     [&](const Request& r) {
                                         return &r != except && r.background && !r.unload &&
                                                r.operation && CoreAccess::cancelled(*r.operation);
                                     }),
                      st.requests.end());
}

void runLoad(Request& r) {
    State& st = state();
    // The new scene is built while the old ones are still loaded; they go only after the builder
    // has finished.
    Scene* s = r.prepared ? r.prepared : buildScene(r.name);
    r.prepared = nullptr;
    if (r.mode == LoadMode::Replace) {
        std::vector<Scene*> old = st.loaded;
        unloadScenes(old);
        st.loaded.push_back(s);
        // Listed and active before activate below, so objects that wake already find it through
        // Scenes::active.
        st.active = s;
        detail::timeSceneLoaded();
    } else {
        st.loaded.push_back(s);
        if (!st.active) st.active = s;
    }
    announce(r.mode == LoadMode::Replace ? "loaded" : "loaded additively", *s);
    activate(*s);
    if (r.operation) complete(*r.operation);
}

// Completes the operation even if no loaded scene has the handle, as when an earlier request
// unloaded it.
void runUnload(Request& r) {
    State& st = state();
    for (Scene* s : st.loaded) {
        if (s->handle() != r.unloadHandle) continue;
        unloadScenes({s});
        if (!st.active && !st.loaded.empty()) st.active = st.loaded.front();
        // Needed, because unloadScenes has just erased an element of the list this loop walks.
        break;
    }
    if (r.operation) complete(*r.operation);
}

// Forgets the scenes without deleting them, which is the work of destroyEverything. nextHandle
// keeps counting, so a handle from before the reset matches no later scene.
void resetScenes() {
    State& st = state();
    st.requests.clear();
    st.loaded.clear();
    st.active = nullptr;
    st.persistent = nullptr;
    st.backgroundFrames = 2;
    st.quitting = false;
    st.unloadingDepth = 0;
}
ON_ENGINE_RESET(resetScenes)
}  // namespace

// Holds one callback: a later call replaces it, and a call after completion runs the callback at
// once.
void SceneOperation::onCompleted(std::function<void(SceneOperation&)> callback) {
    if (done_) {
        if (callback) callback(*this);
        return;
    }
    completed_ = std::move(callback);
}

Scene* CoreAccess::makeScene() { return new Scene(); }
void CoreAccess::finishOperation(SceneOperation& op) {
    op.progress_ = 1.0f;
    op.done_ = true;
    if (op.completed_) {
        auto callback = std::move(op.completed_);
        op.completed_ = nullptr;
        try {
            callback(op);
        } catch (const std::exception& e) {
            reportEngineError(std::string("exception in a scene operation callback: ") + e.what());
        }
    }
}
void CoreAccess::cancelOperation(SceneOperation& op) { op.cancelled_ = true; }
bool CoreAccess::cancelled(const SceneOperation& op) { return op.cancelled_; }
void CoreAccess::setProgress(SceneOperation& op, float p) { op.progress_ = p; }

void Scenes::registerBuilder(std::string_view name, SceneBuilder builder, const char* file, int line,
                             SceneInfo info) {
    registry().builders.add(name, builder, detail::registrationPlace(file, line), false);
    if (info.kind != SceneKind::Unsorted || *info.description) registry().infos.emplace(std::string(name), info);
}
void Scenes::overrideBuilder(std::string_view name, SceneBuilder builder, const char* file, int line) {
    registry().builders.add(name, builder, detail::registrationPlace(file, line), true);
}
bool Scenes::exists(std::string_view name) { return registry().builders.contains(name); }
std::vector<std::string> Scenes::registeredNames() { return registry().builders.names(); }
SceneInfo Scenes::info(std::string_view name) {
    auto it = registry().infos.find(name);
    return it == registry().infos.end() ? SceneInfo{} : it->second;
}
void Scenes::setStartScene(std::string_view name) { registry().startScene = name; }
const std::string& Scenes::startScene() { return registry().startScene; }
void Scenes::setChangeListener(SceneChangeListener listener) { g_listener = listener; }

// True means queued, not loaded: the scene appears at the next processSceneChanges.
bool Scenes::load(std::string_view name, LoadMode mode) {
    if (!exists(name)) {
        reportEngineError("unknown scene \"" + std::string(name) + "\"");
        return false;
    }
    Request r;
    r.name = name;
    r.mode = mode;
    state().requests.push_back(std::move(r));
    return true;
}

std::shared_ptr<SceneOperation> Scenes::loadInBackground(std::string_view name, LoadMode mode) {
    if (!exists(name)) {
        reportEngineError("unknown scene \"" + std::string(name) + "\"");
        return nullptr;
    }
    auto op = std::make_shared<SceneOperation>();
    CoreAccess::operationName(*op) = std::string(name);
    Request r;
    r.name = name;
    r.mode = mode;
    r.background = true;
    r.operation = op;
    // Fixed when requested; a negative setting counts as 0, which lets the load activate at its
    // first pass.
    r.framesLeft = std::max(0, state().backgroundFrames);
    state().requests.push_back(std::move(r));
    return op;
}

std::shared_ptr<SceneOperation> Scenes::unloadInBackground(Scene& scene) {
    auto op = std::make_shared<SceneOperation>();
    CoreAccess::operationName(*op) = scene.name();
    Request r;
    r.name = scene.name();
    r.unload = true;
    r.background = true;
    r.unloadHandle = scene.handle();
    r.operation = op;
    state().requests.push_back(std::move(r));
    return op;
}

void Scenes::setBackgroundLoadFrames(int frames) { state().backgroundFrames = frames; }

size_t Scenes::count() { return state().loaded.size(); }
Scene& Scenes::at(size_t index) { return *state().loaded.at(index); }
Scene* Scenes::byName(std::string_view name) {
    for (Scene* s : state().loaded)
        if (s->name() == name) return s;
    return nullptr;
}
Scene* Scenes::active() { return state().active; }
bool Scenes::setActive(Scene& scene) {
    State& st = state();
    if (std::find(st.loaded.begin(), st.loaded.end(), &scene) == st.loaded.end()) return false;
    st.active = &scene;
    return true;
}
Scene& Scenes::persistent() { return detail::persistentScene(); }
bool Scenes::isUnloading() { return state().unloadingDepth > 0; }
bool Scenes::isQuitting() { return state().quitting; }

// Moves the whole tree, because only roots carry a scene pointer. removeRoot must precede addRoot,
// which overwrites that pointer and does not take the object off the old list.
void keepAcrossLoads(SceneObject& object) {
    SceneObject& root = object.transform().root().object();
    Scene& p = detail::persistentScene();
    if (CoreAccess::sceneOf(root) == &p) return;
    detail::removeRoot(root);
    detail::addRoot(p, root);
    detail::refreshActivity(root);
}

namespace detail {
std::vector<Scene*>& loadedScenes() { return state().loaded; }

Scene& persistentScene() {
    State& st = state();
    if (!st.persistent) {
        st.persistent = newScene("Persistent", true);
        CoreAccess::live(*st.persistent) = true;
    }
    return *st.persistent;
}

Scene& activeSceneOrDefault() {
    State& st = state();
    if (!st.active) {
        // Objects made before any scene loaded go to an empty, already active scene.
        Scene* s = newScene("Untitled", false);
        CoreAccess::live(*s) = true;
        st.loaded.push_back(s);
        st.active = s;
    }
    return *st.active;
}

void removeRoot(SceneObject& o) {
    Scene*& s = CoreAccess::sceneOf(o);
    if (!s) return;
    auto& roots = CoreAccess::roots(*s);
    auto it = std::find(roots.rbegin(), roots.rend(), &o);
    // std::next(it).base() is the forward iterator to the found element itself: with roots A, B, C
    // and it at B, next is A and its base is B.
    if (it != roots.rend()) roots.erase(std::next(it).base());
    s = nullptr;
}

void addRoot(Scene& s, SceneObject& o) {
    CoreAccess::sceneOf(o) = &s;
    CoreAccess::roots(s).push_back(&o);
}

// Only the requests present at the start are handled; those added by builders, systems or waking
// objects wait for the next call.
void processSceneChanges() {
    State& st = state();
    const size_t n = st.requests.size();
    // Background loads advance one frame at each scene-change point.
    for (size_t i = 0; i < n; ++i) {
        if (!st.requests[i].background || st.requests[i].unload) continue;
        if (!st.requests[i].prepared) {
            // Builders and systems may request loads: the request list can grow meanwhile.
            const std::string name = st.requests[i].name;
            Scene* built = buildScene(name);
            st.requests[i].prepared = built;
            for (System* sys : detail::systems()) sys->scenePrepared(*built);
        }
        Request& r = st.requests[i];
        if (r.framesLeft > 0) --r.framesLeft;
        const int total = std::max(1, st.backgroundFrames);
        // With 2 loading frames the first pass gives 0.9 * (2 - 1) / 2 = 0.45 and the second 0.9;
        // the last tenth comes with completion. The min keeps the result from going negative if
        // the setting was lowered meanwhile.
        const float p = 0.9f * static_cast<float>(total - std::min(r.framesLeft, total)) / static_cast<float>(total);
        CoreAccess::setProgress(*r.operation, p);
    }
    bool anyReady = false;
    for (size_t i = 0; i < n && !anyReady; ++i) anyReady = readyToRun(st.requests[i]);
    if (!anyReady) return;  // a held load waiting costs nothing per frame
    std::vector<Request> work;
    work.reserve(n);
    std::vector<Request> keep;
    for (size_t i = 0; i < n; ++i) {
        Request& r = st.requests[i];
        if (readyToRun(r))
            work.push_back(std::move(r));
        else
            keep.push_back(std::move(r));
    }
    // Requests queued since n was taken go behind the kept ones, so the order of asking is
    // preserved.
    for (size_t i = n; i < st.requests.size(); ++i) keep.push_back(std::move(st.requests[i]));
    st.requests = std::move(keep);
    for (Request& r : work) {
        if (r.operation && CoreAccess::cancelled(*r.operation)) {
            if (r.prepared) freeScene(r.prepared);
            continue;
        }
        if (r.unload) {
            runUnload(r);
        } else {
            // This request has already left the queue, so it cannot cancel itself.
            if (r.mode == LoadMode::Replace) cancelHeldLoads(nullptr);
            runLoad(r);
        }
    }
}

void destroyEverything() {
    State& st = state();
    // Set before anything is destroyed, so callbacks can tell quitting from an ordinary unload; it
    // stays set until resetScenes.
    st.quitting = true;
    for (Request& r : st.requests)
        if (r.prepared) freeScene(r.prepared);
    st.requests.clear();
    std::vector<Scene*> all = st.loaded;
    if (st.persistent) {
        all.push_back(st.persistent);
        st.loaded.push_back(st.persistent);  // removed again by unloadScenes
    }
    unloadScenes(all);
    st.persistent = nullptr;
    st.active = nullptr;
}
}  // namespace detail
}  // namespace engine
