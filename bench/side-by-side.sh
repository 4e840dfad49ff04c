#!/usr/bin/env bash
# CPU per host sample per channel of two qrv_bench builds, measured in one run: rounds alternate
# which build goes first, so that both meet the same load from other jobs. Prints the minimum and
# the median over the rounds for each of the three steady-state benchmarks.
# Usage: bench/side-by-side.sh OLD_QRV_BENCH NEW_QRV_BENCH [rounds]
# (Build the old one from the earlier commit in a folder of its own, e.g. build/bench-before.)
set -euo pipefail
old="${1:?usage: side-by-side.sh OLD_QRV_BENCH NEW_QRV_BENCH [rounds]}"
new="${2:?usage: side-by-side.sh OLD_QRV_BENCH NEW_QRV_BENCH [rounds]}"
rounds="${3:-7}"
for b in "$old" "$new"; do
  [ -x "$b" ] || { echo "side-by-side: $b is not an executable qrv_bench" >&2; exit 2; }
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

run() { # name binary round
  "$2" --benchmark_filter='^tube_(on_mix4_input10|on_mix0|off)$' --benchmark_min_time=1 \
       --benchmark_format=csv 2>/dev/null | awk -F, -v who="$1" '
    NR == 1 { for (i = 1; i <= NF; ++i) { gsub (/"/, "", $i); if ($i == "per_sample_per_channel") col = i }; next }
    { gsub (/"/, "", $1); printf "%s %s %.2f\n", who, $1, $col * 1e9 }' >> "$out/all"
}

for ((r = 0; r < rounds; ++r)); do
  if ((r % 2 == 0)); then run old "$old"; run new "$new"; else run new "$new"; run old "$old"; fi
done

echo "ns per host sample per channel over $rounds rounds (min / median):"
for benchmark in tube_on_mix4_input10 tube_on_mix0 tube_off; do
  for who in old new; do
    awk -v w="$who" -v b="$benchmark" '$1 == w && $2 == b { print $3 }' "$out/all" | sort -g |
      awk -v w="$who" -v b="$benchmark" '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%-22s %-4s %7.2f / %7.2f\n", b, w, v[1], m }'
  done
done
