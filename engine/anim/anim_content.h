#pragma once
// Where the animation content lives: controllers (content/animators), clips (content/clips) and
// bone maps (content/bones). Everything is read once and shared.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct AnimControllerDef;
struct BoneMap;
class ClipLibrary;

// Everything is read from the content root (engine/data Content::root()).
class AnimContent {
public:
    static ClipLibrary& clips();
    // The controller, or null with `error` naming the fault.
    static std::shared_ptr<const AnimControllerDef> controller(std::string_view name, std::string& error);
    static const BoneMap* boneMap(std::string_view model, std::string& error);
};

// Content names become file names: only plain names are accepted.
bool isPlainContentName(std::string_view name);

}  // namespace engine
