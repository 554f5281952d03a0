/*
 * Keeps each bullet's purchase and equip state in the prefs rather than in the asset, which is why
 * the setters are const. The showroom reads those flags to switch its models. Setting one bullet's
 * equip flag leaves the others alone, so a caller that changes bullets must clear the old one.
 */
#include "frontend/shop/Bullets.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"

ENGINE_METHODS(BulletSelectionModel, SetEquippedBullet)

namespace {
// FireBurst gives "FireBurstisPurchased"; two assets of one type would share their flags.
std::string bulletKey(const Bullets& bullet, const char* suffix) { return engine::enumName(bullet.bulletType) + suffix; }
}  // namespace

bool Bullets::IsEquipped() const { return engine::Prefs::getInt(bulletKey(*this, "isEquipped")) == 1; }

void Bullets::SetIsEquipped(int status) const { engine::Prefs::setInt(bulletKey(*this, "isEquipped"), status); }

bool Bullets::HasPurchased() const { return isFree || engine::Prefs::getInt(bulletKey(*this, "isPurchased")) == 1; }

void Bullets::PurchaseBullet() const { engine::Prefs::setInt(bulletKey(*this, "isPurchased"), 1); }

void BulletSelectionModel::SetEquippedBullet() {
    bool anyShown = false;
    for (const engine::Ref<BulletModel>& model : bulletModels) {
        if (!model) continue;
        const bool equipped = model->bulletFile && model->bulletFile->IsEquipped();
        model->object().setActive(equipped);
        anyShown = anyShown || equipped;
    }
    // Shows nothing if the first entry is unset.
    if (!anyShown && !bulletModels.empty() && bulletModels.front()) bulletModels.front()->object().setActive(true);
}
