/*
 * Keeps the score of the mode as rows that are created the first time a name is mentioned, and
 * runs the delayed opening of the revive panel. AddKillInfo goes through RecordOf, which may
 * append; outside readers use FindRecord, which never does.
 */
#include "modes/battleroyale/BRManagerController.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(BRManagerController, ShowRevivePanel, RevivePanelDelayedShow)
ENGINE_FIELDS(BRManagerController, RevivePanel)

const PlayerBlockFFA* BRManagerController::FindRecord(const std::string& name) const {
    for (const PlayerBlockFFA& row : PlayerRecords)
        if (row.playerName == name) return &row;
    return nullptr;
}

// The reference holds only until the next append, which may move the rows.
PlayerBlockFFA& BRManagerController::RecordOf(const std::string& name) {
    for (PlayerBlockFFA& row : PlayerRecords)
        if (row.playerName == name) return row;
    PlayerBlockFFA& row = PlayerRecords.emplace_back();
    row.playerName = name;
    return row;
}

void BRManagerController::AddKillInfo(const std::string& KillerName, const std::string& KilledName) {
    RecordOf(KillerName).totalKills += 1;
    // Found again: the append above may have moved the rows.
    RecordOf(KilledName).totalDeaths += 1;
    // Ratios wait until both counts are in: a self-kill finds one row twice and ends at 1 kill, 1
    // death, ratio 1.
    RecordOf(KillerName).UpdateKD();
    RecordOf(KilledName).UpdateKD();
}

void BRManagerController::ShowRevivePanel(bool status) {
    engine::logError("Showing Revive Panel");
    if (status) {
        callLater("RevivePanelDelayedShow", revivePanelDelay);
    } else if (RevivePanel) {
        RevivePanel->setActive(false);
    }
    if (AdsHandler* ads = AdsHandler::instance.get()) ads->LogEvent("Battleroyale_UserDied");
    engine::logInfo("Battleroyale_UserDied");
}

void BRManagerController::RevivePanelDelayedShow() {
    if (RevivePanel) RevivePanel->setActive(true);
    else engine::logError(object().path() + ": no RevivePanel to show");
}
