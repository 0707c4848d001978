# Linux on another CPU, built with clang++ for the target triple in
# MATICE_TRIPLE (set by a file that includes this one, or by a preset with
# MATICE_QEMU_CPU and MATICE_PROCESSOR) against Debian's cross libraries in
# /usr/<triple> (the libc6-dev-*-cross, libstdc++-N-dev-*-cross and
# libgcc-N-dev-*-cross packages, N being the release's GCC: 12 on Debian 12,
# 14 on Debian 13) and linked with that triple's binutils. Built programs run
# under qemu-user, which finds the target's loader and libraries there too.
set(CMAKE_SYSTEM_NAME Linux)
if(DEFINED MATICE_PROCESSOR)
  set(CMAKE_SYSTEM_PROCESSOR ${MATICE_PROCESSOR})
endif()
# The checks that compile a test program see the same target.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MATICE_TRIPLE MATICE_QEMU_CPU MATICE_PROCESSOR)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${MATICE_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${MATICE_TRIPLE})
set(CMAKE_LIBRARY_ARCHITECTURE ${MATICE_TRIPLE})
foreach(tool AR RANLIB OBJDUMP STRIP)
  string(TOLOWER ${tool} name)
  set(CMAKE_${tool} ${MATICE_TRIPLE}-${name} CACHE FILEPATH "")
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/${MATICE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${MATICE_QEMU_CPU} -L /usr/${MATICE_TRIPLE})
