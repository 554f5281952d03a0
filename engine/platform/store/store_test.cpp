/*
 * Drives the store through a whole Platform built by a harness on a temporary folder, so results
 * travel through the same scheduler and main-thread queue as in a running game. A test edits the
 * config, relaunches so that a new Platform takes it, then buys a product and inspects the result,
 * the log or the files left in the folder. The catalogue parser is also called directly on literal
 * text, with a log sink that collects its error lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/platform/store/simulated_store.h"
#include "engine/platform/store/store_service.h"
#include "engine/platform/testing/platform_fixture.h"

namespace engine {
namespace {

// Member order matters: members are destroyed in reverse, so the platform goes first, while the
// harness its host callbacks point into and the folder still exist.
struct StoreFixture {
    test::TempFolder folder;
    test::PlatformHarness h{folder.path()};
    PlatformConfig config;
    std::unique_ptr<Platform> p;

    StoreFixture() { launch(); }
    // Destroys the old platform before building the next, so two never share the data folder. The
    // config is passed by value, so edits to it take effect only at the next launch.
    void launch() {
        p.reset();
        p = h.platform(config);
    }
    // Returns an empty optional when no callback arrives within one second on the scheduler's
    // clock, which keeps "no answer" distinct from a failed purchase.
    std::optional<PurchaseResult> buy(const std::string& id) {
        std::optional<PurchaseResult> result;
        std::thread::id deliveredOn;
        p->store().purchase(id, [&](const PurchaseResult& r) {
            result = r;
            deliveredOn = std::this_thread::get_id();
        });
        // With the harness's default step of 0.05 this runs about 20 frames, each of which drains
        // the queue that callbacks arrive through.
        h.runUntil(*p, p->scheduler().now() + 1.0);
        if (result) {
            EXPECT_EQ(deliveredOn, std::this_thread::get_id()) << "results arrive on the main thread";
        }
        return result;
    }
};

TEST(PlatformStore, PurchaseOutcomes) {
    struct Case {
        const char* name;
        std::string id;
        std::string outcome;
        bool offline;
        bool completed;
        PurchaseFailure reason;
    } cases[] = {
        {"bought", "goldbundle1", "ok", false, true, PurchaseFailure::None},
        {"unknown product", "gold_999", "ok", false, false, PurchaseFailure::UnknownProduct},
        {"cancelled", "goldbundle1", "user_cancelled", false, false, PurchaseFailure::UserCancelled},
        {"declined", "goldbundle1", "payment_declined", false, false, PurchaseFailure::PaymentDeclined},
        {"offline", "goldbundle1", "ok", true, false, PurchaseFailure::Unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        f.config.store.outcomes[c.id] = c.outcome;
        f.config.reachability = c.offline ? Reachability::NotReachable : Reachability::LocalNetwork;
        // The fixture's constructor has already launched with the default config, so the outcome
        // and reachability set above need a second launch.
        f.launch();
        auto result = f.buy(c.id);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->productId, c.id);
        EXPECT_EQ(result->completed, c.completed);
        EXPECT_EQ(result->reason, c.reason);
        // Each case has its own folder, so a purchase file from an earlier case cannot be mistaken
        // for this one's.
        EXPECT_EQ(std::filesystem::exists(f.folder.file("purchases.jsonl")), c.completed) << "only completions are recorded";
    }
}

TEST(PlatformStore, UnknownProductLogsAnError) {
    StoreFixture f;
    f.buy("gold_999");
    EXPECT_EQ(f.h.countLog(PlatformLogLevel::Error, "gold_999"), 1u);
}

TEST(PlatformStore, NonConsumableIsOwnedAcrossLaunches) {
    StoreFixture f;
    ASSERT_TRUE(f.buy("removeads")->completed);
    EXPECT_TRUE(f.p->store().owns("removeads"));
    f.launch();
    EXPECT_TRUE(f.p->store().owns("removeads"));
    // The refusal comes from the second platform, so ownership must have been reloaded rather than
    // remembered in memory.
    auto again = f.buy("removeads");
    EXPECT_FALSE(again->completed);
    EXPECT_EQ(again->reason, PurchaseFailure::AlreadyOwned);
    EXPECT_TRUE(f.buy("goldbundle1")->completed);
    EXPECT_TRUE(f.buy("goldbundle1")->completed) << "consumables can be bought again";
}

TEST(PlatformStore, CatalogueKeepsTheFirstOfADuplicateAndSkipsEmptyIds) {
    std::vector<std::string> errors;
    auto log = [&](PlatformLogLevel level, const std::string& line) {
        if (level == PlatformLogLevel::Error) errors.push_back(line);
    };
    auto products = parseStoreCatalogue(R"({"products": [
        {"id": "a", "kind": "consumable", "title": "First", "price": "$1"},
        {"id": "", "title": "Nameless"},
        {"id": "a", "kind": "non-consumable", "title": "Second", "price": "$2"},
        {"id": "b", "kind": "non-consumable", "title": "B", "price": "$3"}]})",
                                        log);
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].title, "First");
    EXPECT_EQ(products[1].kind, ProductKind::NonConsumable);
    // One error is for the empty id and one for the second "a". The count is taken before the next
    // parse, which shares this sink.
    EXPECT_EQ(errors.size(), 2u);
    // Valid JSON whose root is an array instead of an object gives an empty catalogue.
    EXPECT_TRUE(parseStoreCatalogue("[1,2]", log).empty());
}

TEST(PlatformStore, ShippedCatalogueLoads) {
    StoreFixture f;
    EXPECT_NE(f.p->store().product("goldbundle1"), nullptr);
    EXPECT_EQ(f.h.logLines(PlatformLogLevel::Error).size(), 0u);
}

}  // namespace
}  // namespace engine
