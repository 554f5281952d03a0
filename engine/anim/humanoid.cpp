#include "engine/anim/humanoid.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
constexpr const char* kNames[kHumanBoneCount] = {
    "Hips",          "Spine",         "Chest",         "UpperChest",   "Neck",         "Head",
    "LeftShoulder",  "RightShoulder", "LeftUpperArm",  "RightUpperArm", "LeftLowerArm", "RightLowerArm",
    "LeftHand",      "RightHand",     "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg",
    "LeftFoot",      "RightFoot",     "LeftToes",      "RightToes",
};
}  // namespace

const char* humanBoneName(HumanBone bone) {
    const int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanBoneCount ? kNames[i] : "";
}

std::optional<HumanBone> humanBoneFromName(std::string_view name) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (name == kNames[i]) return static_cast<HumanBone>(i);
    return std::nullopt;
}

std::optional<BoneMap> BoneMap::parse(std::string_view jsonText, std::string& error) {
    BoneMap map;
    try {
        const nlohmann::json doc = nlohmann::json::parse(jsonText);
        for (const auto& [bone, path] : doc.items()) {
            const auto b = humanBoneFromName(bone);
            if (!b) {
                error = "bone map: unknown humanoid bone '" + bone + "'";
                return std::nullopt;
            }
            map.paths[static_cast<std::size_t>(*b)] = path.get<std::string>();
        }
    } catch (const nlohmann::json::exception& ex) {
        error = std::string("bone map: ") + ex.what();
        return std::nullopt;
    }
    return map;
}

}  // namespace engine
