#!/usr/bin/env bash
# The arm64 qrv-render, run under qemu-aarch64 with the arm64 VST3, renders a spoken phrase
# (espeak-ng, made a hot 48 kHz stereo float take by sox) with the same knobs as the x86-64
# qrv-render with the x86-64 VST3; the two outputs must agree within the tolerance that holds the
# processor to its plainly written reference chain (largest difference at most 1e-3 of the peak,
# per channel).
# Usage: render-compare.sh <arm64 build tree> <x86-64 build tree> <work folder>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
arm_tree="$1" x86_tree="$2" work="$3"
# The machine's own root: the multiarch arm64 loader and libraries (cmake/aarch64-linux-gnu.cmake).
root="${QRV_ARM64_ROOT:-/}"
bundle="QRVVocalPreamp_artefacts/Release/VST3/QRV Vocal Preamp.vst3"
mkdir -p "$work"

for program in "$arm_tree/tools/render/qrv-render" "$x86_tree/tools/render/qrv-render"; do
  [ -x "$program" ] || { echo "FAIL: $program not built" >&2; exit 1; }
done
file -b "$arm_tree/tools/render/qrv-render" | grep -q 'ARM aarch64' || { echo "FAIL: the arm64 qrv-render is not an arm64 program" >&2; exit 1; }

espeak-ng -w "$work/speech.wav" "The quick brown fox jumps over the lazy dog. Then it rests."
sox "$work/speech.wav" -r 48000 -c 2 -b 32 -e floating-point "$work/take.wav" norm -2

status=0
# Each row: a name, then the knobs.
while read -r name knobs; do
  # shellcheck disable=SC2086 # the knobs are words
  HOME="$work" "$x86_tree/tools/render/qrv-render" -q --plugin "$x86_tree/$bundle" $knobs \
    "$work/take.wav" -o "$work/$name-x86_64.wav"
  start=$(date +%s)
  # shellcheck disable=SC2086
  HOME="$work" qemu-aarch64 -L "$root" "$arm_tree/tools/render/qrv-render" -q -j 1 --plugin "$arm_tree/$bundle" $knobs \
    "$work/take.wav" -o "$work/$name-arm64.wav"
  echo "render-compare: $name ($knobs): arm64 render under qemu took $(( $(date +%s) - start )) s"
  python3 "$here/tests/arm64/compare-wav.py" "$work/$name-x86_64.wav" "$work/$name-arm64.wav" 1e-3 || status=1
done <<'EOF'
voiced --tube on --eq 2 --input 6
full --tube on --eq 4 --input 10 --output 3
off --tube off
EOF
exit "$status"
