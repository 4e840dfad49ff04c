#!/usr/bin/env bash
# Runs qrv-analyze into a scratch folder. Every picture must come out as a PNG of the size the
# scripts ask for, and the measured responses and harmonics must agree with the data committed in
# docs/data, so that the pictures in the README show the product as it is built.
# Usage: check-plots.sh <qrv-analyze> <docs folder>
set -euo pipefail
tool="$1"
docs="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

"$tool" "$out" >/dev/null

fail=0
for name in response-eq response-rates tube-transfer tube-harmonics; do
  png="$out/$name.png"
  # PNG signature, then the IHDR chunk's width and height.
  header="$(od -An -tx1 -N24 "$png" | tr -d ' \n')"
  if [ "${header:0:16}" != "89504e470d0a1a0a" ] || [ "${header:32:16}" != "000003e800000258" ]; then
    echo "$name.png: not a 1000 x 600 PNG (header $header)"; fail=1
  fi
  if [ "$(stat -c %s "$png")" -lt 20000 ]; then
    echo "$name.png: only $(stat -c %s "$png") bytes"; fail=1
  fi
  [ -f "$docs/$name.png" ] || { echo "docs/$name.png is missing"; fail=1; }
done

# Numbers are compared field by field, the column titles' words exactly; comments are skipped.
# Gains may differ by 0.01 dB from 250 Hz up and by 0.1 dB below, where the single-precision
# pre-filter's rounding noise lives; harmonics by 0.1 dB where they stand above -120 dBFS.
compare() {
  awk -v name="$1" -v kind="$2" '
    function num(s) { return s ~ /^-?[0-9]+(\.[0-9]+)?$/ }
    function abs(v) { return v < 0 ? -v : v }
    NR == FNR { line[FNR] = $0; n = FNR; next }
    {
      if (FNR > n) { print name ": more lines than committed"; bad = 1; exit }
      if ($0 ~ /^#/) next
      nw = split(line[FNR], want, " "); m = split($0, got, " ")
      if (m != nw) { print name ":" FNR ": fields differ"; bad = 1; next }
      for (i = 1; i <= m; i++) {
        if (!num(got[i]) || !num(want[i])) { if (got[i] != want[i]) { print name ":" FNR ": \"" got[i] "\" != \"" want[i] "\""; bad = 1 } continue }
        if (kind == "response" && i > 1) tol = (got[1] < 250 ? 0.1 : 0.01)
        else if (kind == "harmonics" && i > 2) tol = (want[i] > -120 ? 0.1 : 1e9)
        else tol = 0.001
        if (abs(got[i] - want[i]) > tol) { print name ":" FNR ": field " i ": " got[i] " against " want[i]; bad = 1 }
      }
    }
    END { if (!bad && FNR != n) { print name ": fewer lines than committed"; bad = 1 } exit bad }
  ' "$docs/data/$1.dat" "$out/data/$1.dat"
}

compare response-eq response || fail=1
compare response-rates response || fail=1
compare tube-harmonics harmonics || fail=1

if [ "$fail" -ne 0 ]; then
  echo "The pictures in docs/ no longer match the product: run scripts/make-plots.sh and commit docs/."
  exit 1
fi
echo "check-plots: 4 pictures drawn, responses and harmonics match docs/data"
