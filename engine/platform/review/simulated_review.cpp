/*
 * Imitates a store's review dialog: request gives out numbered tickets and launch spends them,
 * with outcomes taken from the configuration. Both return a task at once and decide the result in
 * scheduled work, so the network state and the ticket are judged when that work runs. The mutex
 * guards the ticket counter, the used set and the dialog count.
 */
#include "engine/platform/review/simulated_review.h"

#include <mutex>
#include <set>

namespace engine {
namespace {

class SimulatedReview final : public ReviewService {
public:
    explicit SimulatedReview(PlatformContext& c) : ctx(c) {}

    PlatformTask<ReviewRequestResult> request() override {
        PlatformTaskSource<ReviewRequestResult> source(ctx.host.postToMain);
        ctx.note("review", "request");
        ctx.scheduler.schedule(ctx.config.review.latency, [this, source]() mutable {
            ReviewRequestResult result;
            // Being offline takes precedence over the configured outcome.
            if (!ctx.online()) result.error = "network_error";
            else if (ctx.config.review.requestOutcome != "ok") result.error = ctx.config.review.requestOutcome;
            else {
                std::lock_guard lock(mutex);
                // Counting up first makes the first ticket 1, so 0, the default id, is never a
                // valid ticket.
                result.ticket = ReviewTicket{++lastTicket};
            }
            ctx.note("review", "request done", result.error.empty() ? "ticket" : result.error);
            source.complete(result);
        });
        return source.task();
    }

    PlatformTask<std::string> launch(ReviewTicket ticket) override {
        PlatformTaskSource<std::string> source(ctx.host.postToMain);
        ctx.note("review", "launch", std::to_string(ticket.id));
        ctx.scheduler.schedule(ctx.config.review.latency, [this, ticket, source]() mutable {
            std::string error;
            {
                std::lock_guard lock(mutex);
                // The order matters: insert runs only for a number already given out. Otherwise a
                // launch with 99 would mark it used before it was issued. insert reports false for
                // a number already present, which catches the second use.
                if (ticket.id == 0 || ticket.id > lastTicket || !used.insert(ticket.id).second) error = "invalid_request";
            }
            // The ticket is already spent at this point, so a launch that fails here needs a new
            // request.
            if (error.empty() && !ctx.online()) error = "network_error";
            else if (error.empty() && ctx.config.review.launchOutcome != "ok") error = ctx.config.review.launchOutcome;
            if (error.empty()) {
                {
                    std::lock_guard lock(mutex);
                    ++shown;
                }
                // Logged after the lock is released, so the log sink never runs while the mutex is
                // held.
                ctx.log(PlatformLogLevel::Info, "review dialog shown");
            }
            ctx.note("review", "launch done", error.empty() ? "ok" : error);
            source.complete(error);
        });
        return source.task();
    }

    int dialogsShown() const override {
        std::lock_guard lock(mutex);
        return shown;
    }

private:
    PlatformContext& ctx;
    mutable std::mutex mutex;
    std::uint64_t lastTicket = 0;
    std::set<std::uint64_t> used;
    int shown = 0;
};

}  // namespace

std::unique_ptr<ReviewService> makeSimulatedReview(PlatformContext& ctx) { return std::make_unique<SimulatedReview>(ctx); }

}  // namespace engine
