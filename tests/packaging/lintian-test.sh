#!/usr/bin/env bash
# lintian finds no error in the Debian package; its warnings and notes are shown.
# Usage: lintian-test.sh <package folder>
set -euo pipefail
deb="$(ls "$1"/*.deb)"
start=$(date +%s%N)
status=0
lintian --fail-on error --display-info "$deb" || status=$?
echo "lintian took $(( ($(date +%s%N) - start) / 1000000 )) ms, exit status $status"
exit "$status"
