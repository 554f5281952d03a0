// Starts a match straight from the command line: `--scene LevelLaunch --arg level=<asset name>`
// selects that level asset, loads its environment scene as the only scene and, each time a
// scene joins or leaves, prints the loaded scenes and the enabled level.
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/content.h"
#include "frontend/selection/Level.h"
#include "frontend/selection/MenueSelectionStats.h"

namespace {

class MatchReport : public engine::Behaviour {
    ENGINE_COMPONENT(MatchReport, engine::Behaviour)

public:
    void Report() {
        std::string scenes;
        for (size_t i = 0; i < engine::Scenes::count(); ++i)
            scenes += (i ? ", " : "") + engine::Scenes::at(i).name();
        engine::logInfo("[LevelLaunch] loaded scenes: " + scenes);
        engine::logInfo("[LevelLaunch] enabled level: " +
                        (Level::instance ? Level::instance->object().name() : std::string("none")));
    }

protected:
    // Reports whenever the set of loaded scenes has changed since the last frame.
    void onFrame() override {
        if (engine::Scenes::count() == lastCount) return;
        lastCount = engine::Scenes::count();
        Report();
    }

private:
    size_t lastCount = 0;
};

class LevelLaunch : public engine::Behaviour {
    ENGINE_COMPONENT(LevelLaunch, engine::Behaviour)

protected:
    void onStart() override {
        const std::optional<std::string> name = engine::Runner::arg("level");
        // The name comes from outside: only a plain asset name may reach the content folder.
        if (!name || !engine::Content::isSafeName(*name) || name->find('/') != std::string::npos) {
            engine::logError("[LevelLaunch] give a level asset name: --arg level=<name>");
            return;
        }
        if (!engine::Content::exists("data/LevelDataFile/" + *name + ".json")) {
            engine::logError("[LevelLaunch] no level asset named " + *name);
            return;
        }
        auto level = engine::AssetRef<LevelDataFile>::load(*name);
        engine::AssetRef<MenueSelectionStats> stats = MenueSelectionStats::Shared();
        if (!level || !stats) return;
        stats->selectedLevel = level;
        engine::Ref<engine::SceneObject> report = engine::SceneObject::create("MatchReport");
        report->add<MatchReport>();
        engine::keepAcrossLoads(*report);
        engine::Scenes::load(engine::enumName(level->environment));
    }
};

// `--arg level=<name>`: a level asset of the content; LevelLaunch cannot start without one.
std::string checkLevelArg(const std::string& scene) {
    if (scene != "LevelLaunch") return {};
    const std::optional<std::string> name = engine::Runner::arg("level");
    std::string known;
    for (const std::string& level : engine::Content::list("data/LevelDataFile", ".json"))
        known += (known.empty() ? "" : ", ") + level;
    known = "the levels are " + (known.empty() ? std::string("none (no data/LevelDataFile in the content)") : known);
    if (!name) return "LevelLaunch needs --arg level=<name>; " + known;
    if (!engine::Content::isAssetName(*name))
        return "--arg level=" + *name + " is refused: a level name has only letters, digits, _ and -";
    if (!engine::Content::exists("data/LevelDataFile/" + *name + ".json"))
        return "unknown level \"" + *name + "\" (--arg level); " + known;
    return {};
}
const bool levelArgChecked = (engine::Runner::addArgCheck(&checkLevelArg), true);

}  // namespace

ENGINE_SCENE(LevelLaunch, Playable,
             "starts the match of a level asset: --arg level=<name> (e.g. CampaignL2, ZombieL1)") {
    engine::SceneObject::create("LevelLaunch")->add<LevelLaunch>();
}
