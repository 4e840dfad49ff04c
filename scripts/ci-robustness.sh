#!/usr/bin/env bash
# CI robustness stage, run after the main build and tests (scripts/test.sh):
#   1. the sanitizer tree, build/sanitize (clang, AddressSanitizer + UBSan, -O1; scripts/build-sanitize.sh);
#   2. the fuzz targets, briefly, in that tree;
#   3. the whole test suite in that tree, under AddressSanitizer and UBSan;
#   4. the concurrency test under ThreadSanitizer (build/tsan, -O1, that one program only);
#   5. the stress host on the release build, under Xvfb when it is installed.
# Each stage runs even when an earlier one failed; the script fails if any did. Every step prints
# its wall-clock and CPU time ("timing: ...").
#
# Environment: QRV_FUZZ_SECONDS (default 60 per target), QRV_STRESS_SECONDS (default 45).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

fuzz_seconds="${QRV_FUZZ_SECONDS:-60}"
stress_seconds="${QRV_STRESS_SECONDS:-45}"
failed=()

source scripts/timing.sh
stage() { echo; echo "=== robustness: $1 ($(date -u +%H:%M:%S))"; }

bash scripts/setup.sh || exit 1

# Sanitized plug-ins are loaded at build time by the framework's manifest helper; leaks there are
# not ours to judge, so leak checking is on only while the tests run.
export ASAN_OPTIONS="detect_leaks=0"

# ---------------------------------------------------------------------------------------------
stage "sanitizer tree: build"
sanitize_ok=1
timed "sanitizer tree build" bash scripts/build-sanitize.sh || sanitize_ok=0
[ "$sanitize_ok" -eq 1 ] || failed+=(sanitize-build)

# ---------------------------------------------------------------------------------------------
stage "fuzzing, ${fuzz_seconds} s per target"
if [ "$sanitize_ok" -eq 1 ]; then
  timed "fuzzing" bash scripts/fuzz.sh "$fuzz_seconds" 10 || failed+=(fuzz)
fi

# ---------------------------------------------------------------------------------------------
stage "test suite under AddressSanitizer and UBSan"
if [ "$sanitize_ok" -eq 1 ]; then
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    timed "suite under ASan+UBSan" ctest --test-dir build/sanitize --output-on-failure --no-tests=error -j2 --timeout 900 \
    || failed+=(asan)
fi

# ---------------------------------------------------------------------------------------------
stage "concurrency test under ThreadSanitizer"
tsan_ok=1
timed "ThreadSanitizer build" bash scripts/build.sh tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRV_BUILD_TESTS=ON -DQRV_SANITIZE=thread \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  -- qrv_concurrency_tests || tsan_ok=0
if [ "$tsan_ok" -eq 1 ]; then
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    timed "concurrency test" timeout 900 build/tsan/tests/robustness/qrv_concurrency_tests || tsan_ok=0
fi
[ "$tsan_ok" -eq 1 ] || failed+=(tsan)

# ---------------------------------------------------------------------------------------------
stage "stress host, ${stress_seconds} s"
stress_ok=1
bash scripts/build.sh release -- qrv_stress_host || stress_ok=0
stress_host="build/release/tests/robustness/qrv_stress_host"
if [ "$stress_ok" -eq 1 ]; then
  xvfb_pid=""
  if command -v Xvfb >/dev/null; then
    for n in $(seq 90 130); do
      if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.2; done
        export DISPLAY=":$n"
        break
      fi
    done
  fi
  timed "stress host" timeout $((stress_seconds + 120)) "$stress_host" --seconds "$stress_seconds" --seed "$(date +%s)" || stress_ok=0
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
fi
[ "$stress_ok" -eq 1 ] || failed+=(stress)

echo
if [ "${#failed[@]}" -gt 0 ]; then
  echo "robustness: FAILED: ${failed[*]}"
  exit 1
fi
echo "robustness: all stages passed"
