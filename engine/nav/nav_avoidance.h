#pragma once
// Local avoidance for the crowd: picks a velocity among moving circles (the nearest agents) by
// sampling candidates in rings around the desired velocity and refining around the best one.
//
// It computes exactly what dtObstacleAvoidanceQuery::sampleVelocityAdaptive computes for circles
// alone (no segments), float for float, but does per neighbour once what that query does per
// candidate: the offset and squared gap to each neighbour, the sampling pattern's rotation terms
// and the part of the relative velocity every neighbour shares. Candidates go several at a time
// (eight with AVX2, four with SSE or the portable vectors, or one by one); a candidate that
// could not beat the best so far even with no impact ahead (it could never win) gets no times of
// impact, nor a side penalty when its speed penalties alone tell.

namespace engine {

struct NavAvoidanceParams {
    float velBias = 0.4f;
    float weightDesVel = 2.0f;
    float weightCurVel = 0.75f;
    float weightSide = 0.75f;
    float weightToi = 2.5f;
    float horizTime = 2.5f;
    int adaptiveDivs = 5;   // samples per ring: odd, 1..31
    int adaptiveRings = 2;  // 1..4
    int adaptiveDepth = 2;
};

class NavVelocitySampler {
public:
    static constexpr int maxCircles = 6;
    static constexpr int maxDivs = 31;
    static constexpr int maxRings = 4;

    // Candidates per step of the sampling; every width picks the same velocity, bit for bit.
    enum class Lanes { One = 1, Four = 4, Eight = 8 };
    // The widest this machine runs (the default of every sampler).
    static Lanes widestLanes();
    static bool runs(Lanes lanes);

    explicit NavVelocitySampler(const NavAvoidanceParams& params = {});

    // Samples `lanes` candidates at a time from now on; false (and no change) when this machine
    // cannot run them.
    bool useLanes(Lanes lanes);
    Lanes lanes() const { return lanes_; }

    // Starts a new agent: at `pos` with radius `radius`, wanting `desired` (x, y, z each).
    void begin(const float* pos, float radius, const float* desired);
    // A neighbour at `pos`, moving at `vel` and wanting `desired`; past maxCircles it is ignored.
    void addCircle(const float* pos, float radius, const float* vel, const float* desired);
    int circleCount() const { return setup_.ncircles; }
    // The picked velocity for an agent of top speed `vmax` now moving at `vel` (y is 0).
    void sample(float vmax, const float* vel, float* out) const { sampleWith_(setup_, vmax, vel, out); }

private:
    // What the sampling reads: the parameters, their derived terms, the agent and its circles.
    struct Circle {
        float vx, vz;    // velocity
        float dpx, dpz;  // unit direction from the agent
        float npx, npz;  // the side to pass on
        float sx, sz;    // offset from the agent
        float gap;       // squared distance minus squared sum of radii
    };
    struct Setup {
        NavAvoidanceParams params;
        float invHorizTime = 0.0f;
        float leastTimePenalty = 0.0f;
        float patCos = 0.0f, patSin = 0.0f;    // rotation between two samples of a ring
        float halfCos = 0.0f, halfSin = 0.0f;  // half that, for every other ring
        float pos[3] = {0, 0, 0};
        float radius = 0.0f;
        float desired[3] = {0, 0, 0};
        Circle circles[maxCircles] = {};
        int ncircles = 0;
    };
    using SampleFn = void (*)(const Setup&, float, const float*, float*);
    Setup setup_;
    Lanes lanes_ = Lanes::One;
    SampleFn sampleWith_ = nullptr;
};

}  // namespace engine
