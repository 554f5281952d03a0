#pragma once
// The source of generated bot names: when it starts it reads the text resource "BotNames" (a JSON
// object whose "PlayerNamesData" lists the names); each draw takes a uniformly random remaining
// name and removes it, so no name comes twice until the component starts again (a new scene).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/data/json.h"

// The JSON shape of the "BotNames" resource.
struct PlayerNames {
    std::vector<std::string> PlayerNamesData;
};
JSON_RECORD(PlayerNames, PlayerNamesData);

class PlayerNamesUtility : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerNamesUtility, engine::Behaviour)

public:
    static inline engine::Instance<PlayerNamesUtility> Instance{"Instance"};   // taken at wake, the latest wins

    std::vector<std::string> namesList;   // the names not drawn yet
    std::string data;                     // not read

    // Fills `namesList` from "BotNames"; a missing or unreadable resource leaves it as it was.
    void LoadNamesFromJSON();
    // Draws and removes one name; "" (and an error line) once every name is drawn.
    std::string GetRandomPlayerName();

    // The names of the "BotNames" resource, or none when it is missing or not of its shape (with
    // the line saying which). Content builders fill their name lists from it too.
    static std::optional<std::vector<std::string>> ReadBotNames();

protected:
    void onStart() override;
};
