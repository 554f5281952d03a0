#pragma once
// The audio mixer: a tree of groups (Master with Music and SFX under it, extensible from content)
// and exposed parameters that set a group's volume in decibels, as the settings screen does.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Mixer {
public:
    // At or below this a group is silent.
    static constexpr float kSilenceDb = -80.0f;

    // Master, Music and SFX at 0 dB, exposed as "master", "music" and "sfx".
    Mixer();

    // Replaces the groups and parameters from content/audio/mixer.json text; on failure keeps the
    // current mixer and returns false with `error`.
    bool load(std::string_view jsonText, std::string& error);

    // Exposed parameters.
    bool setVolume(std::string_view parameter, float dB);   // false for an unknown name
    std::optional<float> volume(std::string_view parameter) const;
    void resetVolume(std::string_view parameter);   // back to the authored value

    // Groups.
    int groupIndex(std::string_view name) const;   // -1 when unknown
    int masterGroup() const { return 0; }
    // The group's gain times its ancestors' gains.
    float groupGain(int group) const;

    static float dbToGain(float dB);

private:
    struct Group {
        std::string name;
        int parent = -1;
        float authoredDb = 0.0f;
        float db = 0.0f;
    };
    struct Exposed {
        std::string name;
        int group = 0;
    };

    const Exposed* exposed(std::string_view name) const;

    std::vector<Group> groups_;
    std::vector<Exposed> exposed_;
};

}  // namespace engine
