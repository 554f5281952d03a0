/*
 * Simulates a consent prompt whose outcome is scripted by configuration values. An update works
 * out whether consent is needed, and running the form turns a required consent into an obtained
 * one; both finish later through the scheduler and a callback. The answer is kept in consent.json,
 * but a stored answer affects the status only once an update has succeeded, so callers need the
 * update before the form.
 */
#include "engine/platform/ads/simulated_consent.h"

#include <mutex>

#include "engine/platform/sdk/state_file.h"

namespace engine {

const char* consentStatusName(ConsentStatus s) {
    switch (s) {
        case ConsentStatus::Unknown: return "unknown";
        case ConsentStatus::Required: return "required";
        case ConsentStatus::Obtained: return "obtained";
        case ConsentStatus::NotRequired: return "not_required";
    }
    return "?";
}

namespace {

class SimulatedConsent final : public ConsentService {
public:
    explicit SimulatedConsent(PlatformContext& c)
        : ctx(c), file(c.host.dataFolder, "consent.json", c.host.log) {
        bool obtained = false;
        std::string choice = "consent";
        // A false result from load discards whatever the callback stored, so such state counts as
        // no answer.
        if (!file.load([&](const StoredValue& root) {
                obtained = root.choice("status", {"obtained"}).has_value();
                choice = root.choice("choice", {"consent", "decline"}).value_or(choice);
            }))
            obtained = false;
        storedObtained = obtained;
        // The cleaned state replaces the one with bad values.
        if (file.lastLoadReset()) file.save(obtained ? stateText(choice.c_str()) : "{}");
    }

    void update(bool underAgeFlag, PlatformErrorCallback done) override {
        ctx.note("consent", "update", underAgeFlag ? "under_age=true" : "under_age=false");
        // The task captures this, so the service must still exist when the latency has passed.
        ctx.scheduler.schedule(ctx.config.consent.latency, [this, underAgeFlag, done = std::move(done)] {
            std::optional<std::string> error;
            if (!ctx.online()) error = "network error";
            else if (!ctx.config.consent.updateError.empty()) error = ctx.config.consent.updateError;
            if (!error) {
                std::lock_guard lock(mutex);
                underAgeSet = underAgeFlag;
                // The order matters: the under-age flag or form mode Never wins over an earlier
                // answer. FirstLaunch reuses an answer from a previous launch; in the remaining
                // case a new launch goes from Unknown to Required, while a status already Obtained
                // in this session stays.
                if (underAgeFlag || ctx.config.consent.form == ConsentFormMode::Never) current = ConsentStatus::NotRequired;
                else if (ctx.config.consent.form == ConsentFormMode::FirstLaunch && storedObtained) current = ConsentStatus::Obtained;
                else if (current != ConsentStatus::Obtained) current = ConsentStatus::Required;
            }
            // status() locks the mutex itself, so this call must stay outside the locked block
            // above: a std::mutex cannot be locked twice by one thread.
            ctx.note("consent", "update done", error ? "error=" + *error : std::string("status=") + consentStatusName(status()));
            if (done) done(error);
        });
    }

    void runForm(PlatformErrorCallback done) override {
        ctx.note("consent", "run form");
        ctx.scheduler.schedule(ctx.config.consent.latency, [this, done = std::move(done)] {
            // Any status but Required completes without error and without a form, including
            // Unknown before the first update.
            if (status() != ConsentStatus::Required) {
                if (done) done(std::nullopt);
                return;
            }
            ctx.note("consent", "form shown");
            // A form error leaves the status at Required, so a later call tries the form again.
            if (!ctx.config.consent.formError.empty()) {
                if (done) done(ctx.config.consent.formError);
                return;
            }
            const char* choice = ctx.config.consent.userConsents ? "consent" : "decline";
            {
                std::lock_guard lock(mutex);
                // Declining also ends in Obtained; the choice shows only in the saved text and the
                // note.
                current = ConsentStatus::Obtained;
                storedObtained = true;
            }
            file.save(stateText(choice));
            ctx.note("consent", "form done", std::string("choice=") + choice);
            if (done) done(std::nullopt);
        });
    }

    ConsentStatus status() const override {
        std::lock_guard lock(mutex);
        return current;
    }

    bool underAge() const override {
        std::lock_guard lock(mutex);
        return underAgeSet;
    }

    void reset() override {
        {
            std::lock_guard lock(mutex);
            current = ConsentStatus::Unknown;
            storedObtained = false;
            underAgeSet = false;
        }
        // An object without a status loads as not obtained on the next launch.
        file.save("{}");
        ctx.note("consent", "reset");
    }

private:
    static std::string stateText(const char* choice) {
        return std::string(R"({"status":"obtained","choice":")") + choice + "\"}";
    }

    PlatformContext& ctx;
    StateFile file;
    mutable std::mutex mutex;
    ConsentStatus current = ConsentStatus::Unknown;
    bool storedObtained = false;
    bool underAgeSet = false;
};

}  // namespace

std::unique_ptr<ConsentService> makeSimulatedConsent(PlatformContext& ctx) {
    return std::make_unique<SimulatedConsent>(ctx);
}

}  // namespace engine
