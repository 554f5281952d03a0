// The cover player's pooled bullet (a Projectile without a collider), the metal impact and the
// rocket, and the services of a cover mission scene.
#include "content/templates/CoverServices.h"

#include "content/templates/CoverRig.h"
#include "content/templates/CrossHairHud.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/kits/overlays/damage_indicators.h"
#include "engine/render/particle_system.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "content/templates/ui_build.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "missions/KillEffect.h"
#include "missions/KillEffectController.h"
#include "missions/Projectile.h"
#include "missions/killcam/GameEffectsController.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"

namespace {

using cover_content::PoolEntry;

// Bullets live 0.3 s and the rifle fires every 0.7 s: four cover any burst of the test guns.
constexpr PoolEntry poolEntries[] = {
    {ImpactObjects::SpawnBullet, "CoverBullet", 4},
    {ImpactObjects::Metal, "CoverMetalImpact", 2},
    {ImpactObjects::AudioSources, "PooledAudio", 3},
    {ImpactObjects::Laucher, "CoverRocket", 2},
};

}  // namespace

// The root is switched off before anything is added, so each copy made from the template starts
// out inactive and shows nothing until it is activated.
ENGINE_TEMPLATE(CoverBullet) {
    root.setActive(false);
    cover_content::addModel(root, "Sphere", {}, {0.05f, 0.05f, 0.05f}, "CoverBullet", {1.0f, 0.85f, 0.3f, 1.0f});
    root.add<Projectile>();
}

ENGINE_TEMPLATE(CoverRocket) {
    root.setActive(false);
    cover_content::addModel(root, "Cylinder", {}, {0.1f, 0.2f, 0.1f}, "CoverGun", {0.2f, 0.2f, 0.22f, 1.0f});
    root.add<Projectile>().isLauncher = true;
}

ENGINE_TEMPLATE(CoverMetalImpact) {
    root.setActive(false);
    cover_content::setBurst(root.add<engine::ParticleSystem>(), 0.2f, 3.0f, 0.05f, 12);
}

// Files each pool under the number of its kind, so the entries may come in any order. Numbers
// skipped between kinds keep default-made pools that get no prefab here, an empty span leaves the
// registry as it was, and a kind listed twice ends up with the later entry's prefab and size.
ImpactsPoolManager& cover_content::addPools(engine::SceneObject& root, std::span<const PoolEntry> entries) {
    auto& pools = root.add<ImpactsPoolManager>();
    for (const PoolEntry& entry : entries) {
        const auto index = static_cast<size_t>(entry.kind);
        // Grows but never shrinks: a kind numbered 5 in an empty registry makes six slots, and a
        // later kind numbered 2 reuses one of them. The reference below is taken after this step
        // because resizing can move the pools.
        if (pools.objRegistry.size() <= index) pools.objRegistry.resize(index + 1);
        MultiDimensionalPool& pool = pools.objRegistry[index];
        pool.prefab = engine::Templates::get(entry.prefab);
        pool.poolSize = entry.size;
    }
    return pools;
}

void cover_content::buildCoverServices(engine::SceneObject& root) {
    addPools(root, poolEntries);
    // With no parts named, the reticle gets its iron sight, hit sound and kill flash.
    hud_content::buildCrossHair(root);
    engine::SceneObject::create("DamageIndicators", root)->add<engine::DamageIndicatorManager>();
    engine::SceneObject::create("GameEffectsController", root)->add<GameEffectsController>().menueStats =
        MenueSelectionStats::Shared();
}

// The controller's object is made without a parent while the badges hang under `hud`, so the
// controller's two lists of references are what ties them together.
void cover_content::buildKillBadges(engine::SceneObject& hud) {
    auto& badges = engine::SceneObject::create("KillEffects")->add<KillEffectController>();
    struct Badge {
        const char* name;
        const char* text;
        bool head;
    };
    // The badges' home above the crosshair: each sits at (0, 0) in it and slides up as it fades.
    engine::Ref<engine::SceneObject> home = content_ui::widget(hud, "KillBadges", {0.0f, 150.0f}, {300.0f, 80.0f});
    for (const Badge& b : {Badge{"BodyKill0", "KILL", false}, Badge{"BodyKill1", "KILL", false},
                           Badge{"HeadKill0", "HEADSHOT", true}, Badge{"HeadKill1", "HEADSHOT", true}}) {
        engine::Ref<engine::SceneObject> o = content_ui::widget(*home, b.name, {0.0f, 0.0f}, {300.0f, 80.0f});
        o->add<engine::Text>().text = b.text;
        o->add<engine::UiGroup>();
        auto& badge = o->add<KillEffect>();
        // Starting from (0, 0), the badge ends 90 units above its home.
        badge.displacementPosition = {0.0f, 90.0f};
        (b.head ? badges.killEffectsHead : badges.killEffectsBody).emplace_back(badge);
        o->setActive(false);
    }
}
