/*
 * Cuts an identifier down to its last four bytes for logs.
 */
#include "engine/platform/sdk/platform_log.h"

namespace engine {

std::string maskIdentifier(const std::string& id) {
    if (id.size() <= 4) return "…" + id;
    return "…" + id.substr(id.size() - 4);
}

}  // namespace engine
