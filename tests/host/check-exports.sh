#!/usr/bin/env bash
# The module's dynamic symbol table holds exactly the three VST3 entry points.
set -euo pipefail
so="$1"
actual="$(nm -D --defined-only "$so" | awk '{print $3}' | sort | tr '\n' ' ')"
expected="GetPluginFactory ModuleEntry ModuleExit "
if [ "$actual" != "$expected" ]; then
  echo "exports: expected '$expected', got '$actual'" >&2
  exit 1
fi
echo "exports: $actual"
