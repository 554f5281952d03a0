/*
 * Simulates a store whose products come from a JSON catalogue and whose purchases end as the
 * configuration says. purchase looks the product up and schedules an event on the SDK thread after
 * the configured latency; the event picks a result, records a completed one and passes it to
 * respond, which posts the caller's callback to the main thread. Owned non-consumables are loaded
 * from store.json at construction and rewritten when one is bought; completed purchases of both
 * kinds are appended to purchases.jsonl. The mutex guards the owned set, which the SDK thread
 * changes while other threads may call owns.
 */
#include "engine/platform/store/simulated_store.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/platform/sdk/state_file.h"
#include "engine/platform/sdk/utc_time.h"

namespace engine {

const char* purchaseFailureName(PurchaseFailure f) {
    switch (f) {
        case PurchaseFailure::None: return "none";
        case PurchaseFailure::UnknownProduct: return "unknown_product";
        case PurchaseFailure::UserCancelled: return "user_cancelled";
        case PurchaseFailure::PaymentDeclined: return "payment_declined";
        case PurchaseFailure::Unavailable: return "unavailable";
        case PurchaseFailure::AlreadyOwned: return "already_owned";
    }
    return "?";
}

std::vector<StoreProduct> parseStoreCatalogue(const std::string& text, const PlatformLogSink& log) {
    using nlohmann::json;
    auto error = [&](const std::string& line) {
        if (log) log(PlatformLogLevel::Error, "store catalogue: " + line);
    };
    std::vector<StoreProduct> out;
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so fails the next check.
    json root = json::parse(text, nullptr, false);
    if (!root.is_object() || !root.contains("products") || !root["products"].is_array()) {
        error("not an object with a products list; the store sells nothing");
        return out;
    }
    std::set<std::string> seen;
    for (const auto& entry : root["products"]) {
        if (!entry.is_object()) {
            error("an entry is not an object; skipped");
            continue;
        }
        StoreProduct p;
        p.id = entry.value("id", "");
        p.title = entry.value("title", "");
        p.price = entry.value("price", "");
        // A missing kind means consumable; a kind that is present but unknown skips the product.
        const std::string kind = entry.value("kind", "consumable");
        if (p.id.empty()) {
            error("an entry has no id; skipped");
            continue;
        }
        if (kind == "non-consumable" || kind == "non_consumable") p.kind = ProductKind::NonConsumable;
        else if (kind != "consumable") {
            error("product " + p.id + " has an unknown kind " + kind + "; skipped");
            continue;
        }
        // Ids are claimed only after the kind check, so an entry skipped for its kind does not
        // block a later valid one with the same id.
        if (!seen.insert(p.id).second) {
            error("product " + p.id + " is listed twice; the first is kept");
            continue;
        }
        out.push_back(p);
    }
    return out;
}

namespace {

using nlohmann::json;

class SimulatedStore final : public StoreService {
public:
    explicit SimulatedStore(PlatformContext& c) : ctx(c), file(c.host.dataFolder, "store.json", c.host.log) {
        const auto path = std::filesystem::path(c.host.contentFolder) / "platform" / "store_catalogue.json";
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            products = parseStoreCatalogue(text.str(), c.host.log);
        } else {
            ctx.log(PlatformLogLevel::Error, "store: no catalogue at " + path.string() + "; the store sells nothing");
        }
        // Ids gather in a local set, so a file rejected halfway leaves nothing behind: ["sword",3]
        // adds sword, then fails, and the store starts with nothing owned.
        std::set<std::string> stored;
        if (!file.load([&](const StoredValue& root) {
                const StoredValue list = root.member("owned");
                if (!list.expectArray()) return;
                for (std::size_t i = 0; i < list.size(); ++i)
                    if (auto id = list.element(i).asText()) stored.insert(std::move(*id));
            }))
            stored.clear();
        owned = std::move(stored);
    }

    const std::vector<StoreProduct>& catalogue() const override { return products; }

    // The pointer stays valid as long as the store, since products is not changed after
    // construction; null means no such id.
    const StoreProduct* product(const std::string& id) const override {
        for (const auto& p : products)
            if (p.id == id) return &p;
        return nullptr;
    }

    void purchase(const std::string& productId, std::function<void(const PurchaseResult&)> done) override {
        ctx.note("store", "purchase", productId);
        const StoreProduct* p = product(productId);
        if (!p) {
            ctx.log(PlatformLogLevel::Error, "store: purchase of unknown product \"" + productId + "\" refused");
            // Refused without the latency, but through respond like the other answers, so the
            // callback is still posted to the main thread.
            respond(PurchaseResult{productId, false, PurchaseFailure::UnknownProduct}, std::move(done));
            return;
        }
        const StoreProduct bought = *p;
        // Mutable so that done can be moved out. Configuration, online state and ownership are
        // read when the event runs, not when purchase was called, so two quick purchases of one
        // non-consumable with outcome "ok" end as completed and already_owned.
        ctx.scheduler.schedule(ctx.config.store.latency, [this, bought, done = std::move(done)]() mutable {
            PurchaseResult result{bought.id, false, PurchaseFailure::None};
            auto it = ctx.config.store.outcomes.find(bought.id);
            const std::string& outcome = it == ctx.config.store.outcomes.end() ? ctx.config.store.defaultOutcome : it->second;
            // The first match wins: offline, an owned product answers unavailable rather than
            // already_owned, and the configured outcome is looked at last.
            if (!ctx.online()) result.reason = PurchaseFailure::Unavailable;
            else if (bought.kind == ProductKind::NonConsumable && owns(bought.id)) result.reason = PurchaseFailure::AlreadyOwned;
            else if (outcome == "user_cancelled") result.reason = PurchaseFailure::UserCancelled;
            else if (outcome == "payment_declined") result.reason = PurchaseFailure::PaymentDeclined;
            else if (outcome != "ok") {
                ctx.log(PlatformLogLevel::Warning, "store: unknown outcome " + outcome + " answered as unavailable");
                result.reason = PurchaseFailure::Unavailable;
            } else {
                result.completed = true;
                record(bought);
            }
            respond(result, std::move(done));
        });
    }

    bool owns(const std::string& productId) const override {
        std::lock_guard lock(mutex);
        return owned.count(productId) > 0;
    }

private:
    void record(const StoreProduct& p) {
        if (p.kind == ProductKind::NonConsumable) {
            // Held across the save as well, so the file matches the set the insert produced.
            // Calling owns under this lock would deadlock, because std::mutex is not recursive.
            std::lock_guard lock(mutex);
            owned.insert(p.id);
            JsonValue list = JsonValue::array();
            for (const std::string& id : owned) list.push(id);
            JsonValue root = JsonValue::object();
            root.set("owned", std::move(list));
            file.save(root.dump());
        }
        const std::string line = json{{"time", formatUtc(ctx.wallClock())}, {"product", p.id}}.dump();
        // A failed append is logged but does not undo the purchase.
        if (!appendJsonLine(ctx.dataPath("purchases.jsonl"), line))
            ctx.log(PlatformLogLevel::Error, "store: cannot append to purchases.jsonl");
    }

    void respond(const PurchaseResult& result, std::function<void(const PurchaseResult&)> done) {
        // A failure carries its reason, as in "sword already_owned".
        ctx.note("store", result.completed ? "completed" : "failed",
                 result.productId + (result.completed ? "" : std::string(" ") + purchaseFailureName(result.reason)));
        // result and done are held by value because the posted call may run after this one has
        // returned.
        if (done) ctx.postToMain([result, done = std::move(done)] { done(result); });
    }

    PlatformContext& ctx;
    StateFile file;
    std::vector<StoreProduct> products;
    mutable std::mutex mutex;
    std::set<std::string> owned;
};

}  // namespace

std::unique_ptr<StoreService> makeSimulatedStore(PlatformContext& ctx) { return std::make_unique<SimulatedStore>(ctx); }

}  // namespace engine
