# WebAssembly for WASI (wasm32-wasi), built with clang++ against Debian's
# wasi-libc and libc++ for wasm32 (wasi-libc, libc++-N-dev-wasm32,
# libc++abi-N-dev-wasm32, libclang-rt-N-dev-wasm32, N being the release's
# LLVM: 14 on Debian 12, 19 on Debian 13) and linked with lld-N's wasm-ld.
# Built programs are .wasm modules that run under node's WASI
# (tests/wasi_run.mjs), which the tests use as their launcher.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}) # Platform/WASI.cmake

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# WASI has no exceptions and no threads; the program uses neither.
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
set(CMAKE_EXE_LINKER_FLAGS_INIT -fuse-ld=lld)
# A check that compiles a test program must not try to run it.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian 12's node (18) needs the flag for WASI; newer ones accept it.
set(CMAKE_CROSSCOMPILING_EMULATOR
  node --no-warnings --experimental-wasi-unstable-preview1 ${CMAKE_CURRENT_LIST_DIR}/../../tests/wasi_run.mjs)
