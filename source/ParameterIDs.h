#pragma once

// The one vocabulary shared by the signal chain, the saved state, the host, the editor and the
// command-line tools. Plain constants only, so that a program that hosts the built plug-in can read
// the ranges without compiling the product.
namespace ParameterIDs
{
inline constexpr const char* preampEnabled = "preampEnabled";
inline constexpr const char* mix = "mix";
inline constexpr const char* input = "input";
inline constexpr const char* output = "output";
inline constexpr const char* scale = "scale";
} // namespace ParameterIDs

namespace ParameterTable
{
// A stepped, linear parameter: legal values are start + k * step, within start..end.
struct Stepped
{
    const char* id;
    const char* hostName;
    float start;
    float end;
    float step;
    float defaultValue;
};

inline constexpr const char* preampEnabledHostName = "E";
inline constexpr bool preampEnabledDefault = true;

inline constexpr Stepped mix { ParameterIDs::mix, "M", 0.0f, 4.0f, 0.1f, 0.0f };
inline constexpr Stepped input { ParameterIDs::input, "I", 0.0f, 10.0f, 1.0f, 0.0f };
inline constexpr Stepped output { ParameterIDs::output, "O", 0.0f, 10.0f, 1.0f, 0.0f };
// 0.65f + 0.35f is exactly 1.0f, so 0.65 and 1.0 are the only legal values.
inline constexpr Stepped scale { ParameterIDs::scale, "S", 0.65f, 1.0f, 0.35f, 0.65f };
} // namespace ParameterTable
