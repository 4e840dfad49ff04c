#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine for building: installs the build packages and fetches the
# pinned JUCE source tree into third_party/ (git-ignored). Safe to run again: every step checks
# whether it is already done.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JUCE_VERSION="8.0.6+ds-2"
JUCE_DIR="$here/third_party/juce-8.0.6+ds"
# sha256 of the Debian source package's .dsc; the .dsc pins the orig and debian tarballs in turn.
JUCE_DSC_SHA256="875f60aa9810331de2b41dcc3b2d3af86dbcb8bbb4571b30d26e34cc3f96db58"

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(
  g++ cmake ninja-build pkgconf ccache dpkg-dev
  libasound2-dev libfreetype-dev libfontconfig-dev libx11-dev libxext-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libpng-dev libjpeg-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev valgrind xvfb imagemagick fonts-liberation
  clang libclang-rt-14-dev lld-14 gnuplot-nox
  lv2-dev sordi lilv-utils liblilv-dev jalv jackd2 jack-tools
  libjack-jackd2-dev x11-utils xdotool lintian desktop-file-utils
  libsndfile1-dev libebur128-dev libxxhash-dev
  sox libsox-fmt-mp3 parallel
  libmpg123-dev libtag1-dev libflac-dev lame flac espeak-ng
  lv2file gstreamer1.0-tools gstreamer1.0-plugins-bad
  pipewire pipewire-bin libpipewire-0.3-dev
)

# The arm64 build (scripts/build-arm64.sh, tests under emulation: scripts/ci-arm64.sh): Debian's
# cross compiler, qemu's user-mode emulator, and the arm64 libraries the product and its tests
# link, installed beside the machine's own through multiarch. Only with QRV_SETUP_ARM64=1, which
# the arm64 scripts set: the x86-64 build and its tests need none of it.
arm64_packages=(
  g++-aarch64-linux-gnu qemu-user python3
  libc6-dev:arm64 libasound2-dev:arm64 libfreetype-dev:arm64 libfontconfig-dev:arm64 libx11-dev:arm64
  libxext-dev:arm64 libxrandr-dev:arm64 libxinerama-dev:arm64 libxcursor-dev:arm64 libpng-dev:arm64
  libjpeg-dev:arm64 zlib1g-dev:arm64 libsndfile1-dev:arm64 libebur128-dev:arm64
  libxxhash-dev:arm64 libgtest-dev:arm64 libmpg123-dev:arm64 libtag1-dev:arm64 libflac-dev:arm64 liblilv-dev:arm64
)
need_update=0
if [ "${QRV_SETUP_ARM64:-0}" = "1" ]; then
  packages+=("${arm64_packages[@]}")
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    sudo_if_needed dpkg --add-architecture arm64
    need_update=1
  fi
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# An earlier set-up left a system-wide deb-src entry for trixie behind; take it and its lists away.
old_src_list=/etc/apt/sources.list.d/qrv-trixie-src.sources
if [ -f "$old_src_list" ]; then
  sudo_if_needed rm -f "$old_src_list"
  need_update=1
fi

if [ "${#missing[@]}" -gt 0 ] || [ "$need_update" -eq 1 ]; then
  sudo_if_needed apt-get update -q
fi
if [ "${#missing[@]}" -gt 0 ]; then
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Fetches the pinned source package into the current folder through a private apt configuration:
# its own deb-src entry for trixie (built from the mirror this machine already uses, so that no
# host name is written into the repository), its own package lists and cache, all inside $1. The
# machine's sources and lists are never touched, so there is nothing to restore afterwards.
fetch_juce_source() {
  local apt_dir="$1" uri
  uri="$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)"
  [ -n "$uri" ] || { echo "setup: no URIs line in /etc/apt/sources.list.d/debian.sources" >&2; return 1; }
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  printf 'Types: deb-src\nURIs: %s\nSuites: trixie\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" > "$apt_dir/sources/qrv-trixie-src.sources"
  local apt_options=(
    -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    # The download folder is private; apt's unprivileged download user could not write into it.
    -o "APT::Sandbox::User=$(id -un)")
  apt-get -q "${apt_options[@]}" update >/dev/null
  apt-get -q "${apt_options[@]}" source --download-only "juce=$JUCE_VERSION"
}

# The stamp holds the checksum of our patches to the framework, so that adding or changing one
# unpacks a clean tree and applies the new set.
patch_sum="$( (cat /dev/null "$here"/patches/juce/*.patch 2>/dev/null || true) | sha256sum | cut -d' ' -f1)"
if [ "$(cat "$JUCE_DIR/.qrv-fetched" 2>/dev/null)" != "$patch_sum" ]; then
  mkdir -p "$here/third_party"
  tmp="$(mktemp -d "$here/third_party/fetch.XXXXXX")"
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && fetch_juce_source "$tmp/apt")
  dsc="$tmp/juce_${JUCE_VERSION}.dsc"
  [ -f "$dsc" ] || { echo "setup: juce $JUCE_VERSION source not found" >&2; exit 1; }
  echo "$JUCE_DSC_SHA256  $dsc" | sha256sum -c - >/dev/null \
    || { echo "setup: checksum of $(basename "$dsc") does not match" >&2; exit 1; }
  # dpkg-source checks the tarballs against the checksums in the .dsc.
  rm -rf "$JUCE_DIR"
  (cd "$tmp" && dpkg-source -q -x "$(basename "$dsc")" "$JUCE_DIR")
  rm -rf "$tmp"
  trap - EXIT
  for patch in "$here"/patches/juce/*.patch; do
    [ -e "$patch" ] || continue
    patch -d "$JUCE_DIR" -p1 --forward --quiet < "$patch"
  done
  echo "$patch_sum" > "$JUCE_DIR/.qrv-fetched"
fi
echo "setup: JUCE tree at $JUCE_DIR"
