#!/usr/bin/env bash
# Installs the Debian package the way a user does (apt-get install ./file.deb), checks that it
# works where it landed (LV2 hosts find the plug-in, the app's libraries resolve and it starts),
# then purges it and checks that nothing of it is left. It changes the system, so it needs root
# and runs on its own, after the test suites (scripts/test.sh), never beside them: while it is
# installed, a second copy of the plug-in would be visible to every other test's host.
# Usage: ci-package.sh [build tree, default build/release]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="${1:-$here/build/release}"
package=qrv-vocal-preamp

if [ "$(id -u)" -ne 0 ]; then
  echo "ci-package: skipped, installing a package needs root"
  exit 0
fi
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
  echo "ci-package: skipped, $package is installed on this machine already; remove it first"
  exit 0
fi

fail() { echo "ci-package: FAIL: $*" >&2; exit 1; }
start=$(date +%s)
work="$(mktemp -d)"
cleanup() {
  dpkg-query -W "$package" >/dev/null 2>&1 && apt-get purge -y -q "$package" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

deb="$(bash "$here/tests/packaging/build-deb.sh" "$tree" "$work/deb" | tail -n 1)"
# The package's paths, and which of its folders the system has already (those stay).
dpkg-deb --contents "$deb" | sed -E 's/^([^ ]+ +){5}//; s|^\./|/|; s|/$||' | grep -v '^$' >"$work/paths"
while IFS= read -r path; do [ -e "$path" ] && echo "$path"; done <"$work/paths" >"$work/present-before"
env -u LV2_PATH lv2ls | LC_ALL=C sort >"$work/lv2-before"

DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
dpkg-query -W -f='${Status}' "$package" | grep -q 'install ok installed' || fail "not installed"
while IFS= read -r path; do [ -e "$path" ] || fail "$path missing after install"; done <"$work/paths"

# LV2 hosts see the plug-in from its system folder, with no LV2_PATH.
if grep -q '^/usr/lib/lv2/' "$work/paths"; then
  added="$(env -u LV2_PATH lv2ls | LC_ALL=C sort | comm -13 "$work/lv2-before" -)"
  [ "$(wc -l <<<"$added")" -eq 1 ] && [ -n "$added" ] || fail "lv2ls does not list exactly one new plug-in: '$added'"
  env -u LV2_PATH lv2info "$added" >"$work/lv2info.txt" || fail "lv2info cannot read $added"
  # The presets travel in the bundle: "Default" and the four factory presets, each once.
  presets="$(sed -n '/^[[:space:]]*Presets:/,/^[[:space:]]*$/p' "$work/lv2info.txt" | sed '1d; /^[[:space:]]*$/d; s/^[[:space:]]*//' | LC_ALL=C sort | paste -sd '|')"
  [ "$presets" = "Broadcast Presence|Clean Reference|De-boomed Close Mic|Default|Gentle Warmth" ] \
    || fail "lv2info lists the installed bundle's presets as '$presets'"
  echo "ci-package: lv2ls finds $added, lv2info its five presets"
fi

# The app's libraries all resolve, and it starts (with no display it says so and ends with 1).
! ldd /usr/bin/qrv-vocal-preamp | grep -q 'not found' || fail "unresolved libraries: $(ldd /usr/bin/qrv-vocal-preamp | grep 'not found')"
set +e
env -u DISPLAY HOME="$work" JACK_NO_START_SERVER=1 timeout 20 qrv-vocal-preamp >"$work/app.log" 2>&1
status=$?
set -e
[ "$status" -eq 1 ] && grep -q 'no display' "$work/app.log" || { cat "$work/app.log" >&2; fail "the installed app did not start as expected (status $status)"; }

DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$package" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; fail "apt-get purge failed"; }
! dpkg-query -W "$package" >/dev/null 2>&1 || fail "dpkg still knows $package after purge"
while IFS= read -r path; do
  grep -qxF "$path" "$work/present-before" || [ ! -e "$path" ] || fail "$path is left after purge"
done <"$work/paths"
env -u LV2_PATH lv2ls | LC_ALL=C sort | cmp -s - "$work/lv2-before" || fail "lv2ls lists other plug-ins than before"

echo "ci-package: installed, checked and purged $(basename "$deb") without a trace ($(( $(date +%s) - start )) s)"
