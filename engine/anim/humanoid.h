#pragma once
// The standard humanoid bone set and the per-model bone map (content/bones/<Model>.json) that
// names the child transform playing each bone.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class HumanBone {
    Hips,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    LeftToes,
    RightToes,
    Count
};

constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

const char* humanBoneName(HumanBone bone);
std::optional<HumanBone> humanBoneFromName(std::string_view name);

// Bone -> child path under the model root ("Armature/Hips/Spine"); empty when unmapped.
struct BoneMap {
    std::array<std::string, kHumanBoneCount> paths;

    const std::string& path(HumanBone bone) const { return paths[static_cast<std::size_t>(bone)]; }
    // Reads {"Hips": "Armature/Hips", ...}; an unknown bone name or a non-text path is an error.
    static std::optional<BoneMap> parse(std::string_view jsonText, std::string& error);
};

}  // namespace engine
