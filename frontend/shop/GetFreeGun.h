#pragma once
// The watch-N-videos counter behind an unlock-by-video button: of a weapon, of a character skin,
// or of a counter with no asset (the match's try-weapon button). The count is stored under the
// weapon's value name (else the skin's `Name`) followed by `UID`; reaching the needed count
// raises `onCountComplete` once, to which the scene binds the unlock.
#include <string>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"

struct CustomGunsDetail;
struct SkinsAssetFile;
namespace engine {
class Text;
}

class GetFreeGun : public engine::Behaviour {
    ENGINE_COMPONENT(GetFreeGun, engine::Behaviour)

public:
    engine::AssetRef<CustomGunsDetail> customGunDetail;
    engine::AssetRef<SkinsAssetFile> CharacterSkinFile;
    int adsCount = 0;   // videos needed; taken from the asset when there is one
    engine::Ref<engine::Text> adsCountTxt;
    int currentWatchedAdsCount = 0;
    engine::Ref<engine::Text> currentWatchedAdsCountTxt;
    engine::EventList<> onCountComplete;
    std::string UID;

    // The needed and the watched counts afresh, shown.
    void RefreshScript();
    // Bound to the end of a rewarded video: one more watched, stored at once.
    void VideoWatched();
    // The count stored under `UID` alone back to 0 (the counters without asset).
    void ResetMe() const;
    // Where the count is stored.
    std::string CounterKey() const;

protected:
    void onEnable() override { RefreshScript(); }
};
