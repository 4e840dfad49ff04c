#!/usr/bin/env bash
# The user service that runs the live-microphone configuration: systemd's own checker finds no
# error in it (it runs the program it names, in a runtime folder of the test's own), and it starts
# PipeWire with the shipped configuration by the name PipeWire finds it under.
# Usage: check-service.sh <service file> <configuration file>; exit status 77: skipped.
set -euo pipefail
service="$1" config="$2"
if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze is not installed (package systemd): skipped"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
cp "$service" "$work/"
XDG_RUNTIME_DIR="$work/runtime" systemd-analyze verify --user "$work/$(basename "$service")"

exec_start="$(sed -n 's/^ExecStart=//p' "$service")"
[ "$exec_start" = "/usr/bin/pipewire -c $(basename "$config")" ] \
  || { echo "FAIL: ExecStart is '$exec_start', not PipeWire with $(basename "$config")" >&2; exit 1; }
echo "PASS: $(basename "$service") verifies and runs: $exec_start"
