#!/usr/bin/env bash
# Times what qrv-render --skip-done costs for an output that is already done: hashing the input,
# opening the output and reading its record and its last frames. Makes COUNT copies of a 48 kHz
# stereo 24-bit WAV take of MINUTES minutes (the test phrase repeated; each copy gets its own
# modification time), renders them once, then times the resumed run over all of them and over one;
# the difference over COUNT - 1 is the cost per file. The files are in the page cache (just
# written), as on a machine that resumes its own batch; from a cold disk, add one read of the input.
# Usage: bench/resume-check.sh [COUNT, default 40] [MINUTES, default 1] [work folder, default build/resume-check]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/takes.sh"
count="${1:-40}"
minutes="${2:-1}"
work="${3:-$here/build/resume-check}"

make_takes "$work" "$minutes" "$count"

seconds() { # qrv-render arguments...
  { /usr/bin/time -f '%e' "$render" --plugin "$bundle" -q -j 2 -d "$work/out" "$@" > /dev/null; } 2>&1 | tail -n 1
}

echo "qrv-render --skip-done on $(nproc) cores, $count files of $minutes min ($(du -h "$work/in/take-01.wav" | cut -f1) each), load average now: $(cut -d' ' -f1-3 /proc/loadavg)"
render_all="$(seconds "$work"/in/take-*.wav)"
resume_all="$(seconds --skip-done "$work"/in/take-*.wav)"
resume_one="$(seconds --skip-done "$work/in/take-01.wav")"
awk -v n="$count" -v r="$render_all" -v a="$resume_all" -v o="$resume_one" 'BEGIN {
  per = (a - o) / (n - 1)
  printf "rendering all:           %7.2f s (%.3f s a file)\n", r, r / n
  printf "resuming all (all done): %7.2f s\n", a
  printf "resuming one:            %7.2f s (start-up: loading the plug-in once)\n", o
  printf "check per file:          %7.3f s, %.1f %% of rendering it\n", per, 100 * per / (r / n) }'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$work"
