// The supply crate of the battle royale as its template builds it: the weapon list it opens near
// the player and what stays on the screen once the list is closed.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/testing/world.h"
#include "modes/battleroyale/AirDropCrate.h"

namespace br_supply_crate_test {

// The choice buttons of the crate that are on the screen.
std::vector<const CrateDropWeaponModel*> shownChoices(const engine::SceneObject& crate) {
    std::vector<CrateDropWeaponModel*> all;
    crate.findAllInChildren(all, true);
    std::vector<const CrateDropWeaponModel*> shown;
    for (const CrateDropWeaponModel* choice : all)
        if (choice->object().activeInHierarchy()) shown.push_back(choice);
    return shown;
}

TEST(BRSupplyCrate, EveryChoiceButtonOnTheScreenIsInTheListAndNoneStaysOnceItCloses) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> crate =
        engine::create("BRAirDropCrate", {0.0f, 0.75f, 0.0f}, engine::Quaternion::identity());
    ASSERT_TRUE(crate);
    crate->setActive(true);
    world.frame();
    AirDropCrate* drop = crate->find<AirDropCrate>();
    ASSERT_TRUE(drop && drop->WeaponsList && drop->ScrollViewContent);

    drop->OnPlayerDetected(true);
    drop->ShowWeaponsList();
    world.frame();
    const std::vector<const CrateDropWeaponModel*> open = shownChoices(*crate);
    EXPECT_EQ(open.size(), drop->SelectedWeapons.size());
    for (const CrateDropWeaponModel* choice : open)
        EXPECT_EQ(choice->transform().parent(), drop->ScrollViewContent.get()) << choice->object().path();

    drop->OnPlayerDetected(false);  // the player walks off
    world.frame();
    for (const CrateDropWeaponModel* choice : shownChoices(*crate)) ADD_FAILURE() << choice->object().path() << " stays shown";
}

}  // namespace br_supply_crate_test
