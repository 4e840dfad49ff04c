#!/usr/bin/env bash
# The Debian package holds exactly the product's files under /usr (no tests, tools, framework
# files or libraries), and its dependencies were found by dpkg-shlibdeps.
# Usage: deb-contents-test.sh <package folder> <source folder> <VST3 bundle> <LV2 bundle or "none">
#                             <program>...
set -euo pipefail
out="$1" source="$2" vst3="$3" lv2="$4"
shift 4
[ "$lv2" != none ] || lv2=""
. "$source/tests/packaging/expected-files.sh"
deb="$(ls "$out"/*.deb)"

# dpkg-deb --contents: mode, owner, size, date, time, then the path; folders end in "/".
actual="$(dpkg-deb --contents "$deb" | sed -E 's/^([^ ]+ +){5}//' | grep -v '/$' | LC_ALL=C sort)"
expected="$(expected_files "$vst3" "$lv2" "$source" "$@" | sed 's|^|./usr/|')"
if [ "$actual" != "$expected" ]; then
  echo "FAIL: the package holds other files than expected:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi

depends="$(dpkg-deb --field "$deb" Depends)"
# A versioned libc6 is dpkg-shlibdeps's work; Xlib is opened at run time and so listed by hand.
for wanted in "libc6 (>= " "libasound2 (>= " "libx11-6"; do
  grep -qF "$wanted" <<<"$depends" || { echo "FAIL: Depends lacks '$wanted': $depends" >&2; exit 1; }
done
echo "PASS: $(wc -l <<<"$actual") files, as expected; Depends: $depends"
