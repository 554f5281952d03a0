#pragma once
#include <functional>
#include <optional>
#include <string>

namespace engine {

enum class ConsentStatus { Unknown, Required, Obtained, NotRequired };
const char* consentStatusName(ConsentStatus s);

// A completion that carries an error message, or nothing on success.
using PlatformErrorCallback = std::function<void(const std::optional<std::string>& error)>;

// The user-consent flow the ads SDK needs before it may start. Completions run on the SDK thread.
class ConsentService {
public:
    virtual ~ConsentService() = default;

    // Asks the consent server for the status (a server step). `underAge` comes from content;
    // when set, no form is shown and later ad requests are marked restricted.
    virtual void update(bool underAge, PlatformErrorCallback done) = 0;
    // Shows the form when the status is "required"; completes at once otherwise.
    virtual void runForm(PlatformErrorCallback done) = 0;
    // The status reached in this process (unknown until an update completed).
    virtual ConsentStatus status() const = 0;
    virtual bool underAge() const = 0;
    // Forgets the stored status (tests).
    virtual void reset() = 0;
};

}  // namespace engine
