#!/usr/bin/env bash
# Cross-builds the arm64 (aarch64) Linux product on this x86-64 machine in build/arm64, with
# Debian's cross compiler and the arm64 libraries of scripts/setup.sh, sharing the compiler cache
# with every other tree (scripts/env.sh). With no targets it builds what the arm64 package holds
# (VST3, LV2, standalone app, qrv-render) and then the package itself,
# build/arm64-package/qrv-vocal-preamp_<version>_arm64.deb.
# Usage: scripts/build-arm64.sh [cmake options...] [-- ninja targets...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

QRV_SETUP_ARM64=1 bash "$here/scripts/setup.sh"

tree="$here/build/arm64"
# The toolchain is fixed when the tree is first configured; other options may be given any time.
first=()
if [ ! -f "$tree/build.ninja" ]; then
  first=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/aarch64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release)
fi
for arg in "$@"; do
  if [ "$arg" = "--" ]; then exec bash "$here/scripts/build.sh" arm64 "${first[@]}" "$@"; fi
done

bash "$here/scripts/build.sh" arm64 "${first[@]}" "$@" -- qrv_dist
rm -rf "$here/build/arm64-package"
cpack --config "$tree/CPackConfig.cmake" -B "$here/build/arm64-package" >/dev/null
ls "$here"/build/arm64-package/*.deb
