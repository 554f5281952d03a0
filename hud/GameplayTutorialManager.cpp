/*
 * Turns kills and finished waves into one-button lessons. A trigger goes through a Try method,
 * which checks that the button can be seen, and on to StartTutorial, which sets up the screen and
 * slows the game clock. MarkUsed leads back out: it stores the button's key and, if a lesson
 * shows, CompleteTutorial undoes the screen changes and restores normal speed. Both halves share
 * isTutorialActive, which blocks a second lesson and stops the kill count while it is set.
 */
#include "hud/GameplayTutorialManager.h"

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"

ENGINE_METHODS(GameplayTutorialManager, OnEnemyKilled, OnWaveCompleted)
ENGINE_FIELDS(GameplayTutorialManager, darkOverlay, overlayCanvasGroup, handPointer, instructionText,
              grenadeButtonVisuals, grenadeButton, gunnerStreakButton, launcherStreakButton, killCount,
              isTutorialActive, highlightCanvas, highlightRaycaster, currentHighlightedObj)

namespace {
constexpr const char* grenadeKey = "Tutorial_Grenade_Used";
constexpr const char* gunnerKey = "Tutorial_GunnerStreak_Used";
constexpr const char* launcherKey = "Tutorial_Launcher_Used";

constexpr const char* grenadeMessage = "Tap to throw a Grenade to damage enemies in a wide radius!";
constexpr const char* gunnerMessage = "Tap to Equip the Minigun to suppress enemies when outnumbered!";
constexpr const char* launcherMessage = "Tap to use the Launcher to deal massive damage to Bosses.";

// Totals on one running count, not gaps between lessons: with nothing stored, the minigun lesson
// comes three counted kills after the grenade one.
constexpr int grenadeKills = 2;
constexpr int gunnerKills = 5;
constexpr int launcherKills = 9;

// One real second moves the game clock by 0.05 s, so a 0.3 s fade on that clock would take 6 real
// seconds. The overlay tweens are unscaled for this reason.
constexpr float lessonTimeScale = 0.05f;
constexpr float overlayOpacity = 0.8f;
constexpr float overlayFadeSeconds = 0.3f;
constexpr int highlightSortingOrder = 130;
constexpr float handOffsetX = -50.0f;
constexpr float handOffsetY = 50.0f;

// A key that was never stored reads as 0, so a new player counts as not having used the button.
bool isUsed(const char* key) { return engine::Prefs::getInt(key, 0) != 0; }

void storeUsed(const std::string& key) {
    engine::Prefs::setInt(key, 1);
    // Saving here also writes out other changes still pending in Prefs.
    engine::Prefs::save();
}

engine::Vector3 worldPositionOf(engine::SceneObject& o) {
    // The layout is applied first so that the position read below is the laid-out one; objects
    // without a UiRect use their transform as it is.
    if (engine::UiRect* rect = o.find<engine::UiRect>()) rect->apply();
    return o.transform().position();
}
}  // namespace

// ------------------------------------------------------------------------------------ kills

void GameplayTutorialManager::OnEnemyKilled() {
    if (isTutorialActive) return;
    ++killCount;
    engine::logInfo("GameplayTutorialManager Enemies kiled==" + std::to_string(killCount));
    // The test is for equality, so a lesson refused at its kill is not tried again by later kills:
    // with the visuals hidden at kill 2, kill 3 only counts.
    if (killCount == grenadeKills && !isUsed(grenadeKey)) {
        engine::logInfo("GameplayTutorialManager gernaded Tutorial Started");
        TryGrenadeTutorial();
        return;
    }
    if (killCount == gunnerKills && !isUsed(gunnerKey)) {
        engine::logInfo("GameplayTutorialManager GunnerStreak Tutorial Started");
        TryStreakTutorial(gunnerStreakButton, gunnerMessage, "GameplayTutorialManager Gunner Tutorial Started");
        return;
    }
    if (killCount == launcherKills && !isUsed(launcherKey)) {
        engine::logInfo("GameplayTutorialManager Launcher Tutorial Started");
        TryStreakTutorial(launcherStreakButton, launcherMessage, "GameplayTutorialManager Rocket Tutorial Started");
    }
}

// Looks at no kill count, so a minigun lesson refused at the fifth kill gets another chance at a
// later wave end.
void GameplayTutorialManager::OnWaveCompleted() {
    if (isTutorialActive || isUsed(gunnerKey)) return;
    TryStreakTutorial(gunnerStreakButton, gunnerMessage, "GameplayTutorialManager Gunner Tutorial Started");
}

void GameplayTutorialManager::TryGrenadeTutorial() {
    engine::SceneObject* visuals = grenadeButtonVisuals.get();
    if (!visuals) {
        engine::logInfo("GameplayTutorialManager grenadeButtonVisuals Null");
        return;
    }
    // Also true when the visuals are on but one of their parents is switched off.
    const bool hidden = !visuals->activeInHierarchy();
    if (hidden) engine::logInfo("GameplayTutorialManager grenadeButtonVisuals not active");
    if (isTutorialActive) engine::logInfo("GameplayTutorialManager Tutoril active");
    if (hidden || isTutorialActive) return;
    // Comes after the checks, so a refused lesson leaves this button as it was.
    if (grenadeButton) grenadeButton->setActive(true);
    StartTutorial(*visuals, grenadeMessage, true);
    engine::logInfo("GameplayTutorialManager Grenade Tutorial Started");
}

// A missing or hidden button, or a lesson already showing, ends the attempt here without a log
// line; startedLine is written only once the lesson is up.
void GameplayTutorialManager::TryStreakTutorial(const engine::Ref<engine::SceneObject>& button,
                                                const char* message, const char* startedLine) {
    engine::SceneObject* target = button.get();
    if (!target || !target->activeInHierarchy() || isTutorialActive) return;
    StartTutorial(*target, message, false);
    engine::logInfo(startedLine);
}

// ------------------------------------------------------------------------------------ lessons

void GameplayTutorialManager::StartTutorial(engine::SceneObject& target, const char* message, bool grenadeLesson) {
    isTutorialActive = true;
    ShowOverlay();
    // The order matters: each HighlightButton call overwrites the stored highlight, so the target
    // must come last to be the one ClearHighlight undoes.
    if (grenadeLesson && grenadeButton) HighlightButton(*grenadeButton);
    HighlightButton(target);
    // PlaceHand uses handPointer without checking it, so its call has to stay inside this test.
    if (engine::UiRect* hand = handPointer.get()) {
        hand->object().setActive(true);
        PlaceHand(target);
    }
    if (engine::Text* text = instructionText.get()) {
        text->object().setActive(true);
        text->text = message;
    }
    // Only the game clock slows; the physics step keeps its length.
    engine::setTimeScale(lessonTimeScale);
}

// Works without a live manager, since the key is stored before Instance is asked. The key is not
// compared with the lesson on screen: the grenade key ends a minigun lesson too, but the minigun
// key stays unset and that lesson can come again.
void GameplayTutorialManager::MarkUsed(const std::string& tutorialKey) {
    if (tutorialKey.empty()) return;
    storeUsed(tutorialKey);
    if (GameplayTutorialManager* manager = Instance.get(); manager && manager->isTutorialActive)
        manager->CompleteTutorial(tutorialKey);
}

void GameplayTutorialManager::CompleteTutorial(const std::string& key) {
    storeUsed(key);
    if (!isTutorialActive) return;
    ClearHighlight();
    handTween.kill();
    if (handPointer) handPointer->object().setActive(false);
    HideOverlay();
    if (engine::Text* text = instructionText.get()) {
        text->object().setActive(false);
        text->text.clear();
    }
    isTutorialActive = false;
    // The scale is set to 1 outright; the value from before the lesson is not kept.
    engine::setTimeScale(1.0f);
    // Runs after streak lessons as well, so grenadeButton is off whichever lesson ended.
    if (grenadeButton) grenadeButton->setActive(false);
}

void GameplayTutorialManager::onDestroy() {
    if (!isTutorialActive) return;
    isTutorialActive = false;
    engine::setTimeScale(1.0f);
}

// ------------------------------------------------------------------------------------ overlay

void GameplayTutorialManager::ShowOverlay() {
    if (darkOverlay) darkOverlay->setActive(true);
    if (engine::UiGroup* group = overlayCanvasGroup.get()) {
        // A hide still fading from the last lesson must not switch this one's layer off.
        overlayFade.kill();
        // Starts from clear even if the stopped fade had left the group partly dark.
        group->setAlpha(0.0f);
        overlayFade = engine::fade(*group, overlayOpacity, overlayFadeSeconds).setUnscaled();
    }
}

void GameplayTutorialManager::HideOverlay() {
    if (darkOverlay) darkOverlay->setActive(false);
    if (engine::UiGroup* group = overlayCanvasGroup.get()) {
        overlayFade.kill();
        // The callback holds its own reference to the overlay instead of the manager, and tests it
        // before use because the fade ends later.
        engine::Ref<engine::SceneObject> overlay = darkOverlay;
        overlayFade = engine::fade(*group, 0.0f, overlayFadeSeconds).setUnscaled().onComplete([overlay] {
            if (overlay) overlay->setActive(false);
        });
    }
}

// ------------------------------------------------------------------------------------ highlight

void GameplayTutorialManager::HighlightButton(engine::SceneObject& button) {
    currentHighlightedObj = engine::Ref<engine::SceneObject>(&button);
    // A canvas or receiver already on the button is reused; only a missing one is added.
    engine::Canvas* canvas = button.find<engine::Canvas>();
    if (!canvas) canvas = &button.add<engine::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = highlightSortingOrder;
    highlightCanvas = engine::Ref<engine::Canvas>(canvas);
    engine::PointerReceiver* receiver = button.find<engine::PointerReceiver>();
    if (!receiver) receiver = &button.add<engine::PointerReceiver>();
    highlightRaycaster = engine::Ref<engine::PointerReceiver>(receiver);
}

// Destroys the recorded canvas and receiver even if the button had them before the lesson.
void GameplayTutorialManager::ClearHighlight() {
    if (!currentHighlightedObj) {
        engine::logInfo("High Lighted Object is Null");
        return;
    }
    if (engine::Canvas* canvas = highlightCanvas.get()) {
        canvas->overrideSorting = false;
        canvas->sortingOrder = 0;
    }
    if (highlightRaycaster) engine::destroy(*highlightRaycaster);
    if (highlightCanvas) engine::destroy(*highlightCanvas);
    highlightRaycaster = nullptr;
    highlightCanvas = nullptr;
    currentHighlightedObj = nullptr;
}

// Puts the hand up and to the left of the target: a target at (200, 100) gives (150, 150), with z
// 0.
void GameplayTutorialManager::PlaceHand(engine::SceneObject& target) {
    engine::Vector3 wanted = worldPositionOf(target);
    wanted.x += handOffsetX;
    wanted.y += handOffsetY;
    wanted.z = 0.0f;
    // The hand is a UI rect: it keeps the point through later layout passes by moving its anchored
    // position by what the layout would otherwise put back.
    engine::Transform& t = handPointer->transform();
    t.setPosition(wanted);
    const engine::Vector3 local = t.localPosition();
    handPointer->apply();
    const engine::Vector3 laidOut = t.localPosition();
    // If the wanted local x is 30 and the layout gives 10, pos.x grows by 20, so the next apply
    // lands on 30.
    handPointer->pos.x += local.x - laidOut.x;
    handPointer->pos.y += local.y - laidOut.y;
    handPointer->apply();
    // Keeps the laid-out x and y but restores the z that belongs to world z 0.
    t.setLocalPosition({t.localPosition().x, t.localPosition().y, local.z});
}
