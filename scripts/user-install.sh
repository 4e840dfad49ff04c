#!/usr/bin/env bash
# Installs the product from a build tree into the user's home folder, or takes it away again:
#     user-install.sh install <build tree>    (scripts/install.sh builds, then calls this)
#     user-install.sh uninstall               (scripts/uninstall.sh)
# The build tree's install component "product" (cmake/QRVPackaging.cmake) is staged under a
# temporary prefix, and its folders go where hosts and desktops look in a home folder:
#     lib/vst3/*            ~/.vst3/                 share/vst3/presets/*   ~/.vst3/presets/
#     lib/lv2/*             ~/.lv2/                  bin/*                  ~/.local/bin/
#     share/applications, share/icons, share/man     $XDG_DATA_HOME (~/.local/share)
#     share/pipewire/*      $XDG_CONFIG_HOME/pipewire/ (~/.config)   lib/systemd/user/*   $XDG_CONFIG_HOME/systemd/user/
#     share/doc             not installed (the licence and changelog stay with the source)
# A staged file outside these folders stops the installation before anything is copied.
# Every file and folder that install creates is listed in a manifest,
#     $XDG_DATA_HOME/qrv-vocal-preamp/installed-files
# as it goes; uninstall removes those files, then those folders if they are empty, and nothing
# else. Installing again first takes the previous installation away. The plug-in bundles are this
# product's by name: one already there (say, copied by hand) is replaced. The PipeWire
# configuration is the user's to edit (its knobs), so uninstall removes it only if it is as
# installed, and install leaves one already there (an edited copy that an earlier uninstall kept,
# or the user's own) as it is.
set -euo pipefail

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
config_home="${XDG_CONFIG_HOME:-$HOME/.config}"
manifest_dir="$data_home/qrv-vocal-preamp"
manifest="$manifest_dir/installed-files"

tilde() { local p="$1"; [[ "$p" == "$HOME"/* ]] && p="~/${p#"$HOME"/}"; printf '%s' "$p"; }

# destination <staged path relative to the prefix>: prints where it goes (nothing: not
# installed); fails for a path with no place in a home folder.
destination() {
  case "$1" in
    lib/vst3/*)             printf '%s' "$HOME/.vst3/${1#lib/vst3/}" ;;
    lib/lv2/*)              printf '%s' "$HOME/.lv2/${1#lib/lv2/}" ;;
    share/vst3/presets/*)   printf '%s' "$HOME/.vst3/presets/${1#share/vst3/presets/}" ;;
    bin/*)                  printf '%s' "$HOME/.local/bin/${1#bin/}" ;;
    share/applications/* | share/icons/* | share/man/*)
                            printf '%s' "$data_home/${1#share/}" ;;
    share/pipewire/*)       printf '%s' "$config_home/pipewire/${1#share/pipewire/}" ;;
    lib/systemd/user/*)     printf '%s' "$config_home/systemd/user/${1#lib/systemd/user/}" ;;
    share/doc/*)            ;;
    *)                      return 1 ;;
  esac
}

# What the user is told about a staged path: "<what> <installed item>", a bundle or preset
# folder as a whole.
item() {
  local what top
  case "$1" in
    lib/vst3/*)           what="VST3 plug-in";  top="lib/vst3/$(cut -d/ -f3 <<<"$1")" ;;
    lib/lv2/*)            what="LV2 plug-in";   top="lib/lv2/$(cut -d/ -f3 <<<"$1")" ;;
    share/vst3/presets/*) what="VST3 presets";  top="share/vst3/presets/$(cut -d/ -f4-5 <<<"$1")" ;;
    bin/*)                what="program";       top="$1" ;;
    share/applications/*) what="menu entry";    top="$1" ;;
    share/icons/*)        what="icon";          top="$1" ;;
    share/man/*)          what="manual page";   top="$1" ;;
    share/pipewire/*)     what="PipeWire mic";  top="$1" ;;
    lib/systemd/user/*)   what="user service";  top="$1" ;;
    *)                    return 0 ;;
  esac
  printf '%-14s %s\n' "$what" "$(tilde "$(destination "$top")")"
}

# new_folders <folder>: the folders that making it would create, outermost first.
new_folders() {
  local folder="$1"
  while [ ! -d "$folder" ]; do printf '%s\n' "$folder"; folder="$(dirname "$folder")"; done | tac
}

# make_folder <folder>: creates it and any missing parent, recording each one in the manifest.
make_folder() {
  new_folders "$1" | sed 's/^/d /' >>"$manifest"
  mkdir -p "$1"
}

uninstall() {
  if [ ! -f "$manifest" ]; then
    echo "Nothing to uninstall: no $(tilde "$manifest")"
    return 0
  fi
  local kind path sum removed=0 folders=()
  while IFS= read -r line; do
    kind="${line%% *}" path="${line#* }"
    case "$kind" in
      f) if [ -f "$path" ] || [ -L "$path" ]; then rm -f "$path"; removed=$((removed + 1)); fi ;;
      c) sum="${path%% *}" path="${path#* }"
         if [ -f "$path" ] && [ "$(sha256sum <"$path" | cut -d' ' -f1)" = "$sum" ]; then
           rm -f "$path"; removed=$((removed + 1))
         elif [ -f "$path" ]; then
           echo "Kept $(tilde "$path"): it has been changed since it was installed."
         fi ;;
      d) folders=("$path" "${folders[@]}") ;;
    esac
  done <"$manifest"
  rm -f "$manifest"
  for path in "${folders[@]}"; do rmdir "$path" 2>/dev/null || true; done
  echo "Removed the $removed files that install had put in place, and the folders it had made (when empty)."
}

stage=""
install_from() {
  local tree="$1" rel dest top
  [ -f "$tree/cmake_install.cmake" ] || { echo "user-install: no build tree at $tree" >&2; exit 1; }
  [ ! -f "$manifest" ] || uninstall >/dev/null

  stage="$(mktemp -d)"
  trap 'rm -rf "$stage"' EXIT
  cmake --install "$tree" --component product --prefix "$stage" >/dev/null

  local staged=()
  while IFS= read -r rel; do staged+=("$rel"); done < <(cd "$stage" && find . -type f -printf '%P\n' | LC_ALL=C sort)
  for rel in "${staged[@]}"; do
    destination "$rel" >/dev/null || { echo "user-install: no place in a home folder for $rel" >&2; exit 1; }
  done

  # The manifest first, so that a failure part way leaves a list that uninstall can use.
  local manifest_folders
  manifest_folders="$(new_folders "$manifest_dir")"
  mkdir -p "$manifest_dir"
  [ -z "$manifest_folders" ] || sed 's/^/d /' <<<"$manifest_folders" >"$manifest"
  touch "$manifest"

  for rel in "${staged[@]}"; do
    case "$rel" in
      lib/vst3/*/* | lib/lv2/*/*)
        top="$(destination "$(cut -d/ -f1-3 <<<"$rel")")"
        [ ! -e "$top" ] || rm -rf "$top" ;;
    esac
  done

  local kept=()
  for rel in "${staged[@]}"; do
    dest="$(destination "$rel")"
    [ -n "$dest" ] || continue
    case "$rel" in
      share/pipewire/*)
        if [ -e "$dest" ]; then kept+=("$dest"); continue; fi
        make_folder "$(dirname "$dest")"
        cp --preserve=mode "$stage/$rel" "$dest"
        printf 'c %s %s\n' "$(sha256sum <"$dest" | cut -d' ' -f1)" "$dest" >>"$manifest" ;;
      *)
        make_folder "$(dirname "$dest")"
        cp --preserve=mode "$stage/$rel" "$dest"
        printf 'f %s\n' "$dest" >>"$manifest" ;;
    esac
  done
  printf 'f %s\n' "$manifest" >>"$manifest"

  # A menu entry must name the program by its full path: ~/.local/bin is not always on the PATH
  # of the desktop session.
  for rel in "${staged[@]}"; do
    case "$rel" in
      share/applications/*.desktop)
        sed -i -e "s|^Exec=\([^/].*\)|Exec=$HOME/.local/bin/\1|" -e "s|^TryExec=\([^/].*\)|TryExec=$HOME/.local/bin/\1|" \
          "$(destination "$rel")" ;;
    esac
  done

  echo "Installed QRV Vocal Preamp:"
  for rel in "${staged[@]}"; do item "$rel"; done | uniq | sed 's/^/  /'
  for dest in "${kept[@]}"; do echo "  Kept your $(tilde "$dest") as it is (the shipped one: packaging/$(basename "$dest"))."; done
  echo "  (list of files: $(tilde "$manifest"); scripts/uninstall.sh removes them)"
  if printf '%s\n' "${staged[@]}" | grep -q '^share/pipewire/'; then
    echo "  The \"QRV Vocal Preamp\" microphone for every app (PipeWire) is not turned on. To turn it on:"
    echo "    systemctl --user enable --now qrv-vocal-preamp-mic   # now and at every login"
    echo "    pipewire -c qrv-vocal-preamp-mic.conf                 # until Ctrl+C"
  fi
  case ":$PATH:" in
    *":$HOME/.local/bin:"*) ;;
    *) echo "  Note: ~/.local/bin is not on your PATH; start the app as ~/.local/bin/qrv-vocal-preamp or from the menu." ;;
  esac
}

case "${1:-}" in
  install)   install_from "$(cd "${2:?usage: user-install.sh install <build tree>}" && pwd)" ;;
  uninstall) uninstall ;;
  *)         echo "usage: user-install.sh install <build tree> | uninstall" >&2; exit 2 ;;
esac
