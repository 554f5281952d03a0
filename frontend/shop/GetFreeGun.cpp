/*
 * Counts rewarded videos towards an unlock and raises the completion event when the needed number
 * is reached. Enabling the component runs RefreshScript, which loads the stored count;
 * VideoWatched then raises that copy in memory and writes it back, so the refresh must come first.
 */
#include "frontend/shop/GetFreeGun.h"

#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/data/prefs.h"
#include "engine/ui/graphics.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "frontend/shop/SkinsAssetFile.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(GetFreeGun, RefreshScript, VideoWatched, ResetMe)
ENGINE_FIELDS(GetFreeGun, adsCount, adsCountTxt, currentWatchedAdsCount, currentWatchedAdsCountTxt, onCountComplete, UID)

std::string GetFreeGun::CounterKey() const {
    // A weapon wins over a skin when both are set, the same order as in the other methods. UID
    // keeps apart several counters of one asset.
    if (const CustomGunsDetail* gun = customGunDetail.get()) return engine::enumName(gun->weaponName) + UID;
    if (const SkinsAssetFile* skin = CharacterSkinFile.get()) return skin->Name + UID;
    return UID;
}

void GetFreeGun::RefreshScript() {
    if (const CustomGunsDetail* gun = customGunDetail.get())
        adsCount = gun->watchVideos;
    else if (const SkinsAssetFile* skin = CharacterSkinFile.get())
        adsCount = skin->watchVideos;
    if (engine::Text* needed = adsCountTxt.get()) needed->text = "/" + std::to_string(adsCount);
    currentWatchedAdsCount = engine::Prefs::getInt(CounterKey());
    if (engine::Text* watched = currentWatchedAdsCountTxt.get()) watched->text = std::to_string(currentWatchedAdsCount);
}

void GetFreeGun::VideoWatched() {
    engine::logError("video watched for " + UID);
    ++currentWatchedAdsCount;
    if (engine::Text* watched = currentWatchedAdsCountTxt.get()) watched->text = std::to_string(currentWatchedAdsCount);
    // Stored before the completion event is raised, so a handler that reads the count finds the
    // final value.
    engine::Prefs::setInt(CounterKey(), currentWatchedAdsCount);
    const char* event = customGunDetail ? "RewardedAd_penal_Gun"
                        : CharacterSkinFile ? "RewardedAd_penal_Character"
                                            : nullptr;
    if (event) {
        if (AdsHandler* ads = AdsHandler::instance.get()) ads->LogEvent(event);
        engine::logInfo(event);
    }
    // Equality, not at least: with 3 needed, the third video completes and the fourth does not.
    if (currentWatchedAdsCount == adsCount) onCountComplete.raise();
}

// Changes the store only; currentWatchedAdsCount keeps its old value until RefreshScript runs.
void GetFreeGun::ResetMe() const { engine::Prefs::setInt(UID, 0); }
