#pragma once
// The audio system's own clock: real seconds, advanced in whole audio buffers. Between two frames
// it may stand still (60 frames a second against 46.875 buffers), which game code that schedules
// on it must handle.

namespace engine {

class AudioClock {
public:
    static constexpr double kDefaultQuantum = 1024.0 / 48000.0;

    explicit AudioClock(double quantum = kDefaultQuantum) { setQuantum(quantum); }

    void setQuantum(double seconds) { quantum_ = seconds > 0.0 ? seconds : kDefaultQuantum; }
    double quantum() const { return quantum_; }

    // Real (unscaled) time passes; bullet time does not slow the audio clock.
    void advance(double realSeconds) {
        if (realSeconds > 0.0) realTime_ += realSeconds;
    }
    void reset() { realTime_ = 0.0; }

    double realTime() const { return realTime_; }
    // floor(realTime / quantum) * quantum. The tiny bias keeps a real time that is a whole number
    // of buffers up to rounding on the buffer it has reached.
    double now() const;

private:
    double quantum_ = kDefaultQuantum;
    double realTime_ = 0.0;
};

}  // namespace engine
