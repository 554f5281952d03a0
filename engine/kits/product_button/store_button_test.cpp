/*
 * Buys through the real button and platform code with a store whose clock the test moves by hand.
 * The rig records each grant and failure its buttons raise. A test clicks, then calls `settle` to
 * let the answer travel from the store to the main thread.
 */
#include "engine/kits/product_button/store_button.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_object.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

struct ButtonRig {
    test::World world;
    test::TempFolder folder;
    Platform* platform = nullptr;
    std::vector<std::string> granted, failed;

    explicit ButtonRig(PlatformConfig config = {}) {
        // Overrides the latency in any config passed in, so an answer is due 0.1 seconds after a
        // click, well before the 1.0 that `settle` advances to.
        config.store.latency = 0.1;
        platform = &PlatformRuntime::start(folder.path(), config);
        PlatformRuntime::setManual(true);
    }
    Ref<StoreButton> button(const std::string& product) {
        auto b = world.spawn<StoreButton>("Buy " + product);
        b->productId = product;
        // The handlers keep the rig's address, so the rig must stay where it was built.
        b->onCompleted.add([this](std::string id) { granted.push_back(id); });
        b->onFailed.add([this](std::string id, std::string reason) { failed.push_back(id + ":" + reason); });
        return b;
    }
    // The store answers on the SDK thread and posts to the main thread; drain it here, since
    // that is what the frame loop does right after the hand-over.
    void settle() {
        PlatformRuntime::advanceTo(1.0);
        MainThread::drain();
    }
};

TEST(KitsStoreButton, CompletionRaisesOnlyItsOwnButtonOnce) {
    ButtonRig rig;
    auto gold = rig.button("goldbundle1");
    std::vector<std::string> otherGrants;
    auto other = rig.button("goldbundle2");
    other->onCompleted.add([&](std::string id) { otherGrants.push_back(id); });
    rig.world.frame();
    gold->Click();
    rig.settle();
    // A second pass would show an answer delivered twice.
    rig.settle();
    // Both buttons add to `granted`, so a single entry also means the other button stayed quiet.
    EXPECT_EQ(rig.granted, std::vector<std::string>{"goldbundle1"});
    EXPECT_TRUE(otherGrants.empty());
    EXPECT_FALSE(gold->purchasing());
}

TEST(KitsStoreButton, RefusalsGrantNothing) {
    PlatformConfig config;
    config.store.outcomes["goldbundle1"] = "user_cancelled";
    ButtonRig rig(config);
    auto cancelled = rig.button("goldbundle1");
    auto unknown = rig.button("gold_999");
    rig.world.frame();
    LogCapture log;
    cancelled->Click();
    unknown->Click();
    rig.settle();
    EXPECT_TRUE(rig.granted.empty());
    // The order is checked too: the unknown product fails first although it was clicked second.
    EXPECT_EQ(rig.failed, (std::vector<std::string>{"gold_999:unknown_product", "goldbundle1:user_cancelled"}));
    EXPECT_TRUE(log.contains("gold_999"));
}

TEST(KitsStoreButton, AnswerWithoutALiveButtonIsDropped) {
    ButtonRig rig;
    auto gold = rig.button("goldbundle1");
    rig.world.frame();
    gold->Click();
    // Destroyed while the purchase is still open. The answer then finds neither the clicked button
    // nor another one for the product.
    destroy(gold->object());
    rig.world.frame();
    LogCapture log;
    rig.settle();
    EXPECT_TRUE(rig.granted.empty());
    EXPECT_TRUE(log.contains("no live button"));
}

}  // namespace
}  // namespace engine
