#!/usr/bin/env bash
# The Debian package is for the architecture the tree was built for, and so is every program and
# module in it: dpkg-deb's Architecture field, then `file` and the ELF header's machine
# (`readelf -h`) of each binary. Exactly four binaries: the VST3 module (in the bundle's folder
# for that processor), the LV2 module, the app and qrv-render.
# Usage: deb-architecture-test.sh <package folder> <Debian architecture> <VST3 folder name>
#                                 <what `file` says> <readelf's machine>
set -euo pipefail
out="$1" arch="$2" vst3_folder="$3" file_says="$4" machine="$5"
deb="$(ls "$out"/*.deb)"
fail() { echo "FAIL: $*" >&2; exit 1; }

field="$(dpkg-deb --field "$deb" Architecture)"
[ "$field" = "$arch" ] || fail "Architecture is '$field', not '$arch'"
# Each command's output is taken whole before grep reads it: with pipefail, grep -q leaving a
# pipe early would fail the writer with SIGPIPE.
info="$(dpkg-deb --info "$deb")"
grep -qx " Architecture: $arch" <<< "$info" || fail "dpkg-deb --info does not show Architecture: $arch"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
binaries=()
while IFS= read -r -d '' path; do
  if grep -q '^ELF' <<< "$(file -b "$path")"; then binaries+=("$path"); fi
done < <(find "$work" -type f -print0)

[ "${#binaries[@]}" -eq 4 ] || fail "${#binaries[@]} binaries in the package, not 4: ${binaries[*]#"$work"}"
for path in "${binaries[@]}"; do
  name="${path#"$work"}"
  says="$(file -b "$path")"
  grep -qF "$file_says" <<< "$says" || fail "$name: file says '$says'"
  got="$(readelf -h "$path" | sed -n 's/^ *Machine: *//p')"
  [ "$got" = "$machine" ] || fail "$name: readelf's machine is '$got', not '$machine'"
  echo "$name: $machine"
done
for wanted in "/usr/lib/vst3/QRV Vocal Preamp.vst3/Contents/$vst3_folder/QRV Vocal Preamp.so" \
              "/usr/lib/lv2/QRV Vocal Preamp.lv2/libQRV Vocal Preamp.so" /usr/bin/qrv-vocal-preamp /usr/bin/qrv-render; do
  [ -f "$work$wanted" ] || fail "$wanted is not in the package"
done
echo "PASS: $(basename "$deb"): Architecture $arch, four $machine binaries"
