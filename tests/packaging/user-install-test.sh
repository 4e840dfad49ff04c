#!/usr/bin/env bash
# The installation into a home folder (scripts/user-install.sh, which scripts/install.sh and
# scripts/uninstall.sh call), in home folders of the test's own: one empty, one where other
# plug-ins and programs already live. Install (run twice in the second, as a re-run would) must
# put exactly the expected files (and the folders they need) in place and print where; the menu
# entry must be valid and start the installed program; uninstall must leave the home folder
# exactly as it was. Last, the PipeWire configuration, which is the user's to edit: an edited copy
# outlives uninstall and a new install.
# Usage: user-install-test.sh <source folder> <build tree> <work folder> <VST3 bundle>
#                             <LV2 bundle or "none"> <program>...
set -euo pipefail
source="$1" tree="$2" work="$3" vst3="$4" lv2="$5"
shift 5
[ "$lv2" != none ] || lv2=""
. "$source/tests/packaging/expected-files.sh"
unset XDG_DATA_HOME XDG_CONFIG_HOME

fail() { echo "FAIL ($case_name): $*" >&2; exit 1; }

# Every entry of the home folder with its kind, and every file's checksum.
snapshot() {
  (cd "$HOME" && find . -mindepth 1 -printf '%y %P\n' | LC_ALL=C sort && find . -type f -exec md5sum {} + | LC_ALL=C sort)
}

# Where the README says each installed file goes in a home folder (nothing: not installed there).
home_path() {
  case "$1" in
    lib/vst3/*)           echo ".vst3/${1#lib/vst3/}" ;;
    lib/lv2/*)            echo ".lv2/${1#lib/lv2/}" ;;
    share/vst3/presets/*) echo ".vst3/presets/${1#share/vst3/presets/}" ;;
    bin/*)                echo ".local/bin/${1#bin/}" ;;
    share/pipewire/*)     echo ".config/pipewire/${1#share/pipewire/}" ;;
    lib/systemd/user/*)   echo ".config/systemd/user/${1#lib/systemd/user/}" ;;
    share/doc/*)          ;;
    share/*)              echo ".local/share/${1#share/}" ;;
  esac
}

populate_empty() { :; }
populate_others() {
  mkdir -p "$HOME/.vst3/Other Plugin.vst3/Contents/x86_64-linux" "$HOME/.lv2/other.lv2" "$HOME/.local/bin" \
           "$HOME/.local/share/applications" "$HOME/.local/share/icons/hicolor/48x48/apps" "$HOME/.local/share/man/man1"
  echo module >"$HOME/.vst3/Other Plugin.vst3/Contents/x86_64-linux/Other Plugin.so"
  echo '@prefix lv2: <http://lv2plug.in/ns/lv2core#> .' >"$HOME/.lv2/other.lv2/manifest.ttl"
  printf '#!/bin/sh\n' >"$HOME/.local/bin/other-tool"
  chmod +x "$HOME/.local/bin/other-tool"
  printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other-tool\n' >"$HOME/.local/share/applications/other.desktop"
  echo png >"$HOME/.local/share/icons/hicolor/48x48/apps/other.png"
  echo man >"$HOME/.local/share/man/man1/other-tool.1"
}

for case_name in empty others; do
  export HOME="$work/$case_name/home"
  rm -rf "$work/$case_name"
  mkdir -p "$HOME"
  "populate_$case_name"
  before="$(snapshot)"
  entries_before="$(cd "$HOME" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort)"

  # Where other things live, install runs a second time over the first, as a re-run does.
  if [ "$case_name" = others ]; then
    bash "$source/scripts/user-install.sh" install "$tree" >/dev/null || fail "the first install failed"
  fi
  bash "$source/scripts/user-install.sh" install "$tree" >"$work/$case_name/install.log" || fail "install failed"

  # Exactly the expected files, and the folders holding them that were not there before.
  expected="$(
    { expected_files "$vst3" "$lv2" "$source" "$@" | while IFS= read -r rel; do home_path "$rel"; done
      echo ".local/share/qrv-vocal-preamp/installed-files"; } | grep . | while IFS= read -r path; do
      echo "$path"
      folder="$(dirname "$path")"
      while [ "$folder" != . ]; do
        grep -qxF "$folder" <<<"$entries_before" || echo "$folder"
        folder="$(dirname "$folder")"
      done
    done | LC_ALL=C sort -u)"
  added="$(cd "$HOME" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | comm -13 <(echo "$entries_before") -)"
  [ "$added" = "$expected" ] || fail "install put other files in place than expected:
$(diff <(echo "$expected") <(echo "$added") || true)"

  for shown in "~/.vst3/$(basename "$vst3")" "~/.local/bin/qrv-vocal-preamp" \
               "~/.local/share/applications/qrv-vocal-preamp.desktop" "~/.config/pipewire/qrv-vocal-preamp-mic.conf" \
               "~/.config/systemd/user/qrv-vocal-preamp-mic.service" ${lv2:+"~/.lv2/$(basename "$lv2")"}; do
    grep -qF "$shown" "$work/$case_name/install.log" || fail "install did not say that it put $shown in place"
  done

  entry="$HOME/.local/share/applications/qrv-vocal-preamp.desktop"
  desktop-file-validate "$entry" || fail "the menu entry is not valid"
  [ "$(sed -n 's/^Exec=//p' "$entry")" = "$HOME/.local/bin/qrv-vocal-preamp" ] \
    || fail "the menu entry does not start the installed program"
  [ -x "$HOME/.local/bin/qrv-vocal-preamp" ] || fail "the installed program is not executable"

  bash "$source/scripts/user-install.sh" uninstall >/dev/null || fail "uninstall failed"
  [ "$(snapshot)" = "$before" ] || fail "uninstall did not leave the home folder as it was:
$(diff <(echo "$before") <(snapshot) || true)"
  echo "PASS ($case_name): $(wc -l <<<"$added") entries added, all removed again"
done

case_name=edited
export HOME="$work/$case_name/home"
rm -rf "$work/$case_name"
mkdir -p "$HOME"
config="$HOME/.config/pipewire/qrv-vocal-preamp-mic.conf"
shown="~/.config/pipewire/qrv-vocal-preamp-mic.conf"
bash "$source/scripts/user-install.sh" install "$tree" >/dev/null || fail "install failed"
[ -f "$config" ] || fail "install did not put $shown in place"
grep -qE '^ *input *= *[0-9.]+ *$' "$config" || fail "$shown sets no input knob"
sed -i -E 's/^( *input *= *)[0-9.]+ *$/\17/' "$config"
edited="$(cat "$config")"

bash "$source/scripts/user-install.sh" uninstall >"$work/$case_name/uninstall.log" || fail "uninstall failed"
[ -f "$config" ] && [ "$(cat "$config")" = "$edited" ] || fail "uninstall removed or changed the edited $shown"
grep -qF "Kept $shown" "$work/$case_name/uninstall.log" || fail "uninstall did not say that it kept $shown"
left="$(cd "$HOME" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort)"
[ "$left" = "$(printf '.config\n.config/pipewire\n.config/pipewire/qrv-vocal-preamp-mic.conf')" ] \
  || fail "uninstall left more than the edited configuration: $left"

bash "$source/scripts/user-install.sh" install "$tree" >"$work/$case_name/install.log" || fail "the second install failed"
[ "$(cat "$config")" = "$edited" ] || fail "install overwrote the edited $shown"
grep -qF "Kept your $shown" "$work/$case_name/install.log" || fail "install did not say that it kept $shown"
bash "$source/scripts/user-install.sh" uninstall >/dev/null || fail "the second uninstall failed"
[ "$(cat "$config")" = "$edited" ] || fail "the second uninstall removed the edited $shown"
echo "PASS (edited): the edited configuration outlived uninstall, install and uninstall"
