// Test isolation for the data folder and the main-thread queue: loaded assets and handles are
// dropped (read again on next use), queued callbacks and worker tasks are discarded.
#include "engine/core/main_thread.h"
#include "engine/core/reset.h"
#include "engine/data/content.h"

namespace engine {
namespace {

void resetData() {
    WorkerPool::resetForTests();
    MainThread::resetForTests();
    Content::reset();
}

ON_ENGINE_RESET(resetData)

}  // namespace
}  // namespace engine
