/*
 * Follows one crate and one player through a minimap with known settings, checking icon placement,
 * map rotation and what happens when an element leaves. The steps share one world and build on
 * each other, so their order matters.
 */
#include "engine/kits/overlays/minimap.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/ui/ui_rect.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

TEST(KitsMinimap, IconsFollowTheProfileAndTheMapTurnsWithThePlayer) {
    test::World world;
    auto container = world.spawn<UiRect>("Map");
    auto map = world.spawn<Minimap>("Minimap");
    map->mapContainer = container;
    map->worldCentre = {50, 0, 50};
    map->scaleX = map->scaleZ = 2.0f;

    auto crate = world.spawnObject("Crate");
    // Expected icon position: 2 × (60 − 50) = 20 and 2 × (40 − 50) = -20. The height of 3 plays no
    // part.
    crate->transform().setPosition({60, 3, 40});
    auto icon = Ref<UiRect>(&SceneObject::create("Crate Icon", container->object())->add<UiRect>());
    // The crate is off while the element is added, so the element is enabled only once its icon is
    // set.
    crate->setActive(false);
    crate->add<MinimapElement>().icon = icon;
    crate->setActive(true);

    auto player = world.spawnObject("Player");
    player->transform().setPosition({50, 0, 50});
    // Turned before the first frame, so the zero map angle checked there comes from the mode being
    // off and not from a player facing north.
    player->transform().setRotation(Quaternion::fromEuler(0, 30, 0));
    map->player = player->transform().self();
    world.frame();
    EXPECT_FLOAT_EQ(icon->pos.x, 20.0f);
    EXPECT_FLOAT_EQ(icon->pos.y, -20.0f);
    EXPECT_NEAR(container->transform().localEuler().z, 0.0f, 1e-3f) << "north up by default";

    map->rotateWithPlayer = true;
    world.frame();
    EXPECT_NEAR(container->transform().localEuler().z, 30.0f, 1e-3f);

    crate->setActive(false);  // an element that leaves is no longer placed
    crate->transform().setPosition({0, 0, 0});
    world.frame();
    // Were the crate still tracked, its new place would give 2 × (0 − 50) = -100; the old 20 shows
    // that the icon was left alone.
    EXPECT_FLOAT_EQ(icon->pos.x, 20.0f);
}

}  // namespace
}  // namespace engine
