#pragma once
// A whole fight on the navigation test level, shared by the skirmish benchmarks and the test that
// its steady frames allocate nothing: capsule characters (kinematic bodies) walk by their agents
// and each casts three rays every frame (sight to the player, aim ahead, ground below), a few of
// them re-path every frame, one of those towards a goal out of reach, and projectiles fly as
// moving colliders.
namespace engine::test {

struct SkirmishOptions {
    int characters = 40;
    int projectiles = 10;
    int repathsPerFrame = 4;  // the last of each frame's heads for the island, out of reach
};

// Asks for the fight's scene (loaded at the end of the next frame, as any scene load).
void loadSkirmish(const SkirmishOptions& options);
// Rays the characters cast so far, and how many of them hit something.
long skirmishRays();
long skirmishRayHits();

}  // namespace engine::test
