# Shared by the app's tests (sourced): a private X server, the app started on it in a home folder of
# its own, its main window found, a picture of part of the screen, and a clean quit. The caller sets
# case_name, work, close_window and app.

# Ends the test with the reason and what the app said.
fail() { echo "FAIL ($case_name): $*" >&2; [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log" >&2; exit 1; }

# Skips (exit 77) on a machine with a sound card, where an app without one cannot be staged.
skip_if_sound_card() {
  if compgen -G "/dev/snd/controlC*" >/dev/null; then
    echo "SKIP: this machine has a sound card, so an app without one cannot be staged here"
    exit 77
  fi
}

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }

# The first display of QRV_TEST_DISPLAYS (default 30 to 39) that a new Xvfb gets; Xvfb's own lock
# settles races with other tests. Sets DISPLAY and HOME.
start_x_server() {
  rm -rf "$work"
  mkdir -p "$work/home"
  trap cleanup EXIT
  local first last n xvfb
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
}

start_jack_server() {
  jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
  pids+=("$!")
  timeout 10 jack_wait -s "$JACK_DEFAULT_SERVER" -w >/dev/null 2>&1 || fail "the JACK server did not start"
}

# Starts the app and waits for its main window, mapped: sets app_pid and window.
start_app() {
  "$app" >"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  window=""
  for _ in $(seq 150); do
    window="$(xwininfo -root -tree 2>/dev/null | awk '/^ *0x[0-9a-f]+ "QRV Vocal Preamp/ {print $1; exit}')"
    if [ -n "$window" ] && xwininfo -id "$window" | grep -q 'Map State: IsViewable'; then break; fi
    window=""
    kill -0 "$app_pid" 2>/dev/null || fail "the app ended before its window appeared"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window appeared"
}

# The mapped top-level window with the given title, or nothing.
find_window() {
  local id
  id="$(xwininfo -root -tree | awk -v t="\"$1\"" 'index($0, t) && $1 ~ /^0x/ {print $1; exit}')"
  if [ -n "$id" ] && xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then echo "$id"; fi
}

# Waits up to 5 s for the window with the given title; prints its id, or nothing.
wait_for_window() {
  local id=""
  for _ in $(seq 50); do
    id="$(find_window "$1")"
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

# "left top right bottom" of a window on the screen.
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                      /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, x + w, y + h}'; }

# A picture of the screen's rectangle left top right bottom into FILE; it must hold an image, not
# a blank area.
photograph() {
  local left="$1" top="$2" right="$3" bottom="$4" file="$5" spread
  /usr/bin/import -window root "$work/screen.png"
  /usr/bin/convert "$work/screen.png" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage -strip "$file"
  spread="$(/usr/bin/convert "$file" -colorspace Gray -format '%[fx:standard_deviation]' info:)"
  awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }' || fail "the window looks blank (grey level spread $spread)"
}

# Asks the app to quit (sigterm, sigint or close-window) and expects status 0 with its state saved.
quit_app() {
  local how="$1" status=""
  case "$how" in
    sigterm) kill -TERM "$app_pid" ;;
    sigint) kill -INT "$app_pid" ;;
    close-window) "$close_window" "QRV Vocal Preamp" || fail "the close helper found no window" ;;
  esac
  for _ in $(seq 100); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      set +e; wait "$app_pid"; status=$?; set -e
      break
    fi
    sleep 0.1
  done
  [ -n "$status" ] || fail "the app did not quit within 10 s of the request ($how)"
  [ "$status" -eq 0 ] || fail "the app quit with status $status after $how"
  grep -q 'filterState' "$HOME/.config/qrv-vocal-preamp/settings.xml" 2>/dev/null \
    || fail "no saved state in ~/.config/qrv-vocal-preamp/settings.xml after $how"
}
