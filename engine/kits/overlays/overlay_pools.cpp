/*
 * Keeps damage indicators and floating numbers in fixed sets of slots that are reused instead of
 * created per hit. show() and spawn() claim a slot and restart its age; update() ages the active
 * slots, works out their look and frees those whose time is up. Slots never move, so an index
 * keeps its meaning while its entry lives. When all slots are taken, the entry with the lowest
 * serial gives way.
 */
#include "engine/kits/overlays/overlay_pools.h"

#include <algorithm>

#include "engine/kits/overlays/overlay_math.h"

namespace engine {

// A sender that is already showing gets its own slot back, so repeated hits restart one indicator
// instead of stacking several. Only then is a free slot tried, and last the one shown longest ago:
// among serials 4, 2 and 7, the 2 goes.
void DamageIndicatorSet::show(std::uint64_t sender, Vector3 senderPosition) {
    Indicator* slot = nullptr;
    for (auto& s : slots)
        if (s.active && s.sender == sender) slot = &s;
    if (!slot)
        for (auto& s : slots)
            if (!s.active) {
                slot = &s;
                break;
            }
    if (!slot)
        slot = &*std::min_element(slots.begin(), slots.end(),
                                  [](const Indicator& a, const Indicator& b) { return a.shownSerial < b.shownSerial; });
    slot->active = true;
    slot->sender = sender;
    slot->senderPosition = senderPosition;
    slot->age = 0.0f;
    slot->alpha = 1.0f;
    // A serial orders entries shown within the same frame, which have equal ages. Taking a new one
    // on a repeated hit also moves that sender to the back of the queue for replacement.
    slot->shownSerial = ++serial;
}

// Moves the position only; age and fade go on, and an unknown or expired sender changes nothing.
void DamageIndicatorSet::track(std::uint64_t sender, Vector3 senderPosition) {
    for (auto& s : slots)
        if (s.active && s.sender == sender) s.senderPosition = senderPosition;
}

void DamageIndicatorSet::update(float dt, Vector3 cameraPosition, Vector3 cameraForward) {
    for (auto& s : slots) {
        if (!s.active) continue;
        s.age += dt;
        if (s.age >= displaySeconds) {
            s.active = false;
            s.alpha = 0.0f;
            continue;
        }
        const float left = displaySeconds - s.age;
        // Full strength until the last fadeSeconds, then a straight line down. With 2 seconds of
        // display and a 0.5 second fade, an age of 1.75 leaves 0.25 and an alpha of 0.5.
        s.alpha = fadeSeconds > 0.0f ? std::min(1.0f, left / fadeSeconds) : 1.0f;
        s.angle = damageIndicatorAngle(cameraPosition, cameraForward, s.senderPosition);
    }
}

const DamageIndicatorSet::Indicator* DamageIndicatorSet::find(std::uint64_t sender) const {
    // A freed slot keeps its old sender id, so the active test is what stops an expired indicator
    // from being found.
    for (const auto& s : slots)
        if (s.active && s.sender == sender) return &s;
    return nullptr;
}

int DamageIndicatorSet::activeCount() const {
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), [](const Indicator& s) { return s.active; }));
}

// Unlike damage indicators, pop-ups are not merged: equal numbers at one place take separate
// slots. The returned index stands for this pop-up only until it expires or its slot is taken
// over.
int FloatingNumberPool::spawn(Vector3 world, int number) {
    int index = -1;
    for (int i = 0; i < kCapacity; ++i)
        if (!slots[static_cast<std::size_t>(i)].active) {
            index = i;
            break;
        }
    if (index < 0) {
        index = 0;
        for (int i = 1; i < kCapacity; ++i)
            if (slots[static_cast<std::size_t>(i)].spawnSerial < slots[static_cast<std::size_t>(index)].spawnSerial) index = i;
    }
    Popup& p = slots[static_cast<std::size_t>(index)];
    p.active = true;
    p.number = number;
    p.text = std::to_string(number);  // short: stays in the string's own buffer
    p.origin = p.position = world;
    p.age = 0.0f;
    p.alpha = 1.0f;
    p.spawnSerial = ++serial;
    return index;
}

void FloatingNumberPool::update(float dt) {
    for (auto& p : slots) {
        if (!p.active) continue;
        p.age += dt;
        if (p.age >= lifetime) {
            p.active = false;
            p.alpha = 0.0f;
            continue;
        }
        const float t = lifetime > 0.0f ? p.age / lifetime : 1.0f;
        // Worked out from the origin instead of added up per frame, so the path does not depend on
        // the frame rate. With a lifetime of 2 and a rise of 1, an age of 0.5 gives t = 0.25: 0.25
        // up and an alpha of 0.75.
        p.position = p.origin + Vector3::up() * (rise * t);
        p.alpha = 1.0f - t;
    }
}

int FloatingNumberPool::activeCount() const {
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), [](const Popup& p) { return p.active; }));
}

}  // namespace engine
