#!/usr/bin/env bash
# Draws the editor's six pictures (each at 1x and at 2x, "name@2x.png") and the app's icons again into
# resources/ with the generator in tools/artwork.
# Usage: scripts/make-artwork.sh [build tree name, default "dev"]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="${1:-dev}"

bash "$here/scripts/build.sh" "$tree" -- qrv_artwork
generator="$(find "$here/build/$tree" -type f -name qrv_artwork -perm -u+x | head -n 1)"
[ -n "$generator" ] || { echo "make-artwork: generator not built" >&2; exit 1; }
"$generator" "$here/resources"
ls -l "$here/resources"
