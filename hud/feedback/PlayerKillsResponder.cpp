/*
 * Builds a pool of kill rows over several frames and hands them out in turn. A death takes the row
 * under the cursor, fades it in, lets PKillRespond fill it and pushes the other visible rows down.
 * Rows that have been switched off are then put back at the default place, ready for their next
 * turn.
 */
#include "hud/feedback/PlayerKillsResponder.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/ui_rect.h"
#include "hud/feedback/PKillRespond.h"

ENGINE_METHODS(PlayerKillsResponder, ResetPoolItemsToDefault)
ENGINE_FIELDS(PlayerKillsResponder, responderPrefab, pooledResponders, responders, defaultAnchoredPosition,
              initialPoolSize, currentPooledIndex)

namespace {
constexpr float killsFadeInSeconds = 0.5f;
constexpr float slideSeconds = 0.3f;
constexpr float rowSpacing = 10.0f;
constexpr float killRowsClearSeconds = 1.0f;
}  // namespace

void PlayerKillsResponder::onStart() {
    startRoutine(FillPool());
    // FillPool adds to pooledResponders, not to this list, so the fade touches just the rows
    // already listed here at start.
    for (const engine::Ref<engine::UiGroup>& row : responders)
        if (row) engine::fade(*row, 0.0f, killRowsClearSeconds);
}

engine::Routine PlayerKillsResponder::FillPool() {
    if (!responderPrefab) {
        engine::logError("PlayerKillsResponder: responderPrefab is not set");
        co_return;
    }
    pooledResponders.reserve(pooledResponders.size() + static_cast<size_t>(initialPoolSize > 0 ? initialPoolSize : 0));
    for (int i = 0; i < initialPoolSize; ++i) {
        // The wait spreads the copying over frames instead of building the whole pool in one.
        co_await engine::waitSeconds(engine::frameTime());
        // The template may have gone while the routine was suspended, so it is tested again before
        // copying.
        if (!responderPrefab) co_return;
        engine::Ref<engine::SceneObject> row = engine::create(*responderPrefab, &transform());
        if (!row) continue;
        if (engine::UiGroup* group = row->find<engine::UiGroup>()) pooledResponders.push_back(group->self());
    }
}

void PlayerKillsResponder::AddNewKillRespond(const std::string& killerName, const std::string& killsName,
                                             bool myTeamMember) {
    // Besides catching a slot not filled yet, this keeps the size above zero for the modulo at the
    // end.
    if (initialPoolSize <= 0 || currentPooledIndex < 0 ||
        currentPooledIndex >= static_cast<int>(pooledResponders.size()) ||
        !pooledResponders[static_cast<size_t>(currentPooledIndex)]) {
        engine::logWarning("PlayerKillsResponder: no pooled row yet, kill not shown");
        return;
    }
    engine::Ref<engine::UiGroup> row = pooledResponders[static_cast<size_t>(currentPooledIndex)];
    // Nothing is taken out, so with ten rows the eleventh death lists row 0 a second time.
    responders.push_back(row);
    engine::fade(*row, 1.0f, killsFadeInSeconds);
    row->object().setActive(true);
    if (PKillRespond* fill = row->object().find<PKillRespond>())
        fill->ShowPlayerKillResponder(killerName, killsName, self(), myTeamMember);

    // Each older visible row moves by its own height plus the spacing: a 40-unit row at y 100
    // heads for 50.
    for (const engine::Ref<engine::UiGroup>& other : responders) {
        if (!other || other == row || !other->object().activeSelf()) continue;
        if (engine::UiRect* rect = other->object().find<engine::UiRect>())
            engine::anchorTo(*rect, {rect->pos.x, rect->pos.y - (rect->size().y + rowSpacing)}, slideSeconds);
    }
    ResetPoolItemsToDefault();
    currentPooledIndex = (currentPooledIndex + 1) % initialPoolSize;
}

void PlayerKillsResponder::ResetPoolItemsToDefault() {
    for (const engine::Ref<engine::UiGroup>& row : responders) {
        // Visible rows are left alone, or they would jump back to the top.
        if (!row || row->object().activeSelf()) continue;
        if (engine::UiRect* rect = row->object().find<engine::UiRect>()) rect->pos = defaultAnchoredPosition;
    }
}
