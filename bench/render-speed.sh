#!/usr/bin/env bash
# Times qrv-render, reading and writing included, on 10-minute 48 kHz stereo 24-bit WAV files (the
# test phrase repeated): one file with one job (as by default, with the input's true peak as well,
# and with sample peaks only), then a batch with 1 and with 2 jobs. Prints wall time, CPU time,
# times faster than real time and the largest resident memory. The machine's load is printed before
# and after: other work on it slows the wall times.
# Usage: bench/render-speed.sh [files in the batch, default 20; 0: one file only] [work folder, default build/render-speed]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/takes.sh"
count="${1:-20}"
work="${2:-$here/build/render-speed}"
minutes=10

make_takes "$work" "$minutes" "$count"

measure() { # label, audio seconds, qrv-render arguments...
  local label="$1" audio="$2"; shift 2
  rm -rf "$work/out"
  local report
  report="$( { /usr/bin/time -f '%e %U %S %M' "$render" --plugin "$bundle" -q -d "$work/out" "$@" > /dev/null; } 2>&1 | tail -n 1)"
  read -r wall user sys rss <<< "$report"
  awk -v l="$label" -v a="$audio" -v w="$wall" -v u="$user" -v s="$sys" -v m="$rss" 'BEGIN {
    printf "%-32s %7.1f s wall  %7.1f s CPU  %6.0fx real time (wall)  %6.0fx per CPU second  max RSS %d MB\n",
           l, w, u + s, a / w, a / (u + s), m / 1024 }'
}

audio=$((minutes * 60))
echo "qrv-render on $(nproc) cores, load average now: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "1 file, 1 job" "$audio" -j 1 "$work/in/take-01.wav"
measure "1 file, 1 job, true peak input" "$audio" -j 1 --true-peak-input "$work/in/take-01.wav"
measure "1 file, 1 job, sample peak" "$audio" -j 1 --sample-peak "$work/in/take-01.wav"
if [ "$count" -gt 0 ]; then
  measure "$count files, 1 job" "$((audio * count))" -j 1 "$work"/in/take-*.wav
  measure "$count files, 2 jobs" "$((audio * count))" -j 2 "$work"/in/take-*.wav
  measure "$count files, 2 jobs, sample peak" "$((audio * count))" -j 2 --sample-peak "$work"/in/take-*.wav
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$work/out" "$work/in"
