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
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=app-session.sh
source "$here/app-session.sh"
skip_if_sound_card
start_x_server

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
    start_jack_server
    quit_how=sigint ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac

start_app
sleep 1  # let the notice come up and everything paint

title="$(xwininfo -id "$window" | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')"
notice="$(find_window "No audio device is open")"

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

# A picture of the window and the notice.
read -r left top right bottom < <(geometry "$window")
if [ -n "$notice" ]; then
  read -r l t r b < <(geometry "$notice")
  left=$(( l < left ? l : left )) top=$(( t < top ? t : top ))
  right=$(( r > right ? r : right )) bottom=$(( b > bottom ? b : bottom ))
fi
photograph "$left" "$top" "$right" "$bottom" "$work/window.png"
[ -z "$screenshot_copy" ] || cp "$work/window.png" "$screenshot_copy"

quit_app "$quit_how"

echo "PASS ($case_name): window '$title'${notice:+ and its notice} on $display; quit by $quit_how with status 0"
