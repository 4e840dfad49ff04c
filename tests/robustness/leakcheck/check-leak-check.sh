#!/usr/bin/env bash
# The sanitizer's leak check at exit survives a module's thread-local block that starts 16 bytes
# into a page, which the runtime's interception of __tls_get_addr would take for a block with a
# header in front (see cmake/AsanOptions.cpp). Runs the probe with the allocator moved on by one
# more block each time until the block lands there, then requires that run to have passed.
# Usage: check-leak-check.sh PROBE MODULE
set -uo pipefail
probe="$1"
module="$2"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"

for blocks in $(seq 0 256); do
  output="$("$probe" "$module" "$blocks" 2>&1)"
  status=$?
  if [ "$status" -ne 0 ]; then
    printf '%s\n' "$output" >&2
    echo "leak check: the probe failed (status $status) after $blocks blocks" >&2
    exit 1
  fi
  if grep -qx "page offset 16" <<<"$output"; then
    echo "leak check: passed with the thread-local block 16 bytes into a page (after $blocks blocks)"
    exit 0
  fi
done

echo "leak check: no run placed the block 16 bytes into a page, so nothing was checked" >&2
exit 1
