#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer tree (scripts/build-sanitize.sh: clang, AddressSanitizer
# and UBSan on) and runs each for a while. Every input that crashes, hangs or exhausts memory lands in
# build/sanitize/findings/<target>/; after mending the fault, keep it as a regression test by copying
# it to tests/robustness/regressions/<target>/, which qrv_robustness_tests replays.
#
# Usage: scripts/fuzz.sh [seconds per target, default 600] [per-input time limit, default 10]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
per_input="${2:-10}"
targets=(processor_state component_state lv2_state metadata)

bash "$here/scripts/build-sanitize.sh" "${targets[@]/#/qrv_fuzz_}"

tree="$here/build/sanitize"
inputs="$here/tests/robustness"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

status=0
for target in "${targets[@]}"; do
  binary="$(find "$tree/tests/robustness" -maxdepth 1 -type f -name "qrv_fuzz_$target" | head -n1)"
  corpus="$tree/corpus/$target"
  findings="$tree/findings/$target"
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"

  echo "fuzz: $target for ${seconds} s (at most ${per_input} s per input)"
  # The first folder collects new inputs; the kept seeds and regressions are read only. A target
  # with no kept regression yet has no folder for them (git keeps no empty folder), and libFuzzer
  # stops at a folder that does not exist.
  kept=()
  for folder in "$inputs/seeds/$target" "$inputs/regressions/$target"; do
    [ -d "$folder" ] && kept+=("$folder")
  done
  if ! "$binary" -max_total_time="$seconds" -timeout="$per_input" -rss_limit_mb=2048 -max_len=16384 \
       -print_final_stats=1 -artifact_prefix="$findings/" \
       "$corpus" "${kept[@]}" 2>"$tree/fuzz-$target.log"; then
    status=1
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+== ?ERROR|SUMMARY|Done)' "$tree/fuzz-$target.log" || true
  grep -E 'failed:|ERROR: libFuzzer' "$tree/fuzz-$target.log" | head -n5 || true
  if compgen -G "$findings/*" >/dev/null; then
    echo "fuzz: $target found inputs that fail (full log: $tree/fuzz-$target.log):"
    ls -l "$findings"
    status=1
  fi
done
exit "$status"
