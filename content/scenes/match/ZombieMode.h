#pragma once
// The zombie survival's mode scene.
namespace zombie_content {
// Builds "ZombieMode": the wave director, the zombies' identifier pool, the director's HUD.
void buildZombieMode();
}  // namespace zombie_content
