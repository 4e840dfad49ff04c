#!/usr/bin/env bash
# Sets up the machine, builds the plug-in, installs the VST3 bundle into ~/.vst3 and renders a
# test phrase through the installed bundle, loaded the way a DAW loads it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" release -DCMAKE_BUILD_TYPE=Release -- QRVVocalPreamp_VST3 qrv-render

bundle="$here/build/release/QRVVocalPreamp_artefacts/Release/VST3/QRV Vocal Preamp.vst3"
dest="$HOME/.vst3"
mkdir -p "$dest"
rm -rf "$dest/QRV Vocal Preamp.vst3"
cp -R "$bundle" "$dest/"
echo "Installed: $dest/QRV Vocal Preamp.vst3"

# qrv-render, the command-line renderer, and the factory presets where VST3 hosts look for them.
mkdir -p "$HOME/.local/bin"
install -m 755 "$here/build/release/tools/render/qrv-render" "$HOME/.local/bin/qrv-render"
echo "Installed: $HOME/.local/bin/qrv-render"
presets="$HOME/.vst3/presets/Tovren Audio International/QRV Vocal Preamp"
mkdir -p "$presets"
cp "$here/resources/presets/"*.vstpreset "$presets/"
echo "Installed: $presets/"

"$HOME/.local/bin/qrv-render" --plugin "$dest/QRV Vocal Preamp.vst3" --force -d "$here/build/render"
