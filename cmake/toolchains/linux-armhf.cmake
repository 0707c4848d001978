# 32-bit ARM Linux with hardware floating point (armhf), as 32-bit Raspberry
# Pi OS runs it.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(MATICE_TRIPLE arm-linux-gnueabihf)
set(MATICE_QEMU_CPU arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-clang-cross.cmake)
