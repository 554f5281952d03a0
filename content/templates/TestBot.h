#pragma once
// The bot models' looks, shared by the "TestBot" template and the models that stand for bots
// elsewhere (the result scenes' podium avatars): three complete rigs, a trooper (capsule body),
// a heavy (cylinder) and a scout (box), each with two cloths, the first with a choice of two
// heads (a cap or a helmet). A look recorded on a bot indexes the same rigs, cloths and heads.
namespace engine {
class SceneObject;
}
class AllSelectableRigsNPC;

namespace bot_looks {
// The rigs under `root` (authored off) and the look randomiser over them on `root`.
AllSelectableRigsNPC& buildRigs(engine::SceneObject& root);
}  // namespace bot_looks
