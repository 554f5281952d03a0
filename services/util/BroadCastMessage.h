#pragma once
#include <string>

// One radio line: shown `wait` scaled seconds after the previous one, typed character by character.
struct BroadCastMessage {
    float wait = 0.0f;
    std::string speaker;
    std::string message;
};
