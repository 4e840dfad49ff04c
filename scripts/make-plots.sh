#!/usr/bin/env bash
# Measures the processor and draws the pictures in docs/ again (data in docs/data/), with
# tools/analyze and gnuplot. The test Pictures.DrawnAndInStepWithDocs fails when they are stale.
# Usage: scripts/make-plots.sh [build tree name, default "release"]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="${1:-release}"

bash "$here/scripts/build.sh" "$tree" -- qrv_analyze
"$here/build/$tree/tools/analyze/qrv-analyze" "$here/docs"
