#include "engine/nav/nav_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/content.h"
#include "engine/math/mathf.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_source.h"

namespace engine {

NavSystem& NavSystem::get() {
    static NavSystem& instance = []() -> NavSystem& {
        static NavSystem system;
        registerSystem(system);
        return system;
    }();
    return instance;
}

namespace {
// Joins the frame loop at start-up.
[[maybe_unused]] NavSystem& registeredAtStartup = NavSystem::get();

constexpr float sameSpot = 1e-4f;

void collectSources(SceneObject& o, std::vector<NavSource*>& out) {
    if (!o.activeSelf()) return;
    o.findAll<NavSource>(out);
    const Transform& t = o.transform();
    for (size_t i = 0; i < t.childCount(); ++i) collectSources(t.child(i).object(), out);
}
// Baked meshes are cached in the run's data folder.
const bool kRunHook = (Runner::addRunHook({[](const Runner::Options& options) {
                                               Nav::setCacheFolder(options.dataDir + "/navcache");
                                           },
                                           nullptr}),
                       true);
}  // namespace

NavSystem::NavSystem() : world_(std::make_unique<NavWorld>()), consumer_(Transform::registerChangeConsumer()) {}
NavSystem::~NavSystem() = default;

const NavConfig& NavSystem::config() {
    if (configLoaded_) return config_;
    configLoaded_ = true;
    config_ = NavConfig{};
    if (const auto text = Content::readFile("navigation.json")) {
        std::string error;
        if (!parseNavConfig(*text, config_, error)) logEngineError("navigation.json: " + error);
    }
    world_->setAreas(config_.areas);
    world_->setAgentHeight(config_.bake.agentHeight);
    return config_;
}

void NavSystem::addAgent(NavAgent& a) {
    config();
    if (a.handle_ >= 0) return;
    a.handle_ = world_->addAgent(a.params(), a.order_);
    const auto at = std::upper_bound(agents_.begin(), agents_.end(), &a,
                                     [](const NavAgent* x, const NavAgent* y) { return x->order_ < y->order_; });
    agents_.insert(at, &a);
    const Vector3 lift(0.0f, a.baseOffset, 0.0f);
    if (world_->place(a.handle_, a.transform().position() - lift) && a.updatePosition)
        writePosition(a, world_->state(a.handle_).position + lift);
}

void NavSystem::removeAgent(NavAgent& a) {
    if (a.handle_ < 0) return;
    world_->removeAgent(a.handle_);
    a.handle_ = -1;
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &a), agents_.end());
}

void NavSystem::writePosition(NavAgent& a, Vector3 p) {
    a.written_ = p;
    if (Vector3::distance(a.transform().position(), p) <= 0.0f) return;
    Transform::ConsumerWriteScope own(consumer_);
    a.transform().setPosition(p);
}

void NavSystem::syncFromTransforms() {
    // Written transforms of agents that move themselves count as warps, unless the write put
    // them where the agent already is (world recentring moves both by the same offset).
    Transform::drainChanges(consumer_, changed_);
    for (Transform* t : changed_) {
        NavAgent* a = t->object().find<NavAgent>();
        if (!a || a->handle_ < 0 || !a->updatePosition) continue;
        const Vector3 lift(0.0f, a->baseOffset, 0.0f);
        const Vector3 expected = world_->state(a->handle_).position + lift;
        const Vector3 now = t->position();
        if (Vector3::distance(now, expected) > sameSpot) world_->warp(a->handle_, now - lift);
    }
    // Agents whose body is moved by the game (root motion) follow their transform.
    for (NavAgent* a : agents_)
        if (!a->updatePosition) world_->follow(a->handle_, a->transform().position() - Vector3(0.0f, a->baseOffset, 0.0f));
}

void NavSystem::writeBack(float dt) {
    for (NavAgent* a : agents_) {
        const NavAgentState s = world_->state(a->handle_);
        if (!s.onMesh) continue;
        if (a->updatePosition) {
            const Vector3 p = s.position + Vector3(0.0f, a->baseOffset, 0.0f);
            if (Vector3::distance(p, a->transform().position()) > 0.0f) writePosition(*a, p);
        }
        // Turns towards where it steers, only while it moves; pitch and roll stay.
        if (a->updateRotation && dt > 0.0f && s.velocity.sqrMagnitude() > 0.0f) {
            const Vector3 d = s.wantedVelocity;
            if (d.x * d.x + d.z * d.z > 1e-8f) {
                Transform& t = a->transform();
                const Vector3 e = t.euler();
                const float target = std::atan2(d.x, d.z) * rad2Deg;
                const float yaw = moveTowardsAngle(e.y, target, a->angularSpeed * dt);
                if (yaw != e.y) {
                    Transform::ConsumerWriteScope own(consumer_);
                    t.setEuler({e.x, yaw, e.z});
                }
            }
        }
    }
}

void NavSystem::navigationUpdate() {
    config();
    syncFromTransforms();
    for (NavAgent* a : agents_) world_->setParams(a->handle_, a->params());
    const float dt = frameTime();
    world_->update(dt);
    writeBack(dt);
}

// One scene's bake on a worker. The worker reads the inputs and writes the result; the main
// thread reads the result only once `finished` is set, in the pool's completion call.
struct NavSystem::BackgroundBake {
    NavGeometry geometry;
    NavConfig config;
    std::string cacheFolder;
    BakeFunction bake = nullptr;
    NavMeshBlob blob;
    bool finished = false;  // main thread only
    bool failed = false;    // main thread only: the work threw
};

NavGeometry NavSystem::gatherGeometry(Scene& scene) const {
    std::vector<NavSource*> sources;
    for (size_t i = 0; i < scene.rootCount(); ++i) collectSources(scene.root(i), sources);
    NavGeometry geometry;
    for (const NavSource* s : sources)
        if (s->enabled()) s->appendTo(geometry);
    return geometry;
}

void NavSystem::addSceneMesh(const Scene& scene, const NavMeshBlob& blob) {
    if (blob.empty()) return;
    const int id = world_->addMesh(blob);
    if (id < 0) {
        logEngineError("navigation mesh of scene " + scene.name() + " could not be loaded");
        return;
    }
    sceneMeshes_.emplace_back(scene.handle(), id);
}

void NavSystem::setBakeFunctionForTests(BakeFunction bake) { bake_ = bake; }

void NavSystem::scenePrepared(Scene& scene) {
    // Deterministic runs bake at activation, so results never depend on worker timing.
    if (WorkerPool::deterministic()) return;
    // Sources are scene objects: they are read here, on the main thread; the worker gets copies.
    NavGeometry geometry = gatherGeometry(scene);
    if (geometry.empty()) return;
    auto job = std::make_shared<BackgroundBake>();
    job->geometry = std::move(geometry);
    job->config = config();
    job->cacheFolder = cacheFolder_;
    job->bake = bake_ ? bake_ : &bakeNavMeshCached;
    pending_.emplace_back(scene.handle(), job);
    WorkerPool::submit(
        [job]() {
            const NavBakeCache cache(job->cacheFolder);
            job->blob = job->bake(job->geometry, job->config, job->cacheFolder.empty() ? nullptr : &cache);
        },
        [job](bool completed) {
            job->finished = true;
            job->failed = !completed;
        });
}

bool NavSystem::sceneReadyToActivate(const Scene& scene) {
    for (const auto& [handle, job] : pending_)
        if (handle == scene.handle()) return job->finished;
    return true;
}

void NavSystem::sceneActivating(Scene& scene) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->first != scene.handle()) continue;
        const std::shared_ptr<BackgroundBake> job = std::move(it->second);
        pending_.erase(it);
        // The gate holds activation until the bake is done; should a scene still get here early,
        // it bakes below like a synchronous load rather than go without a mesh.
        if (!job->finished) break;
        if (job->failed) {
            logEngineError("navigation mesh of scene " + scene.name() + " could not be baked");
            return;
        }
        addSceneMesh(scene, job->blob);
        return;
    }
    const NavConfig& c = config();
    const NavGeometry geometry = gatherGeometry(scene);
    if (geometry.empty()) return;
    const NavBakeCache cache(cacheFolder_);
    const BakeFunction bake = bake_ ? bake_ : &bakeNavMeshCached;
    addSceneMesh(scene, bake(geometry, c, cacheFolder_.empty() ? nullptr : &cache));
}

void NavSystem::sceneUnloaded(Scene& scene) {
    // A bake still running for it finishes on its worker and its result is dropped.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->first == scene.handle())
            it = pending_.erase(it);
        else
            ++it;
    }
    for (auto it = sceneMeshes_.begin(); it != sceneMeshes_.end();) {
        if (it->first == scene.handle()) {
            world_->removeMesh(it->second);
            it = sceneMeshes_.erase(it);
        } else {
            ++it;
        }
    }
}

void NavSystem::reset() {
    for (NavAgent* a : agents_) a->handle_ = -1;
    agents_.clear();
    world_ = std::make_unique<NavWorld>();
    sceneMeshes_.clear();
    pending_.clear();
    bake_ = nullptr;
    configLoaded_ = false;
    cacheFolder_ = "userdata/navcache";
    agentOrder_ = 0;
    resetNavBakeCount();
}

}  // namespace engine
