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

# qemu runs the arm64 programs with the machine's own root (-L /): the arm64 dynamic loader is then
# /lib/ld-linux-aarch64.so.1 from the multiarch libc6:arm64, the same glibc build as the libc and
# every other arm64 library the programs link, as on an arm64 Debian system. The cross compiler's
# sysroot (/usr/aarch64-linux-gnu) is for linking only. As qemu's root it gave the programs its own
# loader (libc6-arm64-cross, another glibc build), while that loader, reading the machine's
# ld.so.cache, still took libc.so.6 from the multiarch folder; the two disagree on the layout of
# the loader's private data (_rtld_global), and libc's pthread_create then walked its thread-stack
# list from the wrong address forever: every program that starts a thread (the framework's timer
# thread, so the VST3 manifest writer and the tests) spun at start-up. A plain variable, so that a
# tree configured with the old cached root takes this one.
set(QRV_ARM64_ROOT "/")
find_program(QRV_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QRV_QEMU_AARCH64};-L;${QRV_ARM64_ROOT}")

# The package's architecture, as Debian names it (cmake/QRVPackaging.cmake).
set(QRV_DEBIAN_ARCHITECTURE arm64)
