#pragma once
// ENGINE_CAT(a, b): pastes two tokens after expanding them (ENGINE_CAT(name_, __LINE__) -> name_42),
// for the registration macros' unique names.
#define ENGINE_CAT_(a, b) a##b
#define ENGINE_CAT(a, b) ENGINE_CAT_(a, b)
