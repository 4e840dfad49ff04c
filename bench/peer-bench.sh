#!/usr/bin/env bash
# Measures QRV Vocal Preamp (VST3 and LV2) beside the free saturation and preamp plug-ins Debian
# packages, all loaded through the framework's host layers in one process (bench/PeerBench.cpp).
# Builds the benchmark tree (build/bench) first. Peers that are not installed are skipped; this
# script installs nothing, it prints the line that would.
# Usage: bench/peer-bench.sh [--rounds N] [--seconds S] [--only TEXT]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

missing=()
for package in calf-plugins caps guitarix-lv2 zam-plugins ladspa-sdk; do
  dpkg-query -W -f '${Status}' "$package" 2> /dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Not installed: ${missing[*]}; their plug-ins are skipped. To measure them:"
  echo "  apt-get install ${missing[*]}"
fi

# A copy of our LV2 in a folder the framework's LV2 host searches first would be measured instead
# of the built one: the program refuses that row rather than measure the wrong plug-in.
for folder in ~/.lv2 /usr/lib/lv2 /usr/local/lib/lv2; do
  [ -d "$folder/QRV Vocal Preamp.lv2" ] && echo "Note: $folder/QRV Vocal Preamp.lv2 is installed; our LV2 row is skipped."
done

tree="$here/build/bench"
configure=()
if [ ! -f "$tree/build.ninja" ]; then
  configure=(-DCMAKE_BUILD_TYPE=Release -DQRV_BUILD_BENCH=ON -DQRV_BUILD_TESTS=OFF)
elif [ -f /usr/include/ladspa.h ] && grep -q '^QRV_HAVE_LADSPA_H:INTERNAL=$' "$tree/CMakeCache.txt"; then
  configure=(-UQRV_HAVE_LADSPA_H) # ladspa.h arrived since the tree was configured: look again
fi
bash "$here/scripts/build.sh" bench "${configure[@]}" -- qrv_peer_bench

echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
"$tree/bench/qrv_peer_bench" "$@"
