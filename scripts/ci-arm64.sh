#!/usr/bin/env bash
# The arm64 stage: cross-builds in build/arm64 what it tests, then runs it under qemu-aarch64 (the
# machine's root with its multiarch arm64 libraries, no ARM hardware, no binfmt registration):
#   - a subset of the product library's tests (qrv_tests: parameters, state, buses, the signal
#     chain, the oversampler and the whole processor against its reference chain, presets),
#   - the built VST3 through the VST3 SDK interfaces and through the framework's host layer, the
#     built LV2 through the framework's LV2 host layer (lilv) and its presets,
#   - the arm64 .deb: built by cpack with dpkg-shlibdeps on the arm64 libraries, its contents,
#     its architecture (dpkg-deb, file, readelf) and lintian,
#   - qrv-render rendering a spoken phrase, equal to the x86-64 render within the reference
#     tolerance (needs the x86-64 qrv-render: build/release, built here if missing).
# Each step prints its time. Usage: scripts/ci-arm64.sh [x86-64 build tree, default build/release]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/timing.sh"
tree="$here/build/arm64"
x86_tree="${1:-$here/build/release}"

# The emulated tests, by CTest name. The editor, artwork and real-time allocation tests, the
# robustness, render, LV2-host and app suites run on x86-64 only: they test code that is the same
# on both, and under the emulator they would cost minutes.
subset='^(Parameters|ParameterSnapping|BusLayouts|HostAnswers|Programs|State|PeakingSection|TubeShape'
subset+='|SignalChain|ProcessorChain|ProcessorOversampling|BlockPartition|PolyphaseIIRCascades|PolyphaseOversampler|PresetLibrary'
subset+='|Vst3Bundle|HostLayer|Lv2HostLayer|Lv2Presets|FactoryPresets|DebPackage)\.'

timed "arm64 build" bash "$here/scripts/build-arm64.sh" -DQRV_BUILD_TESTS=ON -DQRV_BUILD_BENCH=OFF -- \
  qrv_dist qrv_tests qrv_vst3_sdk_tests qrv_host_tests
timed "arm64 tests under qemu" ctest --test-dir "$tree" -R "$subset" --output-on-failure --no-tests=error -j2

if [ ! -x "$x86_tree/tools/render/qrv-render" ]; then
  timed "x86-64 qrv-render build" bash "$here/scripts/build.sh" "$(basename "$x86_tree")" -- qrv-render
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
timed "arm64 render against x86-64" bash "$here/tests/arm64/render-compare.sh" "$tree" "$x86_tree" "$work"
