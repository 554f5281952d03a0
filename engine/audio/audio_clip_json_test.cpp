/*
 * Checks that a clip inside a JSON record travels as its name, by writing one record with a clip
 * and one without, then reading back known, null, empty and unknown names.
 */
#include "engine/audio/audio_clip_json.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

struct ClipJsonRecord {
    AudioClip clip;
    int volume = 0;
};
JSON_RECORD(ClipJsonRecord, clip, volume);

TEST(AudioClipJson, AClipIsWrittenAndReadByItsName) {
    // The clip is defined after the world is created and before any record names it, since reading
    // resolves names through the registry.
    test::World world;
    const AudioClip horn = AudioClip::define("ClipJsonHorn", {1.0f, 44100, 1});
    ClipJsonRecord record{horn, 3};
    EXPECT_EQ(toJson(record), R"({"clip":"ClipJsonHorn","volume":3})");
    EXPECT_EQ(toJson(ClipJsonRecord{}), R"({"clip":null,"volume":0})");

    struct Case {
        const char* text;
        bool hasClip;
        int errors;
    };
    for (const Case& c : {Case{R"({"clip":"ClipJsonHorn"})", true, 0}, Case{R"({"clip":null})", false, 0},
                          Case{R"({"clip":""})", false, 0}, Case{R"({"clip":"NoSuchClipJsonClip"})", false, 1}}) {
        SCOPED_TRACE(c.text);
        // A fresh capture for each case starts the error count at zero.
        LogCapture log;
        JsonResult<ClipJsonRecord> read = fromJson<ClipJsonRecord>(c.text);
        // An unknown name does not fail the read: the record still parses, with an empty clip and
        // one logged error.
        ASSERT_TRUE(read);
        EXPECT_EQ(static_cast<bool>(read->clip), c.hasClip);
        if (c.hasClip) {
            EXPECT_EQ(read->clip, horn);
        }
        EXPECT_EQ(log.count(LogLevel::Error), c.errors);
    }
}

}  // namespace
}  // namespace engine
