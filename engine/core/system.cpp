/*
 * Keeps the registered systems in one list of non-owning pointers, in registration order; a system
 * must unregister before it is destroyed.
 */
#include "engine/core/system.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace detail {
// Created on first use, so static initialisers in other source files can register in any order.
std::vector<System*>& systems() {
    static std::vector<System*> list;
    return list;
}
}  // namespace detail

void registerSystem(System& system) {
    auto& list = detail::systems();
    // A repeated registration keeps its first position.
    if (std::find(list.begin(), list.end(), &system) == list.end()) list.push_back(&system);
}

void unregisterSystem(System& system) {
    auto& list = detail::systems();
    list.erase(std::remove(list.begin(), list.end(), &system), list.end());
}
}  // namespace engine
