#pragma once
// Internal: the navigation area's System (bakes scenes as they activate, runs the navigation
// phase) and the one NavWorld it owns. Game code uses Nav and NavAgent instead.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/core/transform.h"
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
    void sceneActivating(Scene& scene) override;
    void sceneUnloaded(Scene& scene) override;
    void reset() override;

    NavSystem();
    ~NavSystem() override;

private:
    void syncFromTransforms();
    void writeBack(float dt);

    std::unique_ptr<NavWorld> world_;
    NavConfig config_;
    bool configLoaded_ = false;
    std::string cacheFolder_ = "userdata/navcache";
    std::vector<NavAgent*> agents_;  // enabled agents in creation order
    std::vector<Transform*> changed_;
    std::vector<std::pair<uint32_t, int>> sceneMeshes_;  // scene handle, mesh id
    Transform::ConsumerId consumer_ = -1;
    uint64_t agentOrder_ = 0;
};

}  // namespace engine
