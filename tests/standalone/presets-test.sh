#!/usr/bin/env bash
# The presets in the standalone app's Options menu, used as a person uses them: the app on a private
# X server with a JACK server of its own (dummy driver), in a home folder whose per-user VST3 preset
# folder holds one user preset and one damaged file; the menu opened with the mouse, items chosen
# with the keyboard (xdotool). Checks, in order:
#   - the factory preset "Broadcast Presence" loads: the app reports the knobs it then holds;
#   - the damaged file is refused: a message window says so, and the settings stay as they were
#     (the next step proves it);
#   - "Save current settings as a preset..." writes a new file into the per-user folder, byte for
#     byte the factory file of the settings it holds;
#   - the user's own preset loads, with its own values;
#   - the app quits with status 0.
# Usage: presets-test.sh <app> <close-window helper> <work folder> <factory preset folder>
#                        <user preset file> [--screenshot FILE]
set -euo pipefail
case_name=presets app="$1" close_window="$2" work="$3/presets" factory="$4" user_preset="$5"
screenshot_copy=""
[ "${6:-}" = "--screenshot" ] && screenshot_copy="$7"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=app-session.sh
source "$here/app-session.sh"
skip_if_sound_card
start_x_server
start_jack_server

user_folder="$HOME/.vst3/presets/Tovren Audio International/QRV Vocal Preamp"
mkdir -p "$user_folder"
cp "$user_preset" "$user_folder/My Voicing.vstpreset"
head -c 100 "$factory/Gentle Warmth.vstpreset" >"$user_folder/Broken.vstpreset"

start_app
sleep 1

# Opens the Options menu (the button at the left of the window's own title bar) and chooses the
# n-th item that can be chosen. The menu opens under the pointer, with its first item highlighted.
choose() {
  local n="$1"
  xdotool mousemove --window "$window" 30 14 click 1
  sleep 0.7
  [ "$n" -le 1 ] || xdotool key --repeat "$((n - 1))" --delay 50 Down
  [ "${2:-}" = "--photograph" ] && photograph_menu
  xdotool key Return
  sleep 0.7
}

photograph_menu() {
  read -r left top right bottom < <(geometry "$window")
  photograph "$left" "$top" "$right" "$bottom" "$work/menu.png"
  [ -z "$screenshot_copy" ] || cp "$work/menu.png" "$screenshot_copy"
}

# The app reports each action once it is done; on a busy machine that may take a while.
expect_log() {
  for _ in $(seq 100); do
    grep -qF "qrv-vocal-preamp: $1" "$work/app.log" && return 0
    sleep 0.1
  done
  fail "the app did not report: $1"
}

# The four framework items, then the factory presets, then the user's (sorted), then Save.
choose 6 --photograph
expect_log 'preset "Broadcast Presence" loaded: TUBE on, EQ 1.5, INPUT 6 dB, OUTPUT 0 dB'

choose 9
expect_log 'preset "Broken" not loaded: it is damaged'
message="$(wait_for_window "Preset not loaded")"
[ -n "$message" ] || fail "no message window says that the preset was not loaded"
xdotool key Return
sleep 0.5
[ -z "$(find_window "Preset not loaded")" ] || fail "the message window did not close"

choose 11
dialog="$(wait_for_window "Save current settings as a preset")"
[ -n "$dialog" ] || fail "no window asks for the preset's name"
# With no window manager, the keyboard goes where the X server's focus is: give it to the dialog.
xdotool windowfocus --sync "$dialog"
# The dialog gives its text field the keyboard focus once it is shown; typing before that is lost.
sleep 0.5
xdotool type --delay 20 "From the App"
xdotool key Return
sleep 0.5
saved="$user_folder/From the App.vstpreset"
expect_log "preset \"From the App\" saved: $saved"
cmp "$saved" "$factory/Broadcast Presence.vstpreset" \
  || fail "the saved preset is not the factory file of the settings the app held"

# Now Broken, From the App, My Voicing.
choose 11
expect_log 'preset "My Voicing" loaded: TUBE on, EQ 2.7, INPUT 8 dB, OUTPUT 4 dB'

quit_app sigterm
echo "PASS (presets): factory and user presets loaded, a damaged one refused, the settings saved as a preset"
