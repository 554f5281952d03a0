// Every test binary fails when two scenes or two templates it links share a name: a stand-in
// must say so with ENGINE_SCENE_OVERRIDE or ENGINE_TEMPLATE_OVERRIDE.
#include <gtest/gtest.h>

#include "engine/core/builder_registry.h"

namespace engine::test {
namespace {

class RegistrationCheck : public ::testing::Environment {
public:
    void SetUp() override {
        for (const std::string& conflict : detail::registrationConflicts()) ADD_FAILURE() << conflict;
    }
};

[[maybe_unused]] ::testing::Environment* const kRegistrationCheck =
    ::testing::AddGlobalTestEnvironment(new RegistrationCheck);

}  // namespace
}  // namespace engine::test
