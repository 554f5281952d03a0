#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/math/vector3.h"

namespace engine {

// The damage indicators on show: one per sender (a new hit restarts it), at most 8 (the oldest
// is reused), each shown `displaySeconds` with a fade over its last part.
class DamageIndicatorSet {
public:
    static constexpr int kCapacity = 8;
    struct Indicator {
        bool active = false;
        std::uint64_t sender = 0;
        Vector3 senderPosition;  // the last known one, kept after the sender is gone
        float age = 0.0f;
        float angle = 0.0f;
        float alpha = 0.0f;
        std::uint64_t shownSerial = 0;
    };

    float displaySeconds = 2.0f;
    float fadeSeconds = 0.5f;

    void show(std::uint64_t sender, Vector3 senderPosition);
    // Moves a live sender's indicator with it; unknown senders are ignored.
    void track(std::uint64_t sender, Vector3 senderPosition);
    // Ages every indicator by `dt` and recomputes angles from the camera.
    void update(float dt, Vector3 cameraPosition, Vector3 cameraForward);
    const std::array<Indicator, kCapacity>& indicators() const { return slots; }
    const Indicator* find(std::uint64_t sender) const;
    int activeCount() const;

private:
    std::array<Indicator, kCapacity> slots{};
    std::uint64_t serial = 0;
};

// Floating damage numbers: pooled pop-ups (16, the oldest reused) that rise and fade over their
// lifetime.
class FloatingNumberPool {
public:
    static constexpr int kCapacity = 16;
    struct Popup {
        bool active = false;
        int number = 0;
        std::string text;
        Vector3 origin;
        Vector3 position;
        float age = 0.0f;
        float alpha = 0.0f;
        std::uint64_t spawnSerial = 0;
    };

    float lifetime = 1.0f;
    float rise = 1.0f;  // world units over the lifetime

    // Returns the slot used.
    int spawn(Vector3 world, int number);
    void update(float dt);
    const std::array<Popup, kCapacity>& popups() const { return slots; }
    int activeCount() const;

private:
    std::array<Popup, kCapacity> slots{};
    std::uint64_t serial = 0;
};

}  // namespace engine
