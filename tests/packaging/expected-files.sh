# Sourced by the packaging tests: the product's installed files, relative to an install prefix,
# one a line, sorted, written independently of the install rules that they check.
# expected_files <VST3 bundle in the build tree> <LV2 bundle in the build tree, or "">
#                <source folder> <program>...
expected_files() {
  local vst3="$1" lv2="$2" source="$3"
  shift 3
  {
    (cd "$vst3" && find . -type f -printf "lib/vst3/$(basename "$vst3")/%P\n")
    [ -z "$lv2" ] || (cd "$lv2" && find . -type f -printf "lib/lv2/$(basename "$lv2")/%P\n")
    for program in "$@"; do echo "bin/$program"; echo "share/man/man1/$program.1.gz"; done
    for preset in "$source"/resources/presets/*.vstpreset; do
      [ -e "$preset" ] || continue
      echo "share/vst3/presets/Tovren Audio International/QRV Vocal Preamp/$(basename "$preset")"
    done
    echo share/applications/qrv-vocal-preamp.desktop
    echo share/icons/hicolor/48x48/apps/qrv-vocal-preamp.png
    echo share/icons/hicolor/256x256/apps/qrv-vocal-preamp.png
    echo share/pipewire/qrv-vocal-preamp-mic.conf
    echo lib/systemd/user/qrv-vocal-preamp-mic.service
    echo share/doc/qrv-vocal-preamp/copyright
    echo share/doc/qrv-vocal-preamp/changelog.gz
  } | LC_ALL=C sort
}
