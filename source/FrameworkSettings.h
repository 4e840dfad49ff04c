#pragma once

// The framework's settings for builds on processors other than Intel's, included by the framework
// ahead of its own (JUCE_APP_CONFIG_HEADER, set in CMakeLists.txt only for those builds).

// The framework snaps filter memory within 1e-8 of zero (its oversampler's snapToZero among
// others) on Intel processors only and leaves it as it is elsewhere. The processor comes to rest,
// and a take after silence comes out as from a fresh processor, only because that memory is
// cleared on the processor's snap grid; the snap also decides the output's last bits. So every
// processor snaps exactly as the framework does on Intel.
#define JUCE_SNAP_TO_ZERO(n)    if (! (n < -1.0e-8f || n > 1.0e-8f)) n = 0;
