#!/usr/bin/env bash
# Callgrind instructions per host sample per channel for each benchmark configuration
# (48 kHz, stereo, 512-sample blocks, voice-like signal). Builds the bench tree first.
# Usage: scripts/callgrind.sh [blocks]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
blocks="${1:-200}"

if [ -f "$here/build/bench/build.ninja" ]; then
  bash "$here/scripts/build.sh" bench -- qrv_callgrind_workload
else
  bash "$here/scripts/build.sh" bench -DCMAKE_BUILD_TYPE=Release -DQRV_BUILD_BENCH=ON -DQRV_BUILD_TESTS=OFF -- qrv_callgrind_workload
fi
workload="$here/build/bench/bench/qrv_callgrind_workload"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

for configuration in tube_on_mix4_input10 tube_on_mix0 tube_off; do
  valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/$configuration.out" \
    "$workload" "$configuration" "$blocks" > "$out/$configuration.txt" 2> "$out/$configuration.log"
  samples="$(awk '/samples_per_channel/ { print $2 }' "$out/$configuration.txt")"
  instructions="$(awk '/^totals:/ { print $2 }' "$out/$configuration.out")"
  awk -v c="$configuration" -v i="$instructions" -v s="$samples" \
    'BEGIN { printf "%-22s %8.0f instructions per host sample per channel\n", c, i / (s * 2) }'
done
