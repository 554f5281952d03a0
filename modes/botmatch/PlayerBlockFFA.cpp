/*
 * Ranks the score rows of a match and launches a row's own bot in free-for-all. Standings compare
 * kills first and the kill-to-death ratio second, and the sort is built on that comparison. A
 * launch waits, copies the row's template, sets up the copy's motor and brain from the row and the
 * pool, then activates and names it. The row itself is not changed by a launch, so the same
 * template can serve again.
 */
#include "modes/botmatch/PlayerBlockFFA.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIMotorController.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"

namespace {
constexpr float launchDelay = 2.0f;
constexpr int minBotDamage = 5, maxBotDamage = 14;
}  // namespace

float PlayerBlockFFA::KDRatio() const {
    // Without this case 0 / 0 would give NaN, which equals nothing, and two fresh rows would no
    // longer compare as a tie.
    if (totalDeaths == 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(totalKills) / static_cast<float>(totalDeaths);
}

int PlayerBlockFFA::CompareTo(const PlayerBlockFFA& other) const {
    // Kills outweigh the ratio: 3 kills with 5 deaths rank before 2 kills with none.
    if (totalKills != other.totalKills) return totalKills > other.totalKills ? -1 : 1;
    const float mine = KDRatio(), theirs = other.KDRatio();
    if (mine == theirs) return 0;
    return mine > theirs ? -1 : 1;
}

void SortStandings(PlayerBlockList& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const std::shared_ptr<PlayerBlockFFA>& a, const std::shared_ptr<PlayerBlockFFA>& b) {
                         // Two unset rows count as equal, which the sort needs for a consistent
                         // order.
                         if (!a || !b) return a && !b;
                         return a->CompareTo(*b) < 0;
                     });
}

// The copy appears 2 s after the start, so a bot relaunched after its death is not back at once.
engine::Routine PlayerBlockFFA::LaunchNPC(engine::Ref<MWaypointGroup> pathGroup,
                                          engine::Ref<engine::Transform> spawnPoint,
                                          engine::Ref<MultiplayerPool> poolRef) {
    co_await engine::waitSeconds(launchDelay);
    // Checked after the wait, since either can disappear during it.
    if (!refNPC || !spawnPoint) {
        engine::logError([&] {
            return "PlayerBlockFFA " + playerName + ": no " + (refNPC ? "spawn point" : "bot to copy") +
                   ", nobody launched";
        });
        co_return;
    }
    const engine::Ref<engine::SceneObject> copy =
        engine::create(*refNPC, spawnPoint->position(), spawnPoint->rotation());
    if (!copy) co_return;
    // Set before the copy is activated, so a copy of an inactive template starts with these
    // values.
    if (AIMotorController* motor = copy->findInChildren<AIMotorController>(true)) {
        motor->standWatch = false;
        motor->patrolOnce = false;
        motor->walkOnPatrol = false;
        motor->waypointGroup = pathGroup;
        if (poolRef) motor->shootRange = engine::Random::range(poolRef->minshootRange, poolRef->maxShootRange);
        motor->factionNum = playerFactionNum;
    }
    // The integer draw leaves out its upper bound, so the + 1 makes 14 possible.
    if (AIAttackBrainController* brain = copy->findInChildren<AIAttackBrainController>(true))
        brain->damage = static_cast<float>(engine::Random::range(minBotDamage, maxBotDamage + 1));
    copy->setActive(true);
    copy->setName(playerName);
    if (MultiplayerPoolIdentifier* identifier = copy->findInChildren<MultiplayerPoolIdentifier>(true))
        identifier->SetPlayerName(playerName);
}
