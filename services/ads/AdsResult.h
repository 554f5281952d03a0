#pragma once
// What a banner's result callback hears: the user opened the banner's ad (`Finished`) or closed
// it without that (`Skipped`). `Failed` is never produced.
#include "engine/core/enum_names.h"

enum class AdsResult { Failed = 0, Skipped = 1, Finished = 2 };
ENUM_NAMES(AdsResult, Failed, Skipped, Finished)
