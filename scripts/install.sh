#!/usr/bin/env bash
# Sets up the machine, builds the product and installs it into the user's home folder: the VST3
# into ~/.vst3, the LV2 into ~/.lv2, the standalone app into ~/.local/bin with its
# menu entry, icons and manual page under ~/.local/share (scripts/user-install.sh says how, and
# scripts/uninstall.sh takes it all away again). Last, it renders a test phrase through the
# installed VST3 bundle, loaded the way a DAW loads it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" release -DCMAKE_BUILD_TYPE=Release -- qrv_dist qrv-render
bash "$here/scripts/user-install.sh" install "$here/build/release"

# The installed renderer through the installed plug-in, as a user would run them.
"$HOME/.local/bin/qrv-render" --plugin "$HOME/.vst3/QRV Vocal Preamp.vst3" --force -d "$here/build/render"
