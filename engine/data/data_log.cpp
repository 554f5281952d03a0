/*
 * Forwards the data folder's diagnostics to the engine log, except engine errors, which go to the
 * engine's error report.
 */
#include "engine/data/data_log.h"

#include "engine/core/errors.h"
#include "engine/core/log.h"

namespace engine::data_detail {

void info(std::string_view text) { logInfo(text); }
void warning(std::string_view text) { logWarning(text); }
void error(std::string_view text) { logError(text); }
void engineError(std::string_view text) { reportEngineError(text); }

}  // namespace engine::data_detail
