#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" release -DCMAKE_BUILD_TYPE=Release -DQRV_BUILD_TESTS=ON
ctest --test-dir "$here/build/release" --output-on-failure --no-tests=error -j2
