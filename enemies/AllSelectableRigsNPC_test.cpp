/*
 * Builds small bots, switches them on in a test world, and checks that the shown rig, its
 * material, its head, the glow on the renderers and the recorded dictionary agree. The tests share
 * one path: makeBot returns an inactive bot, the test changes what its case needs, then activating
 * the root and running one frame lets the randomiser and the shown rig's selection do their work.
 * Changes have to come before that activation, because the choices are made at start. Materials
 * are found by name and shared by the rigs, so a tint is looked for in a renderer's property block
 * and not in the material.
 */
#include "enemies/AllSelectableRigsNPC.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "enemies/RigsSelectionController.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/testing/world.h"

namespace {

using engine::Color;
using engine::Ref;
using engine::SceneObject;
using Config = std::map<std::string, int>;

// Equals the default NPCFersenelColor of the randomiser, so a bot whose colour is left alone must
// show it.
const Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
// Differs from every glow a test uses, so a tint written into a shared material by mistake would
// be noticed.
const Color kSharedGlow{0.0f, 0.0f, 0.0f, 1.0f};

// A bot of `rigCount` rigs under its root, authored off: each rig has a skinned body "Body" worn
// by both variants (variant 0 in "LookCloth0" with the heads "Head 0" and "Head 1", variant 1 in
// "LookCloth1" with none). `between` puts that many plain objects between the root and the rigs.
struct Bot {
    Ref<SceneObject> root;
    Ref<AllSelectableRigsNPC> looks;
    // Same order as AllRigs, so the recorded "MainRig" number indexes this list directly.
    std::vector<Ref<SceneObject>> rigs;

    // Looks through the direct children of the rig only. A missing name fails the test but returns
    // the rig itself, so the caller still holds a valid reference and the remaining checks can
    // run.
    SceneObject& part(int rig, const char* name) const {
        SceneObject* rigObject = rigs[static_cast<size_t>(rig)].get();
        for (size_t i = 0; i < rigObject->transform().childCount(); ++i)
            if (rigObject->transform().child(i).object().name() == name) return rigObject->transform().child(i).object();
        ADD_FAILURE() << "no " << name;
        return *rigObject;
    }
    // Dereferences the lookup without a check, so the rig must still be alive and its "Body" must
    // have a skinned renderer.
    engine::SkinnedMeshRenderer& body(int rig) const { return *part(rig, "Body").find<engine::SkinnedMeshRenderer>(); }
};

// Creates a material at the first request and hands out the same one afterwards. The black glow is
// set at creation only, so a later call does not hide a change made to the shared material in
// between.
std::shared_ptr<engine::Material> cloth(const char* name) {
    if (auto existing = engine::Material::find(name)) return existing;
    auto m = engine::Material::create(name);
    m->setColor("_GlowColor", kSharedGlow);
    return m;
}

// Returns the bot switched off, with both the root and its rigs inactive, so a test can still
// change lists, colours and parts before anything starts.
Bot makeBot(int rigCount, int between = 0) {
    Bot bot;
    bot.root = SceneObject::create("Bot");
    // Has to come before the components are added: on an active object they could start before
    // their lists are filled.
    bot.root->setActive(false);
    SceneObject* holder = bot.root.get();
    // Each holder becomes the parent of the next, so 2 gives Bot, Holder, Holder, Rig. With 0 the
    // rigs hang directly under the root.
    for (int i = 0; i < between; ++i) holder = SceneObject::create("Holder", *holder).get();
    auto& looks = bot.root->add<AllSelectableRigsNPC>();
    bot.looks = looks;
    for (int r = 0; r < rigCount; ++r) {
        Ref<SceneObject> rig = SceneObject::create("Rig " + std::to_string(r), *holder);
        rig->setActive(false);
        auto& selection = rig->add<RigsSelectionController>();
        Ref<SceneObject> body = SceneObject::create("Body", *rig);
        body->add<engine::SkinnedMeshRenderer>().setMaterial(cloth("LookBase"));
        // Both variants wear the same body object and differ in material name and heads, so the
        // material on the body tells which variant was chosen.
        Rigs withHeads{body, "LookCloth0", {}};
        for (int h = 0; h < 2; ++h) {
            Ref<SceneObject> head = SceneObject::create("Head " + std::to_string(h), *rig);
            head->add<engine::SkinnedMeshRenderer>().setMaterial(cloth("LookBase"));
            // Heads begin hidden, so a head found active later was shown by the selection.
            head->setActive(false);
            withHeads.HeadGroups.push_back(head);
        }
        selection.TotalRigs = {withHeads, Rigs{body, "LookCloth1", {}}};
        looks.AllRigs.push_back(rig);
        bot.rigs.push_back(rig);
    }
    // The variants hold these materials by name only, so they are created here, before a rig can
    // start and need them.
    cloth("LookCloth0");
    cloth("LookCloth1");
    return bot;
}

int activeRigs(const Bot& bot) {
    int n = 0;
    for (const auto& rig : bot.rigs) n += rig->activeSelf() ? 1 : 0;
    return n;
}

TEST(NpcLooks, OneRigOneVariantAndOneHeadAreShownTintedAndRecorded) {
    std::set<int> rigsSeen, variantsSeen;
    // One seed could pass by luck. Each seed gets a fresh world and bot, and seeding before the
    // bot starts makes its draws repeatable.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::test::World world;
        engine::Random::seed(seed);
        Bot bot = makeBot(3);
        bot.root->setActive(true);
        world.frame();

        const Config& look = bot.looks->RigConfigSettings;
        // Stops here if an entry is missing, since at() below throws on an absent key.
        ASSERT_EQ(look.size(), 3u);
        const int a = look.at("MainRig"), v = look.at("RigMaterial"), h = look.at("HeadMesh");
        rigsSeen.insert(a);
        variantsSeen.insert(v);
        // Guards the indexing of the rigs below, which does no range check of its own.
        ASSERT_TRUE(a >= 0 && a < 3);
        EXPECT_EQ(activeRigs(bot), 1);
        EXPECT_TRUE(bot.rigs[static_cast<size_t>(a)]->activeSelf());

        engine::SkinnedMeshRenderer& body = bot.body(a);
        EXPECT_EQ(body.material()->name(), v == 0 ? "LookCloth0" : "LookCloth1");
        EXPECT_EQ(body.propertyBlock().findColor("_GlowColor"), kRed);
        SceneObject& head0 = bot.part(a, "Head 0");
        SceneObject& head1 = bot.part(a, "Head 1");
        if (v == 1) {
            EXPECT_EQ(h, 0) << "a variant without heads records head 0";
            EXPECT_FALSE(head0.activeSelf());
            EXPECT_FALSE(head1.activeSelf());
        } else {
            // With variant 0 exactly one of the two heads may be on: h = 0 expects "Head 0" shown
            // and "Head 1" hidden, and the reverse otherwise.
            SceneObject& shown = h == 0 ? head0 : head1;
            EXPECT_TRUE(shown.activeSelf());
            EXPECT_FALSE((h == 0 ? head1 : head0).activeSelf());
            EXPECT_EQ(shown.find<engine::SkinnedMeshRenderer>()->propertyBlock().findColor("_GlowColor"), kRed);
        }
        // The tint goes through the renderers' blocks: the shared materials keep theirs.
        for (const char* name : {"LookBase", "LookCloth0", "LookCloth1"})
            EXPECT_EQ(engine::Material::find(name)->getColor("_GlowColor"), kSharedGlow) << name;
    }
    // The checks for a single seed would also pass if the draw gave 0 each time. These two demand
    // that twelve seeds together reach all three rigs and both variants.
    EXPECT_EQ(rigsSeen.size(), 3u);
    EXPECT_EQ(variantsSeen.size(), 2u);
}

// Two components have a colour of the same name: the randomiser's tints the body, the rig
// selection's tints the head. Giving them different values shows that neither overwrites the
// other.
TEST(NpcLooks, TheGlowColoursAreTheComponentsOwn) {
    engine::test::World world;
    Bot bot = makeBot(1);
    const Color green{0.0f, 1.0f, 0.0f, 1.0f}, blue{0.0f, 0.0f, 1.0f, 1.0f};
    bot.looks->NPCFersenelColor = green;
    auto* selection = bot.rigs[0]->find<RigsSelectionController>();
    selection->NPCFersenelColor = blue;
    selection->TotalRigs.pop_back();   // always the variant with heads
    bot.root->setActive(true);
    world.frame();
    EXPECT_EQ(bot.body(0).propertyBlock().findColor("_GlowColor"), green);
    const int h = bot.looks->RigConfigSettings.at("HeadMesh");
    SceneObject& head = bot.part(0, h == 0 ? "Head 0" : "Head 1");
    EXPECT_EQ(head.find<engine::SkinnedMeshRenderer>()->propertyBlock().findColor("_GlowColor"), blue);
}

// A rig that is shown before its randomiser starts records first, and its entries go when the
// randomiser makes its new dictionary; rigs it shows itself record into that one.
TEST(NpcLooks, AnAlreadyShownRigLosesItsEntriesToTheNewDictionary) {
    struct Case {
        const char* name;
        bool rigAuthoredOn;
        // Number of entries expected in the final dictionary.
        std::size_t keys;
    };
    for (const Case& c : {Case{"rigs authored off record all three keys", false, 3},
                          Case{"a rig authored on starts first and keeps only MainRig", true, 1}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        Bot bot = makeBot(1);
        // The root is still off here, so the rig does not start yet. This only decides whether it
        // is already on when the root is activated.
        bot.rigs[0]->setActive(c.rigAuthoredOn);
        bot.root->setActive(true);
        world.frame();
        const Config& look = bot.looks->RigConfigSettings;
        EXPECT_EQ(look.size(), c.keys);
        EXPECT_EQ(look.count("MainRig"), 1u);
        // The look itself is worn either way.
        EXPECT_TRUE(bot.rigs[0]->activeSelf());
        EXPECT_EQ(bot.body(0).propertyBlock().findColor("_GlowColor"), kRed);
    }
}

TEST(NpcLooks, RigMessagesReachTheRandomiserAboveAndReplaceItsEntries) {
    engine::test::World world;
    Bot bot = makeBot(2, 2);   // the rigs two levels below the root
    bot.root->setActive(true);
    world.frame();
    const Config& look = bot.looks->RigConfigSettings;
    ASSERT_EQ(look.size(), 3u);
    SceneObject& shown = *bot.rigs[static_cast<size_t>(look.at("MainRig"))];
    // The bot has two variants and two heads, so 7 and 5 cannot be numbers it drew itself. They
    // also show that a message stores its index as given, without checking it against the lists.
    engine::messageUp(shown, "SelectedMaterial", 7);
    engine::messageUp(shown, "AddHeadIndex", 5);
    EXPECT_EQ(look.at("RigMaterial"), 7);
    EXPECT_EQ(look.at("HeadMesh"), 5);
    // Still three entries: the messages replace existing keys and add none.
    EXPECT_EQ(look.size(), 3u);
}

TEST(NpcLooks, EmptyListsAndMissingPartsShowAndRecordNothing) {
    struct Case {
        const char* name;
        // Runs after the bot is built and before it is activated, so the bot meets the damage at
        // its first start.
        void (*spoil)(Bot&);
        // Compared only when bodyWorn is false; the row with destroyed heads leaves it empty for
        // that reason.
        Config expected;
        bool bodyWorn;   // the rig's body got a variant's material
    };
    const Case cases[] = {
        {"no rigs", [](Bot& b) { b.looks->AllRigs.clear(); }, {}, false},
        {"the only rig destroyed", [](Bot& b) { engine::destroyNow(*b.rigs[0]); }, {}, false},
        {"a rig without variants", [](Bot& b) { b.rigs[0]->find<RigsSelectionController>()->TotalRigs.clear(); },
         {{"MainRig", 0}}, false},
        {"variants without their mesh",
         [](Bot& b) {
             for (Rigs& r : b.rigs[0]->find<RigsSelectionController>()->TotalRigs) r.Mesh = {};
         },
         {{"MainRig", 0}}, false},
        {"a mesh object without a renderer",
         [](Bot& b) {
             // A live object without a renderer. Unlike the empty reference in the row before, it
             // passes a null check and fails only when its renderer is looked up.
             Ref<SceneObject> bare = SceneObject::create("Bare", *b.rigs[0]);
             for (Rigs& r : b.rigs[0]->find<RigsSelectionController>()->TotalRigs) r.Mesh = bare;
         },
         {{"MainRig", 0}}, false},
        {"destroyed heads", [](Bot& b) { engine::destroyNow(b.part(0, "Head 0")); engine::destroyNow(b.part(0, "Head 1")); },
         {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        engine::LogCapture log;
        Bot bot = makeBot(1);
        c.spoil(bot);
        bot.root->setActive(true);
        world.frame();
        const Config& look = bot.looks->RigConfigSettings;
        if (c.bodyWorn) {
            // The worn variant is recorded; a missing head is only not shown.
            EXPECT_EQ(look.size(), 3u);
            EXPECT_NE(bot.body(0).material()->name(), "LookBase");
        } else {
            EXPECT_EQ(look, c.expected);
            // In the row that destroys the rig this reference is empty, and there is no body left
            // to read.
            if (bot.rigs[0]) {
                EXPECT_EQ(bot.body(0).material()->name(), "LookBase");
            }
        }
        // Such gaps in the authored data are accepted silently, without even a warning.
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
        EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
    }
}

}  // namespace
