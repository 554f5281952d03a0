#pragma once
// Random tips on a loading screen: while enabled, a tip other than the last one every
// `changeTipAfterSeconds` scaled seconds; a blank tip leaves the one shown before.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {
class Text;
}  // namespace engine

class LoadingTips : public engine::Behaviour {
    ENGINE_COMPONENT(LoadingTips, engine::Behaviour)

public:
    engine::Ref<engine::Text> tipsText;
    std::vector<std::string> tips;
    float changeTipAfterSeconds = 2.0f;   // scaled seconds
    int lastTipIndex = -1;

    void StartTips();
    void StopTips();
    // 0 with one tip; otherwise a uniform draw repeated until it differs from `lastTipIndex`.
    int GetRandomTipIndex();

protected:
    void onEnable() override { StartTips(); }
    void onDisable() override { StopTips(); }

private:
    engine::Routine TipsRoutine();
    engine::RoutineHandle tipsRoutine;
};
