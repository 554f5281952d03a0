#pragma once
// Autopilots drive headless runs: a start-of-frame call before input sampling (feeds input) and
// an end-of-frame call (inspects, may quit with App::quit). Registered by name.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/detail/token_paste.h"

namespace engine {

class Autopilot {
public:
    virtual ~Autopilot() = default;
    virtual void frameStart() {}
    virtual void frameEnd() {}
};

class Autopilots {
public:
    using Factory = std::unique_ptr<Autopilot> (*)();
    // `description`: one line for the app's --list (the scene it drives and what it does there).
    static void registerFactory(std::string_view name, Factory factory, const char* description = "");
    // Null when no autopilot has that name.
    static std::unique_ptr<Autopilot> create(std::string_view name);
    static std::vector<std::string> names();
    static const char* description(std::string_view name);
};

}  // namespace engine

// ENGINE_AUTOPILOT(Name, Type): Type derives from engine::Autopilot. A shipped autopilot adds its
// line for --list: ENGINE_AUTOPILOT(CameraTest, CameraPilot, "CameraTest: ...").
#define ENGINE_AUTOPILOT(Name, Type, ...)                                                                \
    static const bool ENGINE_CAT(autopilotRegistered_, Name) =                                           \
        (::engine::Autopilots::registerFactory(                                                          \
             #Name, +[]() -> std::unique_ptr<::engine::Autopilot> { return std::make_unique<Type>(); }   \
             __VA_OPT__(, __VA_ARGS__)),                                                                 \
         true);
