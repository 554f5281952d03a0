/*
 * Converts between humanoid bones and their names, and reads a model's bone map from JSON. One
 * name table serves both directions; the parser looks up each key in it and stores the path in
 * that bone's slot. Problems are marked in the document and turned into one error text at the end.
 */
#include "engine/anim/humanoid.h"

#include "engine/data/content_read.h"

namespace engine {

namespace {
// Entries must keep the order of HumanBone, because the enum value is the index.
constexpr const char* kNames[kHumanBoneCount] = {
    "Hips",          "Spine",         "Chest",         "UpperChest",   "Neck",         "Head",
    "LeftShoulder",  "RightShoulder", "LeftUpperArm",  "RightUpperArm", "LeftLowerArm", "RightLowerArm",
    "LeftHand",      "RightHand",     "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg",
    "LeftFoot",      "RightFoot",     "LeftToes",      "RightToes",
};
}  // namespace

const char* humanBoneName(HumanBone bone) {
    // The range check also turns HumanBone::Count into an empty name.
    const int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanBoneCount ? kNames[i] : "";
}

// The match is exact, including case.
std::optional<HumanBone> humanBoneFromName(std::string_view name) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (name == kNames[i]) return static_cast<HumanBone>(i);
    return std::nullopt;
}

std::optional<BoneMap> BoneMap::parse(std::string_view jsonText, std::string& error) {
    BoneMap map;
    const StoredDocument doc = StoredDocument::content(jsonText);
    const StoredValue root = doc.root();
    for (std::size_t i = 0; i < root.size(); ++i) {
        const StoredValue path = root.memberAt(i);
        const std::string bone(root.keyAt(i));
        const auto b = humanBoneFromName(bone);
        if (!b) {
            // Marking and continuing lets one parse report several bad keys.
            path.markWrong("a humanoid bone name expected, '" + bone + "' found");
            continue;
        }
        if (auto text = path.asText()) map.paths[static_cast<std::size_t>(*b)] = *text;
    }
    // One recorded problem discards the whole map; on success this leaves error empty.
    error = contentErrors("bone map", doc);
    if (!error.empty()) return std::nullopt;
    return map;
}

}  // namespace engine
