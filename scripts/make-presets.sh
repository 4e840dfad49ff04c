#!/usr/bin/env bash
# Writes the factory presets in resources/presets/ again, each saved by the built plug-in itself
# through the framework's VST3 host layer (tools/presets). The table of presets is
# source/presets/FactoryPresets.h.
# Usage: scripts/make-presets.sh [build tree name, default "release"]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="${1:-release}"

bash "$here/scripts/build.sh" "$tree" -- qrv_make_presets
"$here/build/$tree/tools/render/qrv_make_presets" "$here/resources/presets"
