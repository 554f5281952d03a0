#pragma once
// Teaches three HUD buttons during the first-person matches: the grenade, the minigun streak and
// the launcher streak. After a set number of kills it darkens the screen, lifts the button above
// the dark layer, points a hand at it, shows an instruction and slows time to 0.05 until the
// player uses the button. A stored key per button remembers for good that it was used.
#include <string>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/tween/tween.h"

namespace engine {
class Canvas;
class PointerReceiver;
class Text;
class UiGroup;
class UiRect;
}  // namespace engine

class GameplayTutorialManager : public engine::Behaviour {
    ENGINE_COMPONENT(GameplayTutorialManager, engine::Behaviour)

public:
    // The manager of the running scene (the first one woken while none lives).
    static inline engine::Instance<GameplayTutorialManager, engine::At::Wake, engine::Keep::First> Instance{"Instance"};

    // A kill by the player; kills made while a lesson shows are not counted.
    void OnEnemyKilled();
    // Starts the minigun lesson unless a lesson shows or that button was used already.
    void OnWaveCompleted();
    // The player used a taught button: remembers it (saved at once) and ends the lesson on screen.
    static void MarkUsed(const std::string& tutorialKey);

    // Scene data
    engine::Ref<engine::SceneObject> darkOverlay;
    engine::Ref<engine::UiGroup> overlayCanvasGroup;  // optional
    engine::Ref<engine::UiRect> handPointer;          // optional
    engine::Ref<engine::Text> instructionText;        // optional
    engine::Ref<engine::SceneObject> grenadeButtonVisuals;
    engine::Ref<engine::SceneObject> grenadeButton;   // shown only during the grenade lesson
    engine::Ref<engine::SceneObject> gunnerStreakButton, launcherStreakButton;

    // State
    int killCount = 0;
    bool isTutorialActive = false;
    engine::Ref<engine::Canvas> highlightCanvas;
    engine::Ref<engine::PointerReceiver> highlightRaycaster;
    engine::Ref<engine::SceneObject> currentHighlightedObj;
    engine::Tween handTween;  // a running hand animation, stopped when a lesson ends

protected:
    // A manager that goes (its scene unloads) while a lesson shows gives the game its normal speed
    // back: nothing else would end the lesson's slow motion.
    void onDestroy() override;

private:
    void TryGrenadeTutorial();
    void TryStreakTutorial(const engine::Ref<engine::SceneObject>& button, const char* message,
                           const char* startedLine);
    void StartTutorial(engine::SceneObject& target, const char* message, bool grenadeLesson);
    void CompleteTutorial(const std::string& key);
    void ShowOverlay();
    void HideOverlay();
    void HighlightButton(engine::SceneObject& button);
    void ClearHighlight();
    void PlaceHand(engine::SceneObject& target);

    engine::Tween overlayFade;
};
