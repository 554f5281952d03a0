#pragma once
// The animation phase: every enabled animator and clip player evaluates once per frame, in the
// order they were enabled.

namespace engine {

class Animator;
class ClipPlayer;

namespace detail {
void animRegister(Animator& animator);
void animUnregister(Animator& animator);
void animRegister(ClipPlayer& player);
void animUnregister(ClipPlayer& player);
}  // namespace detail

}  // namespace engine
