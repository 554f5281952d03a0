#pragma once
// The mission health test scene ("MissionHealthTest") loaded in a fresh engine, for the tests of
// the mission characters: its characters, hit boxes, badges and floating numbers by name, and
// counts of each character's death and low-health events from the scene's start.
#include <functional>
#include <map>
#include <string>

#include "missions/testing/CoverScene.h"

class BodyPartHealth;
class CharacterHealth;

namespace mission_test {

class MissionScene : public cover_test::CoverScene {
public:
    explicit MissionScene(const std::function<void(cover_test::CoverScene&)>& beforeStart = {});

    static engine::SceneObject& object(const char* name);
    static CharacterHealth& character(const char* name);
    static BodyPartHealth& hitBox(const char* character, const char* part);

    int deaths(const char* name) const;
    int lowHealth(const char* name) const;
    // The badges shown, "1" or "0" each: BodyKill0, BodyKill1, HeadKill0, HeadKill1.
    static std::string badges();
    // Damage numbers on screen now.
    static int numbersShown();

    // The scaler's tier of levels 1 to 5, changed in memory.
    static void setTier(float healthMultiplier, float bossHealthMultiplier);
    // Switches the character off and on again: it is scaled afresh from its designer health.
    static void reactivate(const char* name);

private:
    std::map<std::string, int> deaths_, lowHealth_;
};

}  // namespace mission_test
