#pragma once
// Whether a scene of that name is among the loaded scenes.
#include <string_view>

bool IsSceneLoaded(std::string_view name);
