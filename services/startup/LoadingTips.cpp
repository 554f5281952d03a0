/*
 * Shows random tips through one endless routine. StartTips replaces a routine that is still
 * running; TipsRoutine draws an index, writes the tip, notes the index in lastTipIndex and waits.
 * That index outlives a stop, so a restart does not repeat the last tip.
 */
#include "services/startup/LoadingTips.h"


#include "engine/core/methods.h"
#include "engine/core/text.h"
#include "engine/core/random.h"
#include "engine/ui/graphics.h"

ENGINE_METHODS(LoadingTips, StartTips, StopTips, GetRandomTipIndex)
ENGINE_FIELDS(LoadingTips, tipsText, tips, changeTipAfterSeconds, lastTipIndex)

void LoadingTips::StartTips() {
    StopTips();
    tipsRoutine = startRoutine(TipsRoutine());
}

void LoadingTips::StopTips() {
    stopRoutine(tipsRoutine);
    tipsRoutine = {};
}

int LoadingTips::GetRandomTipIndex() {
    const int count = static_cast<int>(tips.size());
    if (count <= 1) return 0;
    // Starting from the last index forces at least one draw. The early return above is needed
    // because with a single tip the loop might never end.
    int index = lastTipIndex;
    while (index == lastTipIndex) index = engine::Random::range(0, count);
    return index;
}

engine::Routine LoadingTips::TipsRoutine() {
    if (!tipsText || tips.empty()) co_return;
    while (true) {
        const int index = GetRandomTipIndex();
        const std::string& tip = tips[static_cast<size_t>(index)];
        if (engine::Text* text = tipsText.get(); text && !engine::isBlank(tip)) text->text = tip;
        // Noted for a blank tip too, so the next draw moves on from it.
        lastTipIndex = index;
        co_await engine::waitSeconds(changeTipAfterSeconds);
        // The list may have been emptied during the wait, and index 0 would then be out of range.
        if (!tipsText || tips.empty()) co_return;
    }
}
