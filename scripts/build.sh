#!/usr/bin/env bash
# Configures and builds one configuration in its own tree: build/<name>.
# Usage: scripts/build.sh <name> [cmake options...] [-- ninja targets...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/env.sh"

name="${1:?usage: build.sh <name> [cmake options] [-- targets]}"
shift
cmake_args=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
  cmake_args+=("$1"); shift
done

tree="$here/build/$name"
if [ ! -f "$tree/build.ninja" ] || [ "${#cmake_args[@]}" -gt 0 ]; then
  cmake -S "$here" -B "$tree" -G Ninja "${cmake_args[@]}"
fi
cmake --build "$tree" ${targets:+--target "${targets[@]}"}
