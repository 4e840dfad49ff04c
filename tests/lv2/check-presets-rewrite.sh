#!/usr/bin/env bash
# The LV2 presets the build adds to the bundle are the same bytes whenever they are written: the
# preset writer run again over a copy of the built bundle changes no file (the manifest gains no
# second entry), and run over a fresh copy of the framework's manifest it writes the same manifest.
# Usage: check-presets-rewrite.sh <bundle> <plug-in URI> <qrv_lv2_presets>
set -euo pipefail
bundle="$1" uri="$2" writer="$3"
work="$(mktemp -d /tmp/qrv-lv2-presets.XXXXXX)"
trap 'rm -rf "$work"' EXIT

cp -r "$bundle" "$work/again"
"$writer" "$work/again" "$uri"
diff -r "$bundle" "$work/again" || { echo "FAIL: writing the presets again changed the bundle"; exit 1; }

# The framework's own manifest: everything before the blank line ahead of our first entry.
cp -r "$bundle" "$work/fresh"
first="$(grep -nE "^<$uri:(StateString|preset-)" "$bundle/manifest.ttl" | head -n1 | cut -d: -f1)"
[ -n "$first" ] || { echo "FAIL: the manifest lists no preset of ours"; exit 1; }
head -n "$((first - 2))" "$bundle/manifest.ttl" > "$work/fresh/manifest.ttl"
rm "$work/fresh"/preset-*.ttl
"$writer" "$work/fresh" "$uri"
diff -r "$bundle" "$work/fresh" || { echo "FAIL: the presets written afresh differ from the build's"; exit 1; }

count="$(ls "$bundle"/preset-*.ttl | wc -l)"
echo "LV2 presets: $count preset files and the manifest, the same bytes each time they are written"
