#!/usr/bin/env bash
# Starts the standalone app on a private X server, in a home folder of its own, with no sound
# card, checks what the user sees, then asks it to quit and expects exit status 0 with its state
# saved. One case per call:
#   no-device          no sound card and no JACK server: a notice says no audio device is open;
#                      quit with SIGTERM
#   unopenable-device  ALSA lists a device that fails to open (an ALSA configuration device on a
#                      card that does not exist: the same open failure a device held by another
#                      program gives): the notice gives ALSA's reason; quit with the window
#                      manager's close request (WM_DELETE_WINDOW)
#   jack-server        a JACK server of the test's own (dummy driver): the app opens it and shows
#                      no notice; quit with SIGINT
# Usage: app-test.sh <case> <app> <close-window helper> <work folder> [--screenshot FILE]
set -euo pipefail
case_name="$1" app="$2" close_window="$3" work="$4/$1"
screenshot_copy=""
[ "${5:-}" = "--screenshot" ] && screenshot_copy="$6"
convert=/usr/bin/convert
import=/usr/bin/import

fail() { echo "FAIL ($case_name): $*" >&2; [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log" >&2; exit 1; }

if compgen -G "/dev/snd/controlC*" >/dev/null; then
  echo "SKIP: this machine has a sound card, so an app without one cannot be staged here"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work/home"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

# The first display of QRV_TEST_DISPLAYS (default 30 to 39) that a new Xvfb gets; Xvfb's own lock
# settles races with other tests.
read -r first last <<<"${QRV_TEST_DISPLAYS:-30 39}"
display=""
for n in $(seq "$first" "$last"); do
  : >"$work/xvfb-ready"
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset -displayfd 3 3>"$work/xvfb-ready" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$work/xvfb-ready" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  if [ -s "$work/xvfb-ready" ]; then display=":$n"; pids+=("$xvfb"); break; fi
  kill "$xvfb" 2>/dev/null || true
done
[ -n "$display" ] || fail "no free X display in $first..$last"

export DISPLAY="$display" HOME="$work/home"
"$close_window" --prepare || fail "cannot prepare the X server's window-manager atoms"
unset XDG_CONFIG_HOME
# A JACK server name of the test's own, so that the app can never meet a user's JACK.
export JACK_DEFAULT_SERVER="qrv-app-test-$$-$case_name" JACK_NO_START_SERVER=1

case "$case_name" in
  no-device)
    expected_reason="No audio device was found"
    quit_how=sigterm ;;
  unopenable-device)
    cat >"$HOME/.asoundrc" <<'ASOUND'
pcm.qrvtest {
    type hw
    card 42
    hint { show on description "QRV test device" }
}
ASOUND
    expected_reason='The audio device "QRV test device" could not be opened (is another program using it?): .'

    quit_how=close-window ;;
  jack-server)
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
    pids+=("$!")
    timeout 10 jack_wait -s "$JACK_DEFAULT_SERVER" -w >/dev/null 2>&1 || fail "the JACK server did not start"
    quit_how=sigint ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac

"$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

# The main window, mapped.
window=""
for _ in $(seq 150); do
  window="$(xwininfo -root -tree 2>/dev/null | awk '/^ *0x[0-9a-f]+ "QRV Vocal Preamp/ {print $1; exit}')"
  if [ -n "$window" ] && xwininfo -id "$window" | grep -q 'Map State: IsViewable'; then break; fi
  window=""
  kill -0 "$app_pid" 2>/dev/null || fail "the app ended before its window appeared"
  sleep 0.1
done
[ -n "$window" ] || fail "no window appeared"
sleep 1  # let the notice come up and everything paint

title="$(xwininfo -id "$window" | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')"
notice="$(xwininfo -root -tree | awk '/^ *0x[0-9a-f]+ "No audio device is open"/ {print $1; exit}')"
if [ -n "$notice" ] && ! xwininfo -id "$notice" | grep -q 'Map State: IsViewable'; then notice=""; fi

if [ "$case_name" = jack-server ]; then
  grep -q '^qrv-vocal-preamp: audio device: JACK ' "$work/app.log" || fail "the app did not open the JACK server"
  [ "$title" = "QRV Vocal Preamp" ] || fail "window title '$title' while a device is open"
  [ -z "$notice" ] || fail "a no-device notice is shown while a device is open"
else
  grep -q "^qrv-vocal-preamp: no audio device is open: .*$expected_reason" "$work/app.log" \
    || fail "the app did not say why no audio device is open"
  [ "$title" = "QRV Vocal Preamp (no audio device open)" ] \
    || fail "window title '$title' does not say that no audio device is open"
  [ -n "$notice" ] || fail "no notice window saying that no audio device is open"
fi

# A picture of the window and the notice: it must hold an image, not a blank area.
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                      /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, x + w, y + h}'; }
read -r left top right bottom < <(geometry "$window")
if [ -n "$notice" ]; then
  read -r l t r b < <(geometry "$notice")
  left=$(( l < left ? l : left )) top=$(( t < top ? t : top ))
  right=$(( r > right ? r : right )) bottom=$(( b > bottom ? b : bottom ))
fi
"$import" -window root "$work/screen.png"
"$convert" "$work/screen.png" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage -strip "$work/window.png"
spread="$("$convert" "$work/window.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)"
awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }' || fail "the window looks blank (grey level spread $spread)"
[ -z "$screenshot_copy" ] || cp "$work/window.png" "$screenshot_copy"

case "$quit_how" in
  sigterm) kill -TERM "$app_pid" ;;
  sigint) kill -INT "$app_pid" ;;
  close-window) "$close_window" "QRV Vocal Preamp" || fail "the close helper found no window" ;;
esac
status=""
for _ in $(seq 100); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    set +e; wait "$app_pid"; status=$?; set -e
    break
  fi
  sleep 0.1
done
[ -n "$status" ] || fail "the app did not quit within 10 s of the request ($quit_how)"
[ "$status" -eq 0 ] || fail "the app quit with status $status after $quit_how"
grep -q 'filterState' "$HOME/.config/qrv-vocal-preamp/settings.xml" 2>/dev/null \
  || fail "no saved state in ~/.config/qrv-vocal-preamp/settings.xml after $quit_how"

echo "PASS ($case_name): window '$title'${notice:+ and its notice} on $display; quit by $quit_how with status 0"
