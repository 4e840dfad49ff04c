#!/usr/bin/env bash
# Sets up the machine, builds the plug-in and installs the VST3 bundle into ~/.vst3.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" release -DCMAKE_BUILD_TYPE=Release -- QRVVocalPreamp_VST3

bundle="$here/build/release/QRVVocalPreamp_artefacts/Release/VST3/QRV Vocal Preamp.vst3"
dest="$HOME/.vst3"
mkdir -p "$dest"
rm -rf "$dest/QRV Vocal Preamp.vst3"
cp -R "$bundle" "$dest/"
echo "Installed: $dest/QRV Vocal Preamp.vst3"
