// Every authored controller, clip, bone map and audio table loads and validates.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_controller.h"
#include "engine/anim/humanoid.h"
#include "engine/audio/audio_clip.h"
#include "engine/data/content.h"
#include "engine/audio/mixer.h"
#include "engine/testing/temp_folder.h"

namespace {

// Runs the authored animation and audio files through the engine's own parsers, straight from the
// source tree. The first test walks the folders, so a new file is covered without a change here,
// and the second loads the mixer and looks up two clips by name. Failures carry the parser's error
// text.
const std::string kContent = std::string(SHOOTER_SOURCE_DIR) + "/content";

TEST(AnimAudioContent, ControllersClipsAndBoneMapsLoad) {
    // Controllers are parsed against this library, so it has to exist before the first of them.
    engine::ClipLibrary clips(kContent + "/clips");
    int controllers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kContent + "/animators")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::string err;
        EXPECT_TRUE(engine::parseController(entry.path().stem().string(), engine::test::fileText(entry.path().string()), clips, err)) << err;
        ++controllers;
    }
    // An empty folder would pass the loop above without checking anything.
    EXPECT_GT(controllers, 0);
    // No extension filter here: whatever lies in the clips folder has to parse as a clip.
    for (const auto& entry : std::filesystem::directory_iterator(kContent + "/clips")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string err;
        EXPECT_TRUE(engine::parseClip(entry.path().stem().string(), engine::test::fileText(entry.path().string()), err)) << err;
    }
    for (const auto& entry : std::filesystem::directory_iterator(kContent + "/bones")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::string err;
        EXPECT_TRUE(engine::BoneMap::parse(engine::test::fileText(entry.path().string()), err)) << err;
    }
}

TEST(AnimAudioContent, MixerExposesTheSettingsVolumes) {
    engine::Mixer mixer;
    std::string err;
    // Fatal on failure, as the volumes below mean nothing without a loaded mixer.
    ASSERT_TRUE(mixer.load(engine::test::fileText(kContent + "/audio/mixer.json"), err)) << err;
    for (const char* name : {"master", "music", "sfx"}) EXPECT_TRUE(mixer.volume(name)) << name;
    EXPECT_GT(engine::AudioClip::find("Shot").length(), 0.0f);
    EXPECT_EQ(engine::AudioClip::find("MenuMusic").channels(), 2);
}

}  // namespace
