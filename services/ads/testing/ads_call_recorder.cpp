/*
 * Appends name and time together, so both lists share indexes.
 */
#include "services/ads/testing/ads_call_recorder.h"

#include "engine/core/time.h"

void AdsCallRecorder::record(const char* what) {
    calls.emplace_back(what);
    callTimes.push_back(engine::realTime());
}
