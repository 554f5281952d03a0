/*
 * Keeps two lists, one of Animator objects and one of ClipPlayer objects, and evaluates what they
 * hold in the animation phase, animators first. The detail functions add and remove entries, and
 * AnimationSystem walks them. An entry may be removed while its list is being walked, so Registry
 * blanks the slot and closes the gap afterwards.
 */
#include "engine/anim/anim_system.h"

#include <algorithm>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/clip_player.h"
#include "engine/core/reset.h"
#include "engine/core/system.h"

namespace engine {

namespace {

// Entries are nulled while a pass runs (an event may disable an animator) and compacted after.
template <class T>
struct Registry {
    std::vector<T*> items;
    bool iterating = false;
    bool holes = false;

    // Adding an object twice keeps its first place in the order, so it does not evaluate twice in
    // a pass.
    void add(T& t) {
        if (std::find(items.begin(), items.end(), &t) == items.end()) items.push_back(&t);
    }
    void remove(T& t) {
        auto it = std::find(items.begin(), items.end(), &t);
        if (it == items.end()) return;
        if (iterating) {
            *it = nullptr;
            holes = true;
        } else {
            items.erase(it);
        }
    }
    // With A, B and C listed, if A's callback removes B, slot 1 turns null, C is still reached at
    // index 2, and the gap closes afterwards. Indexing instead of iterators lets add grow the
    // vector during the pass.
    template <class Fn>
    void each(Fn&& fn) {
        iterating = true;
        // Items enabled during the pass evaluate from the next frame.
        const std::size_t count = items.size();
        for (std::size_t i = 0; i < count; ++i)
            if (T* t = items[i]) fn(*t);
        iterating = false;
        if (holes) {
            items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
            holes = false;
        }
    }
};

Registry<Animator>& animators() {
    static Registry<Animator> r;
    return r;
}
Registry<ClipPlayer>& players() {
    static Registry<ClipPlayer> r;
    return r;
}

void resetRegistries() {
    animators() = {};
    players() = {};
}
ON_ENGINE_RESET(resetRegistries)

class AnimationSystem : public System {
public:
    void animationUpdate() override {
        animators().each([](Animator& a) { a.evaluate(); });
        players().each([](ClipPlayer& p) { p.evaluate(); });
    }
    void reset() override { resetRegistries(); }
};
ENGINE_SYSTEM(AnimationSystem)

}  // namespace

namespace detail {
void animRegister(Animator& animator) { animators().add(animator); }
void animUnregister(Animator& animator) { animators().remove(animator); }
void animRegister(ClipPlayer& player) { players().add(player); }
void animUnregister(ClipPlayer& player) { players().remove(player); }
}  // namespace detail

}  // namespace engine
