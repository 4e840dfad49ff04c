#!/usr/bin/env bash
# Photographs the editor in a real window under a private Xvfb: both interface scales with the
# tube lit and unlit (unlit by clicking it), the same at 100 % on a display scale of 2 (as a VST3
# host on a high-density screen sets it), and the About dialog. The pictures go to
# build/screenshots/; the 100 % one with the tube lit is also copied to docs/screenshot.png.
# With QRV_BEFORE_HOST set to the qrv_editor_window of an earlier build, the display-scale-2
# pictures are shot with it too, and a crop of each pair, earlier build on the left, goes to
# docs/display-scale-2-tube-on.png and docs/display-scale-2-tube-off.png.
# Last, the standalone app with no audio device, by its own test, into docs/standalone.png.
# Usage: scripts/screenshots.sh [build tree name, default "dev"]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="${1:-dev}"
out="$here/build/screenshots"
convert=/usr/bin/convert
import=/usr/bin/import

bash "$here/scripts/build.sh" "$tree" -- qrv_editor_window
host="$here/build/$tree/tools/qrv_editor_window"
mkdir -p "$out" "$here/docs"

# A display number nobody else is using.
display=""
for n in $(seq 71 99); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "screenshots: no free display number" >&2; exit 1; }

Xvfb "$display" -screen 0 1600x1500x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"

# shoot <name> <window: editor|about> <host options...>; SHOT_HOST overrides the host program.
shoot() {
  local name="$1" which="$2"; shift 2
  local log="$out/$name.log"
  "${SHOT_HOST:-$host}" "$@" --hold 4 >"$log" 2>&1 &
  local pid=$!
  for _ in $(seq 100); do grep -q '^ready' "$log" 2>/dev/null && break; sleep 0.1; done
  grep -q '^ready' "$log" || { echo "screenshots: $name: window never came up" >&2; cat "$log" >&2; kill "$pid" || true; return 1; }
  sleep 0.5
  read -r _ x y w h < <(grep "^$which " "$log" | tail -n 1)
  "$import" -window root "$out/$name-screen.png"
  "$convert" "$out/$name-screen.png" -crop "${w}x${h}+${x}+${y}" +repage -strip "$out/$name.png"
  rm -f "$out/$name-screen.png"
  wait "$pid"
  echo "screenshots: $out/$name.png (${w}x${h})"
}

shoot editor-65-on editor --scale 0.65
shoot editor-65-off editor --scale 0.65 --click-tube
shoot editor-100-on editor --scale 1.0
shoot editor-100-off editor --scale 1.0 --click-tube
shoot editor-100-on-x2 editor --scale 1.0 --display-scale 2
shoot editor-100-off-x2 editor --scale 1.0 --display-scale 2 --click-tube
shoot about about --scale 1.0 --about

cp "$out/editor-100-on.png" "$here/docs/screenshot.png"
echo "screenshots: docs/screenshot.png"

# The logo, the TUBE caption and the tube at display scale 2: the earlier build on the left.
if [ -n "${QRV_BEFORE_HOST:-}" ]; then
  for tube in on off; do
    clicks=(); [ "$tube" = off ] && clicks=(--click-tube)
    SHOT_HOST="$QRV_BEFORE_HOST" shoot "before-editor-100-$tube-x2" editor --scale 1.0 --display-scale 2 "${clicks[@]}"
    "$convert" \( "$out/before-editor-100-$tube-x2.png" -crop 560x810+464+36 +repage \) \
               \( "$out/editor-100-$tube-x2.png" -crop 560x810+464+36 +repage \) \
               -bordercolor white -border 4 +append -strip "$here/docs/display-scale-2-tube-$tube.png"
    echo "screenshots: docs/display-scale-2-tube-$tube.png"
  done
fi

bash "$here/scripts/build.sh" "$tree" -- QRVVocalPreamp_Standalone qrv_close_window
QRV_TEST_DISPLAYS="71 99" "$here/tests/standalone/app-test.sh" no-device \
  "$(find "$here/build/$tree" -type f -name qrv-vocal-preamp -perm -u+x | head -n 1)" \
  "$here/build/$tree/tests/standalone/qrv_close_window" "$out/standalone" --screenshot "$here/docs/standalone.png"
QRV_TEST_DISPLAYS="71 99" "$here/tests/standalone/presets-test.sh" \
  "$(find "$here/build/$tree" -type f -name qrv-vocal-preamp -perm -u+x | head -n 1)" \
  "$here/build/$tree/tests/standalone/qrv_close_window" "$out/standalone" "$here/resources/presets" \
  "$here/tests/stored/1.0.0/presets/My Voicing.vstpreset" --screenshot "$here/docs/standalone-presets.png"
