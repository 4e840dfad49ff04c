#pragma once

// The one vocabulary shared by the signal chain, the saved state, the host and the editor.
namespace ParameterIDs
{
inline constexpr const char* preampEnabled = "preampEnabled";
inline constexpr const char* mix = "mix";
inline constexpr const char* input = "input";
inline constexpr const char* output = "output";
inline constexpr const char* scale = "scale";
} // namespace ParameterIDs
