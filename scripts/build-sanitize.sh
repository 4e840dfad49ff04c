#!/usr/bin/env bash
# Configures and builds the sanitizer tree, build/sanitize: clang-14 with AddressSanitizer, UBSan
# and libFuzzer's coverage instrumentation, linked by lld (the system linker takes many minutes
# over the sanitized plug-in). The one tree serves both the fuzz targets and the whole test suite
# under the sanitizers. It is built at -O1, which compiles in a fraction of the time -O3 takes and
# is what the sanitizers' own documentation suggests; without the standalone app (nothing the
# tests run needs it).
# Usage: scripts/build-sanitize.sh [ninja targets...]   (default: everything, fuzz targets included)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

flags="-O1 -gline-tables-only -DNDEBUG"
config=(
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags"
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
  -DQRV_BUILD_TESTS=ON -DQRV_FUZZ=ON -DQRV_SANITIZE=fuzzer-no-link,address,undefined
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld
  -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
)

# Configure only when the tree is new or configured differently, so that repeated calls build at once.
stamp="$here/build/sanitize/.qrv-config"
if [ "$(cat "$stamp" 2>/dev/null)" = "${config[*]}" ] && [ -f "$here/build/sanitize/build.ninja" ]; then
  bash "$here/scripts/build.sh" sanitize ${1:+-- "$@"}
else
  bash "$here/scripts/build.sh" sanitize "${config[@]}" ${1:+-- "$@"}
  echo "${config[*]}" > "$stamp"
fi
