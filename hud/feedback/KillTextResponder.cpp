/*
 * Shows each amount on the next text of a ring and hides it again through a routine per text.
 * SHowKillTextResponder picks the slot, clears what still runs on it, starts the pop-in and stores
 * the handle of FadeOut under the slot's index, where the next use of that slot finds it.
 */
#include "hud/feedback/KillTextResponder.h"

#include <string>

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

ENGINE_FIELDS(KillTextResponder, textResponder, fromScale, poolIndex)

namespace {
constexpr float killTextFadeInSeconds = 0.2f;
constexpr float settleSeconds = 0.15f;
constexpr float holdSeconds = 1.0f;
constexpr float killTextFadeOutSeconds = 0.5f;
}  // namespace

void KillTextResponder::SHowKillTextResponder(int amount) {
    const int count = static_cast<int>(textResponder.size());
    if (count == 0) return;
    // poolIndex is public, so a value outside the list is brought back to 0 before it is used.
    if (poolIndex < 0 || poolIndex >= count) poolIndex = 0;
    const size_t index = static_cast<size_t>(poolIndex);
    // Advanced before the null check, so an empty slot loses one pop-up without blocking the ring.
    poolIndex = (poolIndex + 1) % count;
    engine::Ref<engine::UiGroup> text = textResponder[index];
    if (!text) return;

    text->object().setActive(true);
    if (engine::Text* label = text->object().findInChildren<engine::Text>())
        label->text = "+" + std::to_string(amount);

    // A text reused while still showing starts its whole show again: the earlier fades and end
    // would otherwise fade the new amount out early.
    if (fadeOuts.size() < textResponder.size()) fadeOuts.resize(textResponder.size());
    stopRoutine(fadeOuts[index]);
    engine::killTweens(text.get());
    engine::Transform& t = text->transform();
    // The fade runs on the group and the scaling on the transform, so each target has to be
    // cleared.
    engine::killTweens(&t);

    engine::fade(*text, 1.0f, killTextFadeInSeconds);
    t.setLocalScale({fromScale, fromScale, fromScale});
    engine::scaleTo(t, 1.0f, settleSeconds).setEase(engine::Ease::Linear);
    fadeOuts[index] = startRoutine(FadeOut(text));
}

engine::Routine KillTextResponder::FadeOut(engine::Ref<engine::UiGroup> text) {
    // The hold includes the 0.2 s fade-in: full from 0.2 s to 1 s, gone at 1.5 s.
    co_await engine::waitSeconds(holdSeconds);
    // The text may have been destroyed during the wait, hence a check after each one.
    if (!text) co_return;
    engine::Tween fade = engine::fade(*text, 0.0f, killTextFadeOutSeconds).setEase(engine::Ease::Linear);
    engine::WaitUntil faded = engine::tweenDone(fade);
    co_await faded;
    if (text) text->object().setActive(false);
}
