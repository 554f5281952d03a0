/*
 * Exercises the pooler together with its containers and pooled items in a simulated world. The
 * fixture builds a pooler from a list of container settings, and the tests then move time forward
 * to watch the gradual fill, the choice of container for an identifier, and the delayed return of
 * copies that were deactivated. Counting an object in a container's list tells whether it is back
 * in the pool.
 */
#include "services/util/GenericUIDPooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/testing/world.h"
#include "services/util/PoolItem.h"

ENGINE_TEMPLATE(UtilsPooledZombie) { root.add<PoolItem>(); }
ENGINE_TEMPLATE(UtilsPooledEffect) { root.add<PoolItem>(); }
// This template opts out of the return, as a contrast to the other two.
ENGINE_TEMPLATE(UtilsPooledKeeper) { root.add<PoolItem>().repoolOnDisable = false; }

namespace {
struct Setup {
    int uid;
    const char* templateName;
    int size;
};
Setup container(int uid, const char* templateName, int size) { return {uid, templateName, size}; }

struct Pooler {
    engine::test::World world;
    engine::Ref<GenericUIDPooler> pooler;

    // Templates are built inside the world, which the containers outlive.
    template <class... S>
    explicit Pooler(S... setups) {
        engine::Ref<engine::SceneObject> o = world.spawnObject("Pooler");
        // Kept inactive until the containers are in place, because waking hands each container its
        // owner and the start begins the fills.
        o->setActive(false);
        pooler = o->add<GenericUIDPooler>();
        for (const Setup& setup : {setups...}) {
            PoolContainer c(setup.uid);
            // Without a template name the prefab stays unset, which gives the tests a container
            // that cannot make copies.
            if (setup.templateName) c.poolableItemPrefab = engine::Templates::get(setup.templateName);
            c.poolSize = setup.size;
            c.SetUpUID(setup.uid);
            pooler->PooledContainers.push_back(c);
        }
        o->setActive(true);
    }
    PoolContainer& at(size_t i) { return pooler->PooledContainers[i]; }
    // Counts entries instead of only searching, so that an object listed twice is noticed.
    int listed(size_t i, const engine::Ref<engine::SceneObject>& o) {
        const auto& items = at(i).pooledItems;
        return static_cast<int>(std::count(items.begin(), items.end(), o));
    }
};
}  // namespace

TEST(GenericUIDPooler, FillsOneCopyPerHalfSecondAndServesEarlyRequestsOnDemand) {
    Pooler p(container(1, "UtilsPooledZombie", 3));
    EXPECT_EQ(GenericUIDPooler::instance, p.pooler);
    EXPECT_EQ(p.at(0).name, "UtilsPooledZombie");

    // Before any fill step the container is empty: the copy is made for this request.
    engine::Ref<engine::SceneObject> early = GenericUIDPooler::instance->GetPooledItem(1);
    ASSERT_TRUE(early);
    EXPECT_FALSE(early->activeSelf());
    EXPECT_EQ(early->transform().parent(), nullptr);

    p.world.runUntil(0.6);
    // The fill steps come at about 0 and 0.5 s, so two copies exist by 0.6 s.
    EXPECT_EQ(p.at(0).pooledItems.size(), 2u);
    p.world.runUntil(2.0);
    // The copy handed out early is not counted: the fill still adds its full three, and those sit
    // under the pooler while the early one has no parent.
    ASSERT_EQ(p.at(0).pooledItems.size(), 3u);
    for (const auto& item : p.at(0).pooledItems) {
        EXPECT_FALSE(item->activeSelf());
        EXPECT_EQ(item->transform().parent(), &p.pooler->transform());
    }
}

TEST(GenericUIDPooler, FirstContainerOfAnIdentifierServesAndMissingOnesGiveNone) {
    Pooler p(container(1, "UtilsPooledZombie", 1), container(1, "UtilsPooledEffect", 1), container(2, nullptr, 3));
    // Capturing starts before any frame runs, so the message from the fill of the container
    // without a template is caught.
    engine::LogCapture log;
    p.world.runUntil(1.0);
    EXPECT_TRUE(log.contains("No Object availabel To Instantiate with UID : 2"));
    // The second container with identifier 1 is filled like any other; the unchanged count after
    // the requests shows that none was taken from it.
    EXPECT_EQ(p.at(1).pooledItems.size(), 1u);

    for (int i = 0; i < 3; ++i) {   // past the fill: the first container grows, the second never serves
        engine::Ref<engine::SceneObject> o = p.pooler->GetPooledItem(1);
        ASSERT_TRUE(o);
        // The clone's name carries its template's name and so tells which container served the
        // request.
        EXPECT_EQ(o->name(), "UtilsPooledZombie (Clone)");
    }
    EXPECT_EQ(p.at(1).pooledItems.size(), 1u);
    EXPECT_FALSE(p.pooler->GetPooledItem(2));   // no template: nothing to hand out
    EXPECT_FALSE(p.pooler->GetPooledItem(7));
}

TEST(GenericUIDPooler, DeactivatedCopiesReturnOnceAfterTheDelay) {
    Pooler p(container(1, "UtilsPooledZombie", 2), container(2, "UtilsPooledKeeper", 1));
    p.world.runUntil(1.5);
    engine::Ref<engine::SceneObject> a = p.pooler->GetPooledItem(1);
    engine::Ref<engine::SceneObject> kept = p.pooler->GetPooledItem(2);
    ASSERT_TRUE(a && kept);
    a->setActive(true);
    kept->setActive(true);
    p.world.frame();

    // Deactivated, woken and deactivated again before the delay ran out: two returns due.
    a->setActive(false);
    kept->setActive(false);
    p.world.frame();
    a->setActive(true);
    p.world.frame();
    a->setActive(false);
    p.world.runFrames(3);
    // Five frames, about 0.083 s, have passed since the first deactivation, so not even the
    // earlier of the two returns is due.
    EXPECT_EQ(p.listed(0, a), 0);   // 0.1 s not yet over
    // Thirty frames are 0.5 s, enough for both returns to have run.
    p.world.runFrames(30);
    EXPECT_EQ(p.listed(0, a), 1);   // listed once, not twice
    EXPECT_EQ(p.listed(1, kept), 0);   // repoolOnDisable false: never back

    // Taken again right after deactivating: the pending return finds it in use and does nothing.
    engine::Ref<engine::SceneObject> b = p.pooler->GetPooledItem(1);
    engine::Ref<engine::SceneObject> c = p.pooler->GetPooledItem(1);
    ASSERT_TRUE(b && c);
    // The pool holds two copies again, the one not yet taken and the returned one, and two
    // requests must not give the same object.
    EXPECT_NE(b, c);
    b->setActive(true);
    p.world.frame();
    b->setActive(false);
    // Active again before the 0.1 s are over, so the copy is in use when its return comes due.
    b->setActive(true);
    p.world.runFrames(30);
    EXPECT_EQ(p.listed(0, b), 0);
}
