// A scene holding only the app services, for the services' own runs and tests; in a window, a
// ground under the sky behind the services' own screens.
#include "content/scenes/greybox.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"

ENGINE_SCENE(ServicesTest, Fixture, "only the app services (ads, analytics, remote values)") {
    engine::create("AppServices");
    greybox::prop("Ground", "Box", {0, -0.5f, 10}, {40, 1, 40}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    greybox::viewCamera({0, 2, -6}, {0, 0.5f, 6});
}
