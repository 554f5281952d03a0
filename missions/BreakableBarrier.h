#pragma once
// A piece of destructible cover that the cover enemies' fire wears down. A hit shows the strength
// left as a percentage label that stays a moment and fades, flashes the pieces' emission, and at
// three bands of strength releases the destruction groups of that band: their physics pieces fall
// off one per frame, pushed apart.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class BoxCollider;
class Material;
class MeshRenderer;
class RigidBody;
class Text;
class TweenComponent;
class UiGroup;
}  // namespace engine

enum class DestructableLevel { L1 = 0, L2 = 1, L3 = 2 };

// One destruction group: the bodies a band releases, and how hard they are pushed.
struct DestructableLevels {
    DestructableLevel DLvl = DestructableLevel::L1;
    std::vector<engine::Ref<engine::RigidBody>> RigidBodies;
    float DestForce = 0.0f;
    bool IsAlreadyDestructed = false;
};

class BreakableBarrier : public engine::Behaviour {
    ENGINE_COMPONENT(BreakableBarrier, engine::Behaviour)

public:
    // A hit: ignored once the strength is 2 or less, else the strength drops by `damage`, kept
    // within 0 and the strength it started with; the label shows the rest.
    void TakeDamage(float damage);
    // Starts the destruction groups of the band the strength is now in.
    void GiveDamageToBarrier();
    // The pieces stop touching the barrier's own collider and the player.
    void SetUpIgonoreCollisionDependencies();

    std::vector<engine::Ref<engine::MeshRenderer>> MeshRendererComponents;  // the pieces
    engine::Ref<engine::Text> DamageTxtComponent;
    engine::Ref<engine::UiGroup> RootAlphaComponent;
    engine::Ref<engine::Transform> DamageBgComponent;  // turned to the camera
    float HealthValue = 200.0f;  // current strength
    std::vector<DestructableLevels> DestructableLevelParts;
    float _maxHealth = 200.0f;  // `HealthValue` at start
    std::vector<std::shared_ptr<engine::Material>> _barrierMaterials;  // the pieces' own instances
    float _emissionIntensity = 0.0f;
    float TargetEmissionIntensity = 2.0f;
    float _emissionSpeed = 5.0f;
    float DamageBarShowTime = 0.5f;
    float _currentStayTime = 0.0f;
    engine::Ref<engine::SceneObject> _lookTarget;
    engine::Ref<engine::TweenComponent> _txtAnimationComponent;
    engine::Ref<engine::BoxCollider> rootCollider;

    static constexpr float pieceBlastRadius = 10.0f;

protected:
    void onStart() override;
    void onFrame() override;

private:
    engine::Routine Destruct(DestructableLevel level);
    static const char* LevelName(DestructableLevel level);
};
