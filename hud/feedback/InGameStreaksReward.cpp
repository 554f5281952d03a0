/*
 * Fills a panel with streak names taken from the lobby record, then hides it and raises the
 * completion event. Enabling the panel starts the routine, which adds one entry at a time and
 * waits after each. Pictures are drawn at random from a list that shrinks as they are used.
 */
#include "hud/feedback/InGameStreaksReward.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/ui/graphics.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

ENGINE_FIELDS(InGameStreaksReward, StreaksPrefab, ContainerRoot, OnStreaksComplete)

namespace {
constexpr float entrySeconds = 0.15f;
constexpr float closeDelay = 2.0f;
}  // namespace

void InGameStreaksReward::onEnable() { startRoutine(ShowStreaks()); }

engine::Routine InGameStreaksReward::ShowStreaks() {
    if (!Lobby) engine::logError("InGameStreaksReward: Lobby is not set, no streaks listed");
    // Entries are made from a copy: the record may change while the list fills.
    const std::vector<std::string> streaks = Lobby ? Lobby->PlayerStreaks : std::vector<std::string>{};
    for (const std::string& streak : streaks) {
        AddEntry(streak);
        co_await engine::waitSeconds(entrySeconds);
    }
    co_await engine::waitSeconds(closeDelay);
    // Deactivating ends this routine only after the current step, so the event still goes out.
    object().setActive(false);
    OnStreaksComplete.raise();
}

void InGameStreaksReward::AddEntry(const std::string& streak) {
    if (!StreaksPrefab) {
        engine::logError("InGameStreaksReward: StreaksPrefab is not set");
        return;
    }
    engine::Transform* parent = ContainerRoot ? &ContainerRoot->transform() : &transform();
    engine::Ref<engine::SceneObject> entry = engine::create(*StreaksPrefab, parent);
    if (!entry) return;
    if (engine::Text* label = entry->findInChildren<engine::Text>(true)) label->text = streak;
    // Once the pictures run out, further entries still get their name and keep the template's own
    // picture.
    if (AllStreakSprites.empty()) return;
    const auto index = static_cast<size_t>(engine::Random::range(0, static_cast<int>(AllStreakSprites.size())));
    engine::Image* picture = entry->find<engine::Image>();
    // Falls back to an image in a child when the entry's root has none.
    if (!picture) picture = entry->findInChildren<engine::Image>(true);
    if (picture) picture->sprite = AllStreakSprites[index];
    // Removing the drawn picture is what prevents repeats. The list is not refilled, so a later
    // showing draws from what is left.
    AllStreakSprites.erase(AllStreakSprites.begin() + static_cast<std::ptrdiff_t>(index));
}
