#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/sdk/platform_task.h"

namespace engine {

struct ReviewTicket {
    std::uint64_t id = 0;
};

// A request ends with a ticket or with an error name ("network_error", "internal_error", ...).
struct ReviewRequestResult {
    std::optional<ReviewTicket> ticket;
    std::string error;
};

// The store's in-app review flow. Whether the dialog actually appeared is never told to the game.
class ReviewService {
public:
    virtual ~ReviewService() = default;
    virtual PlatformTask<ReviewRequestResult> request() = 0;
    // Completes with "" on success, else an error name; a ticket works once ("invalid_request").
    virtual PlatformTask<std::string> launch(ReviewTicket ticket) = 0;
    virtual int dialogsShown() const = 0;
};

}  // namespace engine
