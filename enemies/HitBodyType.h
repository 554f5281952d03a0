#pragma once
// The body-part kinds a hit can land on.
#include "engine/core/enum_names.h"

enum class HitBodyType { Body = 0, Head = 1 };
ENUM_NAMES(HitBodyType, Body, Head)
