#pragma once

#include <cmath>

namespace qrv
{

/** The tube stage's curve: out = 1.2 (tanh(0.6 s) + 0.004 s^3 + 0.001 s^5) + 0.1 out[n-1], s = 1.9 y.
    The curve is odd and rises steadily; the feedback makes a one-pole recursion on the output, gain
    1/0.9 at DC and 1/1.1 at half the (oversampled) rate. Nothing limits it. */
namespace tube
{
inline constexpr float drive = 1.9000001f; // one float step above 1.9f, not 1.9f itself
inline constexpr float tanhScale = 0.6f;
inline constexpr float cubic = 0.004f;
inline constexpr float quintic = 0.001f;
inline constexpr float makeup = 1.2f;
inline constexpr float feedback = 0.1f;

/** The part of the stage without memory, from its three terms, in the order that fixes the rounding. */
inline float combine (float t, float p3, float p5) noexcept
{
    return ((cubic * p3 + quintic * p5) + t) * makeup;
}
} // namespace tube

/** One sample of the tube stage; previousOutput is the channel's feedback slot and is updated. */
inline float tubeShape (float y, float& previousOutput) noexcept
{
    const float s = y * tube::drive;
    const float t = std::tanh (tube::tanhScale * s);
    const float p3 = std::pow (s, 3.0f);
    const float p5 = std::pow (s, 5.0f);
    const float out = tube::combine (t, p3, p5) + tube::feedback * previousOutput;
    previousOutput = out;
    return out;
}

} // namespace qrv
