#pragma once
// Internal: the navigation area's System (bakes scenes as they activate, runs the navigation
// phase) and the one NavWorld it owns. Game code uses Nav and NavAgent instead.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_config.h"
#include "engine/nav/nav_world.h"

namespace engine {

class NavAgent;
class Scene;

class NavSystem final : public System {
public:
    static NavSystem& get();

    NavWorld& world() { return *world_; }
    const NavConfig& config();
    void setCacheFolder(std::string folder) { cacheFolder_ = std::move(folder); }
    const std::string& cacheFolder() const { return cacheFolder_; }

    void addAgent(NavAgent& agent);
    void removeAgent(NavAgent& agent);
    // Moves the agent's transform without the write counting as a warp.
    void writePosition(NavAgent& agent, Vector3 position);
    uint64_t nextAgentOrder() { return ++agentOrder_; }

    void navigationUpdate() override;
    // Background loads bake on a worker unless the worker pool is deterministic; then, and for
    // synchronous loads, the scene bakes at activation on the main thread.
    void scenePrepared(Scene& scene) override;
    bool sceneReadyToActivate(const Scene& scene) override;
    void sceneActivating(Scene& scene) override;
    void sceneUnloaded(Scene& scene) override;
    void reset() override;

    // The bake itself (cache look-up, then bake and store). Tests wrap it to watch or stall it;
    // nullptr restores the real one. Runs on workers: it must touch no engine object.
    using BakeFunction = NavMeshBlob (*)(const NavGeometry&, const NavConfig&, const NavBakeCache*);
    void setBakeFunctionForTests(BakeFunction bake);
    // Background bakes submitted whose scene has not activated or gone yet.
    size_t pendingBakeCount() const { return pending_.size(); }

    NavSystem();
    ~NavSystem() override;

private:
    struct BackgroundBake;
    NavGeometry gatherGeometry(Scene& scene) const;
    void addSceneMesh(const Scene& scene, const NavMeshBlob& blob);

    void syncFromTransforms();
    void writeBack(float dt);

    std::unique_ptr<NavWorld> world_;
    NavConfig config_;
    bool configLoaded_ = false;
    std::string cacheFolder_ = "userdata/navcache";
    std::vector<NavAgent*> agents_;  // enabled agents in creation order
    std::vector<Transform*> changed_;
    std::vector<std::pair<uint32_t, int>> sceneMeshes_;  // scene handle, mesh id
    // Scene handle and its bake on a worker, in submission order.
    std::vector<std::pair<uint32_t, std::shared_ptr<BackgroundBake>>> pending_;
    BakeFunction bake_ = nullptr;
    Transform::ConsumerId consumer_ = -1;
    uint64_t agentOrder_ = 0;
};

}  // namespace engine
