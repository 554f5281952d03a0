#pragma once
// What the menu's pilots write of the armoury.
#include <string>

namespace armoury_pilot {

// What a match takes from the menu: the selection's weapon with its effective damage and clip
// size, and the equipped skin of the character screen ("none" for either when there is none).
std::string carriedIntoTheMatch();

}  // namespace armoury_pilot
