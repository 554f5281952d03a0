#pragma once
// ENGINE_CAT(a, b): pastes two tokens after expanding them (ENGINE_CAT(name_, __COUNTER__) -> name_42),
// for the registration macros' unique names: __COUNTER__, not __LINE__, so that two files
// compiled in one batch never make the same name.
#define ENGINE_CAT_(a, b) a##b
#define ENGINE_CAT(a, b) ENGINE_CAT_(a, b)
