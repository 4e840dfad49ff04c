#!/usr/bin/env bash
# Runs a command with DISPLAY at an X server of its own (Xvfb, on the first free display from :20
# to :29), which lives until the command has ended, and returns the command's status.
set -uo pipefail
for n in $(seq 20 29); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
done
[ ! -e "/tmp/.X$n-lock" ] || { echo "with-xvfb: no free display from :20 to :29"; exit 1; }

Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
[ -e "/tmp/.X11-unix/X$n" ] || { echo "with-xvfb: Xvfb :$n did not start"; exit 1; }

DISPLAY=":$n" "$@"
