#!/usr/bin/env bash
# Removes what scripts/install.sh put into the home folder, by the list it wrote, and nothing else.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/user-install.sh" uninstall
