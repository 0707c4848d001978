# 64-bit ARM Linux (aarch64), as 64-bit Raspberry Pi OS runs it.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MATICE_TRIPLE aarch64-linux-gnu)
set(MATICE_QEMU_CPU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-clang-cross.cmake)
