# Cross build for 64-bit ARM Linux (Raspberry Pi 4 and 5, ARM laptops, LV2 pedal boards) on an
# x86-64 Debian machine: Debian's cross compiler (g++-aarch64-linux-gnu), the arm64 development
# packages installed beside the machine's own through multiarch (libfoo-dev:arm64), and qemu's
# user-mode emulator for every arm64 program the build itself runs (the framework's VST3 and LV2
# manifest helpers, the LV2 preset writer, the test discovery) and for the tests.
# Used by scripts/build-arm64.sh: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake ...
# The framework builds its own helper, juceaide, for the build machine in a nested configure that
# does not read this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The arm64 packages' .pc files, never the build machine's.
find_program(PKG_CONFIG_EXECUTABLE NAMES aarch64-linux-gnu-pkg-config REQUIRED)

# qemu's root for the arm64 dynamic loader; the multiarch libraries in /usr/lib/aarch64-linux-gnu
# are found from there through the loader's own configuration.
set(QRV_ARM64_ROOT "/usr/aarch64-linux-gnu" CACHE PATH "The arm64 root that qemu-aarch64 runs programs in (-L)")
find_program(QRV_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QRV_QEMU_AARCH64};-L;${QRV_ARM64_ROOT}")

# The package's architecture, as Debian names it (cmake/QRVPackaging.cmake).
set(QRV_DEBIAN_ARCHITECTURE arm64)
