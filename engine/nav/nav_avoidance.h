#pragma once
// Local avoidance for the crowd: picks a velocity among moving circles (the nearest agents) by
// sampling candidates in rings around the desired velocity and refining around the best one.
//
// It computes exactly what dtObstacleAvoidanceQuery::sampleVelocityAdaptive computes for circles
// alone (no segments), float for float, but does per neighbour once what that query does per
// candidate: the offset and squared gap to each neighbour, the sampling pattern's rotation terms
// and the part of the relative velocity every neighbour shares. Candidates go four at a time; one
// that could not beat the best so far even with no impact ahead (it could never win) gets no
// times of impact, nor a side penalty when its speed penalties alone tell.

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

    explicit NavVelocitySampler(const NavAvoidanceParams& params = {});

    // Starts a new agent: at `pos` with radius `radius`, wanting `desired` (x, y, z each).
    void begin(const float* pos, float radius, const float* desired);
    // A neighbour at `pos`, moving at `vel` and wanting `desired`; past maxCircles it is ignored.
    void addCircle(const float* pos, float radius, const float* vel, const float* desired);
    int circleCount() const { return ncircles_; }
    // The picked velocity for an agent of top speed `vmax` now moving at `vel` (y is 0).
    void sample(float vmax, const float* vel, float* out) const;

private:
    struct Circle {
        float vel[2];   // x, z
        float dp[2];    // unit direction from the agent, x, z
        float np[2];    // the side to pass on, x, z
        float s[2];     // offset from the agent, x, z
        float gap;      // squared distance minus squared sum of radii
    };
    static constexpr int maxPattern = (maxDivs * maxRings + 1 + 3) & ~3;
    struct Costs {
        alignas(16) float vpen[maxPattern];
        alignas(16) float vcpen[maxPattern];
        alignas(16) float part[maxPattern];  // all but the time penalty
        alignas(16) float tmin[maxPattern];
        alignas(16) float full[maxPattern];
    };
    void speedPenalties(const float* cx, const float* cz, int count, const float* vel, float invVmax, Costs& out) const;
    void sidePenalties(const float* cx, const float* cz, const int* groups, int ngroups, const float* vel,
                       Costs& out) const;
    void impactPenalties(const float* cx, const float* cz, const int* groups, int ngroups, const float* vel,
                         Costs& out) const;

    NavAvoidanceParams params_;
    float invHorizTime_ = 0.0f;
    float leastTimePenalty_ = 0.0f;
    float patCos_ = 0.0f, patSin_ = 0.0f;    // rotation between two samples of a ring
    float halfCos_ = 0.0f, halfSin_ = 0.0f;  // half that, for every other ring
    float pos_[3] = {0, 0, 0};
    float radius_ = 0.0f;
    float desired_[3] = {0, 0, 0};
    Circle circles_[maxCircles];
    int ncircles_ = 0;
    // Each circle's terms (velocity, direction, side, offset, gap) repeated for four candidates.
    static constexpr int laneTerms = 9;
    alignas(16) float lanes_[maxCircles][laneTerms][4] = {};
};

}  // namespace engine
