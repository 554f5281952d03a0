// Every template and scene authors its mission characters with a health and a maximum of 0 or
// more: builders are plain code, so nothing else keeps them from going negative. A planted
// template and scene show that such a value is found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "missions/CharacterHealth.h"

ENGINE_TEMPLATE(NegativeHealthTestTemplate) { engine::SceneObject::create("Hurt", root)->add<CharacterHealth>().Health = -5; }

ENGINE_SCENE(NegativeHealthTestScene) { engine::SceneObject::create("Hurt")->add<CharacterHealth>().MaxHealth = -1.0f; }

namespace {

bool negative(const CharacterHealth& c) { return c.Health < 0 || c.MaxHealth < 0.0f; }

TEST(ShippedCharacters, NoTemplateAuthorsANegativeHealth) {
    engine::test::World world;
    std::vector<std::string> offenders;
    for (const std::string& name : engine::Templates::registeredNames()) {
        const engine::SceneObject* prototype = engine::Templates::get(name);
        if (!prototype) continue;
        std::vector<CharacterHealth*> characters;
        prototype->findAllInChildren(characters, true);
        for (const CharacterHealth* c : characters)
            if (negative(*c)) offenders.push_back(name + ": " + c->object().path());
    }
    EXPECT_EQ(offenders, std::vector<std::string>{"NegativeHealthTestTemplate: NegativeHealthTestTemplate/Hurt"});
}

TEST(ShippedCharacters, NoSceneAuthorsANegativeHealth) {
    std::vector<std::string> offenders;
    for (const std::string& name : engine::Scenes::registeredNames()) {
        engine::test::World world;
        engine::LogCapture log;
        engine::Scenes::load(name);
        world.frame();  // the load applies at the end of this frame: its characters wake
        if (engine::test::linesWith(log, engine::LogLevel::Error, "CharacterHealth has a negative") > 0)
            offenders.push_back(name);
    }
    EXPECT_EQ(offenders, std::vector<std::string>{"NegativeHealthTestScene"});
}

TEST(ShippedCharacters, ANegativeHealthIsNamedAndReadsZeroOnceAwake) {
    engine::test::World world;
    engine::LogCapture log;
    engine::Ref<engine::SceneObject> copy = engine::create("NegativeHealthTestTemplate");
    ASSERT_TRUE(copy);
    const CharacterHealth& c = *copy->findInChildren<CharacterHealth>();
    EXPECT_EQ(c.Health, 0);
    EXPECT_EQ(c.tempMaxHp, 0);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "NegativeHealthTestTemplate (Clone)/Hurt"), 1);
}

}  // namespace
