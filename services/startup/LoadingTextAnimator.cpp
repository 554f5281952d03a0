/*
 * Animates a caption on up to two text components with a looping tween sequence. onWake looks up
 * the texts that were not assigned, onEnable builds the captions and the sequence, and the
 * sequence's callbacks write through SetText. Kill runs before each rebuild and on disable and
 * destroy, so at most one sequence is held.
 */
#include "services/startup/LoadingTextAnimator.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"

ENGINE_FIELDS(LoadingTextAnimator, uiText, tmpText, baseMessage, dotInterval, fadeDots, cyclePause, startDelay)

void LoadingTextAnimator::onWake() {
    if (!uiText) uiText = find<engine::Text>();
    if (!tmpText) tmpText = find<engine::Text3D>();
}

// Texts are assigned from the captions built at enable, so a pass allocates nothing once the
// texts hold the longest caption.
void LoadingTextAnimator::SetText(const std::string& text) {
    if (engine::Text* plain = uiText.get()) plain->text = text;
    if (engine::Text3D* rich = tmpText.get()) rich->text = text;
}

// The message and the timings are read here, so a change made while enabled shows after the next
// enable.
void LoadingTextAnimator::onEnable() {
    Kill();
    for (int dots = 0; dots < 4; ++dots) captions[dots] = baseMessage + std::string(static_cast<size_t>(dots), '.');
    // The callbacks capture this, so each is passed with a check that the component still exists.
    const auto alive = [me = self()] { return bool(me); };
    sequence = engine::tweens().sequence();
    sequence.setDelay(startDelay);
    const float pass = (fadeDots ? 3.0f : 1.0f) * dotInterval + cyclePause;
    if (pass <= 0.0f) {
        // A pass of no length would loop without end inside one frame: the full caption, once.
        sequence.appendCallback([this] { SetText(captions[3]); }, alive);
        return;
    }
    // With the default timings the captions change at 0, 0.4, 0.8 and 1.2 s of a pass, and the
    // last is held for 0.7 s, 1.9 s in all.
    sequence.appendCallback([this] { SetText(captions[0]); }, alive);
    sequence.appendInterval(dotInterval);
    sequence.appendCallback([this] { SetText(captions[1]); }, alive);
    // Without this interval and the next, the one-dot and two-dot captions are overwritten at the
    // same moment by three dots.
    if (fadeDots) sequence.appendInterval(dotInterval);
    sequence.appendCallback([this] { SetText(captions[2]); }, alive);
    if (fadeDots) sequence.appendInterval(dotInterval);
    sequence.appendCallback([this] { SetText(captions[3]); }, alive);
    sequence.appendInterval(dotInterval);
    sequence.appendInterval(cyclePause);
    sequence.setLoops(-1, engine::LoopType::Restart);
}

void LoadingTextAnimator::onDisable() { Kill(); }

void LoadingTextAnimator::onDestroy() { Kill(); }

void LoadingTextAnimator::Kill() {
    // Killed without completing, so the text keeps the caption it shows.
    if (sequence.isActive()) sequence.kill(false);
    sequence = {};
}
