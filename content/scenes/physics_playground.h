#pragma once
// PhysicsPlayground: the physics test bed scene (see the .cpp). Its log lines, kept for tests.
#include <string>
#include <vector>

namespace playground {
const std::vector<std::string>& transcript();
}
