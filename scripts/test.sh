#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the unit, editor and host-level
# suites on the release build, the Debian package installed and purged (as root), the arm64 build
# with its tests under emulation (scripts/ci-arm64.sh; QRV_ARM64=0 leaves it out), then the
# robustness stage (fuzzing, the suite under AddressSanitizer/UBSan, the concurrency test under
# ThreadSanitizer, the stress host).
# QRV_QUICK=1 stops after the release suites. Each stage's time is printed as it ends.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

source "$here/scripts/timing.sh"

timed "set-up" bash "$here/scripts/setup.sh"
timed "release build" bash "$here/scripts/build.sh" release -DCMAKE_BUILD_TYPE=Release -DQRV_BUILD_TESTS=ON
timed "release tests" ctest --test-dir "$here/build/release" --output-on-failure --no-tests=error -j2
# The Debian package installed and purged for real (root only): on its own, after the suites.
timed "package install" bash "$here/scripts/ci-package.sh" "$here/build/release"

if [ "${QRV_QUICK:-0}" != "1" ]; then
  # The arm64 build and its tests under emulation (about 7 minutes with a warm compiler cache).
  if [ "${QRV_ARM64:-1}" = "1" ]; then
    timed "arm64 stage" bash "$here/scripts/ci-arm64.sh" "$here/build/release"
  fi
  timed "robustness stage" bash "$here/scripts/ci-robustness.sh"
fi
