#pragma once
// The bullet catalogue: a bullet type with its diamond price, purchase and equip flags (stored
// under the type's value name + "isPurchased" / "isEquipped"), and a showroom that shows the
// model of the equipped bullet.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"

// Stored data: the value names begin the bullet keys.
enum class BulletType { Metallic = 0, FireBurst = 1, Electric = 2, Froster = 3 };
ENUM_NAMES(BulletType, Metallic, FireBurst, Electric, Froster)

struct Bullets {
    BulletType bulletType = BulletType::Metallic;
    int diamondsPrice = 0;
    bool isFree = false;
    std::string bulletInfo;

    BulletType GetBulletType() const { return bulletType; }
    const std::string& GetBulletInfo() const { return bulletInfo; }
    int GetPrice() const { return diamondsPrice; }
    bool IsFree() const { return isFree; }
    bool IsEquipped() const;
    void SetIsEquipped(int status) const;
    // `isFree`, or the stored purchase flag is 1.
    bool HasPurchased() const;
    // Records the purchase; charges nothing.
    void PurchaseBullet() const;
    bool CanPurchaseBullet(int diamonds) const { return diamonds >= diamondsPrice; }
};
JSON_RECORD(Bullets, bulletType, diamondsPrice, isFree, bulletInfo);
ENGINE_ASSET(Bullets, "Bullets");

class BulletModel : public engine::Behaviour {
    ENGINE_COMPONENT(BulletModel, engine::Behaviour)

public:
    engine::AssetRef<Bullets> bulletFile;
};

// When enabled, each model is active exactly when its bullet is equipped; with none equipped the
// first model shows.
class BulletSelectionModel : public engine::Behaviour {
    ENGINE_COMPONENT(BulletSelectionModel, engine::Behaviour)

public:
    std::vector<engine::Ref<BulletModel>> bulletModels;

    void SetEquippedBullet();

protected:
    void onEnable() override { SetEquippedBullet(); }
};
