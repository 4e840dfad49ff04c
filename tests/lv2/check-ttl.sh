#!/usr/bin/env bash
# lv2_validate over every TTL file of the built bundle (the factory presets' too), from a copy in a folder without spaces:
# the script does not quote its arguments and silently skips such files. A second copy carrying
# one known error (a port property on a parameter) must fail with exactly that error, which shows
# that the files were read and checked.
# Usage: check-ttl.sh <bundle> <plug-in URI>
set -euo pipefail
bundle="$1"
uri="$2"
work="$(mktemp -d /tmp/qrv-lv2-validate.XXXXXX)"
trap 'rm -rf "$work"' EXIT

cp -r "$bundle" "$work/clean"
cp -r "$bundle" "$work/damaged"
printf '\n<%s:preampEnabled> <http://lv2plug.in/ns/lv2core#portProperty> <http://lv2plug.in/ns/lv2core#toggled> .\n' \
  "$uri" >> "$work/damaged/dsp.ttl"

for kind in clean damaged; do
  files=("$work/$kind"/*.ttl)
  [ "${#files[@]}" -eq 7 ] || { echo "FAIL: expected manifest.ttl, dsp.ttl, ui.ttl and four presets, found ${files[*]}"; exit 1; }
  lv2_validate "${files[@]}" > "$work/$kind.log" 2>&1 || true
  grep -E '^Found [0-9]+ errors? among' "$work/$kind.log" | tee "$work/$kind.summary"
done

clean="$(cat "$work/clean.summary")"
damaged="$(cat "$work/damaged.summary")"
[[ "$clean" =~ ^Found\ 0\ errors\ among\ ([0-9]+)\ files ]] \
  || { echo "FAIL: the bundle has errors:"; cat "$work/clean.log"; exit 1; }
files_checked="${BASH_REMATCH[1]}"
[[ "$damaged" == "Found 1 errors among $files_checked files"* ]] \
  || { echo "FAIL: the damaged copy was not caught: $damaged"; cat "$work/damaged.log"; exit 1; }
grep -q "Subject not in domain <http://lv2plug.in/ns/lv2core#Port>" "$work/damaged.log" \
  || { echo "FAIL: the damaged copy failed for another reason"; cat "$work/damaged.log"; exit 1; }
echo "lv2_validate: 0 errors in the bundle's TTL files; the planted error was found"
