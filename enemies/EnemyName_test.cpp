/*
 * Switches a label object on and off and checks that each enable draws a name and writes it to the
 * text. The label is built inactive, so a test can alter its list or text reference before the
 * first draw. Empty lists and missing labels must pass without a log message.
 */
#include "enemies/EnemyName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"

namespace {

using engine::Ref;
using engine::SceneObject;

struct Label {
    Ref<SceneObject> object;
    Ref<EnemyName> name;
    Ref<engine::Text3D> text;
};

Label makeLabel(std::vector<std::string> names) {
    Label l;
    l.object = SceneObject::create("Label");
    // Switched off before the component is added, so the first draw waits until the list and the
    // label are set.
    l.object->setActive(false);
    auto& text = l.object->add<engine::Text3D>();
    text.text = "Authored";
    auto& name = l.object->add<EnemyName>();
    name.Nametxt = text;
    name.RandonName = std::move(names);
    l.name = name;
    l.text = text;
    return l;
}

TEST(EnemyName, EveryEnableShowsAnotherDrawOfTheList) {
    engine::test::World world;
    const std::vector<std::string> names{"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
    Label l = makeLabel(names);
    std::set<std::string> shown;
    // One first activation and ten more; the index must match the text after each.
    for (int i = 0; i < 11; ++i) {
        l.object->setActive(true);
        const int index = l.name->currentname;
        ASSERT_TRUE(index >= 0 && index < 5);
        EXPECT_EQ(l.text->text, names[static_cast<size_t>(index)]);
        shown.insert(l.text->text);
        world.frame();
        l.object->setActive(false);
    }
    // Ten reactivations draw again: more than one name comes up.
    EXPECT_GT(shown.size(), 1u);
}

TEST(EnemyName, AnEmptyListOrNoLabelChangesNothing) {
    engine::test::World world;
    engine::LogCapture log;
    Label empty = makeLabel({});
    empty.object->setActive(true);
    EXPECT_EQ(empty.text->text, "Authored");
    EXPECT_EQ(empty.name->currentname, 0);

    Label unlabelled = makeLabel({"Alpha", "Bravo"});
    // Clears only the component's reference; the test's own still reaches the text to show it was
    // not written.
    unlabelled.name->Nametxt = {};
    unlabelled.object->setActive(true);
    EXPECT_EQ(unlabelled.text->text, "Authored");
    world.frame();
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
}

}  // namespace
